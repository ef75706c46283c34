// Mixed-element block: hexes (x in 0..1), tets with pyramids on their quad
// face (x in 1..2), prisms (x in 2..3).
lc = 0.4;
Point(1) = {1, 0, 0, lc}; Point(2) = {1, 1, 0, lc};
Point(3) = {1, 1, 1, lc}; Point(4) = {1, 0, 1, lc};
Point(5) = {2, 0, 0, lc}; Point(6) = {2, 1, 0, lc};
Point(7) = {2, 1, 1, lc}; Point(8) = {2, 0, 1, lc};
Line(1) = {1, 2}; Line(2) = {2, 3}; Line(3) = {3, 4}; Line(4) = {4, 1};
Line(5) = {5, 6}; Line(6) = {6, 7}; Line(7) = {7, 8}; Line(8) = {8, 5};
Line(9) = {1, 5}; Line(10) = {2, 6}; Line(11) = {3, 7}; Line(12) = {4, 8};
Curve Loop(1) = {1, 2, 3, 4};     Plane Surface(1) = {1};   // x = 1
Curve Loop(2) = {5, 6, 7, 8};     Plane Surface(2) = {2};   // x = 2
Curve Loop(3) = {1, 10, -5, -9};  Plane Surface(3) = {3};   // z = 0
Curve Loop(4) = {2, 11, -6, -10}; Plane Surface(4) = {4};   // y = 1
Curve Loop(5) = {3, 12, -7, -11}; Plane Surface(5) = {5};   // z = 1
Curve Loop(6) = {4, 9, -8, -12};  Plane Surface(6) = {6};   // y = 0
Transfinite Curve{1, 2, 3, 4} = 4;
Transfinite Surface{1};
Recombine Surface{1};
Surface Loop(1) = {1, 2, 3, 4, 5, 6};
Volume(1) = {1};
hx[] = Extrude {-1, 0, 0} { Surface{1}; Layers{3}; Recombine; };
pr[] = Extrude {1, 0, 0} { Surface{2}; Layers{2}; Recombine; };
Physical Surface(1) = {hx[0], hx[2], hx[3], hx[4], hx[5]};
Physical Surface(2) = {3, 5};
Physical Surface(7) = {4, 6};
Physical Surface(3) = {pr[2], pr[3], pr[4], pr[5]};
Physical Surface(5) = {pr[0]};
Physical Volume(1) = {hx[1]};
Physical Volume(2) = {1};
Physical Volume(4) = {pr[1]};
