// Nodes left without cells once a 3D mesh is filled.
#pragma once

class CompMesh;

// Kills every live node that no cell uses; whether any was killed.
bool drop_cellless_nodes(CompMesh& mesh);
