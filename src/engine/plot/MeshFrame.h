// The plan extent of a mesh's live nodes, for framing a mesh picture. It is read from the
// nodes themselves: the mesh's box fields lag behind a mesh that is still being built or has
// just been read.
#pragma once

#include "geometry/DRect2.h"

class CoreMesh;

// The x and y extent of the live nodes; an empty mesh gives an inverted box (min above max).
DRect2 live_node_frame(const CoreMesh& mesh);
