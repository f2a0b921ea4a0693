// The volume inside the closed triangle surface of shell.stl beside this file (its triangles
// kept as the surface mesh), filled at the constant size h (set from the command line).
Merge "shell.stl";
Surface Loop(1) = {1};
Volume(1) = {1};
Field[1] = MathEval;
Field[1].F = Sprintf("%.10g", h);
Background Field = 1;
Mesh.MeshSizeExtendFromBoundary = 0;
Mesh.MeshSizeFromPoints = 0;
Mesh.MeshSizeFromCurvature = 0;
