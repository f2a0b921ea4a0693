// Whether a node of a triangle mesh is pinched (the waist of an hourglass).
#pragma once

class CompMesh;

// Whether the live cells around the node do not form one fan or ring, or one region's cells
// around it fall into two separate groups (a region touching itself at the node).
bool hourglass_node(const CompMesh& mesh, int node);
