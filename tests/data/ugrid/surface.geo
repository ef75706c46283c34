// Closed surface of a box: two quad-meshed faces, four triangulated ones.
SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 1, 0.7, 0.5};
MeshSize{ PointsOf{ Volume{1}; } } = 0.25;
Transfinite Curve{:} = 5;
Transfinite Surface{1, 2};
Recombine Surface{1, 2};
Physical Surface(1) = {1, 2};
Physical Surface(4) = {3, 4};
Physical Surface(9) = {5};
Physical Surface(12) = {6};
