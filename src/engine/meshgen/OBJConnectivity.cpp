// The connectivity check of an OBJ import: every object's surface must be closed and wound
// one way, or the volume mesh of the object could not be grown.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "meshgen/NodeMerge.h"
#include "meshgen/OBJVolume.h"

namespace {

// The box of the record's vertices.
DRect3 vertex_box(const OBJData& record) {
  DRect3 box;
  for (int v = 1; v <= record.vertices.length; ++v) {
    const DPoint3& q = record.vertices[v];
    if (v == 1) {
      box = DRect3{q.x, q.y, q.z, q.x, q.y, q.z};
      continue;
    }
    box.xmin = std::min(box.xmin, q.x), box.ymin = std::min(box.ymin, q.y), box.zmin = std::min(box.zmin, q.z);
    box.xmax = std::max(box.xmax, q.x), box.ymax = std::max(box.ymax, q.y), box.zmax = std::max(box.zmax, q.z);
  }
  return box;
}

// Per vertex: the first vertex at the same point (itself when none is earlier).
std::vector<int32_t> merged_vertices(const OBJData& record) {
  NodeMerge merge(vertex_box(record), ReadOBJ::same_point_distance(record));
  std::vector<int32_t> first(static_cast<size_t>(record.vertices.length) + 1, 0);
  for (int v = 1; v <= record.vertices.length; ++v) {
    const int found = merge.find(record.vertices[v], record.vertices);
    if (found) {
      first[static_cast<size_t>(v)] = found;
    } else {
      first[static_cast<size_t>(v)] = v;
      merge.add(v, record.vertices[v]);
    }
  }
  return first;
}

uint64_t edge_key(int32_t a, int32_t b) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

// The uses of one edge in an object: the triangles (face list, number) running a to b
// (a < b) and those running b to a.
struct EdgeUse {
  int32_t forward = 0, backward = 0;
  std::vector<std::pair<int32_t, int32_t>> cells;
};

void log_shared_leg(const OBJData& record, const EdgeUse& use) {
  FILE* log = find_thread_record(-1) ? find_thread_record(-1)->log_file : nullptr;
  if (!log) return;
  fprintf(log, "OBJ file error - found %d faces sharing a leg :\n", static_cast<int>(use.cells.size()));
  for (const auto& [k, t] : use.cells) {
    const LPoint3& c = record.facelists[k][t];
    fprintf(log, "    f %d (%d,%d,%d)\n", t, c.x, c.y, c.z);
    for (const int v : {c.x, c.y, c.z}) {
      const DPoint3& q = record.vertices[v];
      fprintf(log, "          v %d (%g,%g,%g)\n", v, q.x, q.y, q.z);
    }
  }
}

}  // namespace

double ReadOBJ::same_point_distance(const OBJData& record) {
  const DRect3 box = vertex_box(record);
  const double extent = std::max({box.xmax - box.xmin, box.ymax - box.ymin, box.zmax - box.zmin});
  return 1e-6 * (extent > 0 ? extent : 1.0);
}

bool ReadOBJ::validate_import(OBJData& record, std::string& fault) {
  TRACE_ROUTINE("ReadOBJ::validate_import");
  const std::vector<int32_t> first = merged_vertices(record);
  for (int i = 1; i <= record.objects.length(); ++i) {
    std::unordered_map<uint64_t, EdgeUse> uses;
    std::vector<uint64_t> order;  // the edges in the order met, for the first fault
    for (int k = 1; k <= record.facelists.length; ++k) {
      if (record.faceobject[k].compare(record.objects[i]) != 0) continue;
      const LPoint3Vector& list = record.facelists[k];
      for (int t = 1; t <= list.length; ++t) {
        const int32_t v[3] = {first[static_cast<size_t>(list[t].x)], first[static_cast<size_t>(list[t].y)],
                              first[static_cast<size_t>(list[t].z)]};
        for (int s = 0; s < 3; ++s) {
          const int32_t a = v[s], b = v[(s + 1) % 3];
          if (a == b) continue;
          const uint64_t key = edge_key(std::min(a, b), std::max(a, b));
          auto [it, made] = uses.try_emplace(key);
          if (made) order.push_back(key);
          (a < b ? it->second.forward : it->second.backward) += 1;
          it->second.cells.emplace_back(k, t);
        }
      }
    }
    for (const uint64_t key : order) {
      const EdgeUse& use = uses[key];
      const int a = static_cast<int>(key >> 32), b = static_cast<int>(key & 0xffffffffu);
      const int n = use.forward + use.backward;
      if (n == 2 && use.forward == 1) continue;
      if (n > 2) log_shared_leg(record, use);
      char text[400];
      const char* what = n < 2   ? "is used by one triangle only: the surface is open"
                         : n > 2 ? "is used by more than two triangles"
                                 : "is used twice in the same direction: the triangles are wound both ways";
      snprintf(text, sizeof text, "Object \"%s\": the edge from vertex %d to vertex %d %s", record.objects[i].c_str(),
               a, b, what);
      fault = text;
      return false;
    }
  }
  return true;
}
