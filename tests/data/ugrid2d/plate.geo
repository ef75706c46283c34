// A plate with a round hole: quads on the left, trias on the right.
// Boundary curves carry the edge IDs 1 (bottom), 2 (right), 3 (top),
// 4 (left) and 7 (hole).
SetFactory("OpenCASCADE");
Rectangle(1) = {0, 0, 0, 1, 1};
Rectangle(2) = {1, 0, 0, 1.3, 1};
Disk(3) = {1.65, 0.5, 0, 0.2};
BooleanDifference{ Surface{2}; Delete; }{ Surface{3}; Delete; }
Coherence;
MeshSize{ PointsOf{ Surface{:}; } } = 0.2;
Transfinite Curve{1, 2, 3, 4} = 6;
Transfinite Surface{1};
Recombine Surface{1};
e = 1e-6;
Physical Curve(1) = Curve In BoundingBox{-e, -e, -e, 2.3 + e, e, e};
Physical Curve(2) = Curve In BoundingBox{2.3 - e, -e, -e, 2.3 + e, 1 + e, e};
Physical Curve(3) = Curve In BoundingBox{-e, 1 - e, -e, 2.3 + e, 1 + e, e};
Physical Curve(4) = Curve In BoundingBox{-e, -e, -e, e, 1 + e, e};
Physical Curve(7) = Curve In BoundingBox{1.45 - e, 0.3 - e, -e, 1.85 + e, 0.7 + e, e};
Physical Surface(1) = {Surface{:}};
