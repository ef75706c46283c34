// A mixed-element block: hexes and prisms in the lower layer, tets with
// pyramids on top of the hex quads in the upper layer.
lc = 0.25;
Point(1) = {0, 0, 0, lc};
Point(2) = {1, 0, 0, lc};
Point(3) = {2, 0, 0, lc};
Point(4) = {2, 1, 0, lc};
Point(5) = {1, 1, 0, lc};
Point(6) = {0, 1, 0, lc};
Line(1) = {1, 2};
Line(2) = {2, 3};
Line(3) = {3, 4};
Line(4) = {4, 5};
Line(5) = {5, 6};
Line(6) = {6, 1};
Line(7) = {2, 5};
Curve Loop(1) = {1, 7, 5, 6};
Plane Surface(1) = {1};
Curve Loop(2) = {2, 3, 4, -7};
Plane Surface(2) = {2};
Transfinite Curve {1, 7, 5, 6} = 5;
Transfinite Surface {1};
Recombine Surface {1};

// Lower layer: hexes over the quads, prisms over the trias.
hex[] = Extrude {0, 0, 0.5} { Surface{1}; Layers{3}; Recombine; };
pri[] = Extrude {0, 0, 0.5} { Surface{2}; Layers{3}; Recombine; };
// Upper layer: unstructured, tets and pyramids.
tet1[] = Extrude {0, 0, 0.75} { Surface{hex[0]}; };
tet2[] = Extrude {0, 0, 0.75} { Surface{pri[0]}; };

Physical Surface(1) = {1, 2};                       // bottom
Physical Surface(2) = {tet1[0], tet2[0]};           // top
Physical Surface(3) = {hex[2], pri[2], tet1[2], tet2[2]};   // y = 0 side
Physical Surface(4) = {hex[5], tet1[5]};            // x = 0 side
Physical Surface(5) = {pri[3], tet2[3]};            // x = 2 side
Physical Surface(6) = {hex[4], pri[4], tet1[4], tet2[4]};   // y = 1 side
Physical Volume(1) = {hex[1]};
Physical Volume(2) = {pri[1]};
Physical Volume(3) = {tet1[1], tet2[1]};
