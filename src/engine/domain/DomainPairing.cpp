// Periodic pairing: every joint, edge and face that a periodic map sends onto another is paired
// with its image, and the images are ordered so that each comes after its master (a chain of
// copies A -> B -> C lists A, B, C, with C's master B).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/Loop.h"
#include "geometry/DPoint.h"
#include "problem/FrontEnd.h"

namespace {

// Pairing climbs one dimension at a time: joints are matched by mapped position, edges by the
// images of their end joints, and faces by the images of their edges, so each step first runs the
// one below it. The pairs are kept in the periodic map that made them, with the master as key and
// the image as value. Joints and edges are then ordered by a shared routine that also records each
// image's master and map, while faces get those fields as soon as they match. The maps' transforms
// must be set up beforehand.
constexpr const char* no_matching_point_format =
    "No Matching Periodic point (%g,%g,%g)=>(%g,%g,%g)";
constexpr const char* interior_image_text = "Periodic Image is an interior edge.";
constexpr const char* arc_centres_text = "Periodic Arc Centers Don't Match";
constexpr const char* boundaries_text = "Periodic Boundaries Don't Match\n";
constexpr const char* no_boundary_text = "No Matching Periodic Boundary.";
constexpr const char* no_image_point_text = "No Periodic Image of point";
constexpr const char* no_face_text = "No Matching Face.";

DPoint3 mapped(const DTransform& t, const DPoint3& p) {
  DPoint3 r;
  t.apply(r, p);
  return r;
}

// Orders the records that have a master: seeds with the masters that are never images, then
// appends, pass after pass, every image whose master is already listed. `record` gives the
// image's master and map fields to set.
template <class SetImage>
void propagate(LVector& order, const PeriodicList& maps, const PairList Periodic::*pairs,
               const std::vector<uint8_t>& master, const std::vector<uint8_t>& image,
               SetImage set_image) {
  // Take A -> B under map 1 and B -> C under map 2: A is the seed, and one pass lists B and then
  // C. With the two map numbers swapped, C is passed over at first and listed in the second pass.
  order.resize(0, -1);
  std::vector<uint8_t> listed(master.size(), 0);
  for (size_t i = 1; i < master.size(); ++i)
    if (master[i] && !image[i]) {
      order.push(static_cast<int>(i));
      listed[i] = 1;
    }
  bool added = true;
  while (added) {
    added = false;
    for (int m = 1; m <= maps.count; ++m) {
      const PairList& list = maps[m].*pairs;
      for (int p = 1; p <= list.count; ++p) {
        const int a = list.key(p), b = list.value(p);
        if (a < 1 || b < 1 || static_cast<size_t>(b) >= listed.size()) continue;
        // An image that is already listed keeps its first master, so a record reached through two
        // maps appears once. This also ends the outer loop, since a pass that lists nothing new is
        // the last.
        if (!listed[static_cast<size_t>(a)] || listed[static_cast<size_t>(b)]) continue;
        order.push(b);
        listed[static_cast<size_t>(b)] = 1;
        set_image(b, a, m);
        added = true;
      }
    }
  }
}

}  // namespace

void Domain::periodic_joints() {
  TRACE_ROUTINE("Domain::periodic_joints");
  // Pairs from an earlier call are dropped first; periodic_edges runs this method again each time
  // it is called.
  for (Periodic& map : maps) map.jointpairs.release();
  const size_t n = static_cast<size_t>(joints->count) + 1;
  std::vector<uint8_t> master(n, 0), image(n, 0);
  // A joint can have an image under several maps, and one slot per dimension is examined, held
  // within 1 to 3: a corner joint in 2D may take part in two maps.
  const int slots = std::min(3, std::max(1, static_cast<int>(dimension)));
  for (int i = 1; i <= joints->count; ++i) {
    for (int s = 1; s <= slots; ++s) {
      const int m = (*joints)[i].image(s);
      if (m == 0 || !map(m)) continue;
      DPoint3 target;
      // The target comes back even when no joint is found there, which lets the error text show
      // where the image was expected.
      const int j = periodic_joint(i, m, target);
      if (j == 0) {
        const DPoint3& p = (*joints)[i].position;
        char text[256];
        snprintf(text, sizeof text, no_matching_point_format, p.x, p.y, p.z, target.x, target.y,
                 target.z);
        show_marker(p, "X", text);
        Parse_Error((*joints)[i].where, text);
      }
      maps[m].jointpairs.insert(i, j);
      // A joint in the middle of a chain gets both marks, and the image mark keeps it from being
      // taken as a seed.
      master[static_cast<size_t>(i)] = 1;
      image[static_cast<size_t>(j)] = 1;
    }
  }
  // Cleared for all joints because the callback below sets only images; a joint that is no image
  // must read 0.
  for (int i = 1; i <= joints->count; ++i) (*joints)[i].pimage = (*joints)[i].pimage_map = 0;
  propagate(pjoints, maps, &Periodic::jointpairs, master, image, [&](int b, int a, int m) {
    (*joints)[b].pimage = a;
    (*joints)[b].pimage_map = m;
  });
}

void Domain::periodic_edges() {
  TRACE_ROUTINE("Domain::periodic_edges");
  // The edge search looks up end joints in jointpairs, so those must be current before it starts.
  periodic_joints();
  for (Periodic& map : maps) map.edgepairs.release();
  const size_t n = static_cast<size_t>(edges->count) + 1;
  std::vector<uint8_t> master(n, 0), image(n, 0);
  if (dimension >= 2)
    for (int i = 1; i <= edges->count; ++i) {
      // One image slot is examined in 2D and two in 3D.
      for (int s = 0; s < dimension - 1 && s < 2; ++s) {
        const Edge& e = (*edges)[i];
        const int m = e.images[s];
        const Periodic* pm = map(m);
        if (!pm) continue;
        const int a = pm->jointpairs.lookup(e.start), b = pm->jointpairs.lookup(e.end);
        if (a == 0 || b == 0) {
          // If the start has an image, the end is the one missing; if both are missing, the start
          // is marked.
          const int missing = a != 0 ? e.end : e.start;
          show_marker((*joints)[missing].position, "X", no_image_point_text);
          Parse_Error(e.where, boundaries_text, no_image_point_text);
        }
        int found = 0;
        for (int k = 1; k <= edges->count && found == 0; ++k) {
          const Edge& c = (*edges)[k];
          // The image may run in either direction. With joint pairs 1 -> 5 and 2 -> 6, the edge
          // 1-2 matches an edge 5-6 as well as 6-5.
          if (!((c.start == a && c.end == b) || (c.start == b && c.end == a))) continue;
          if (zperiodic == 0 && c.left_region > 0 && c.right_region > 0) {
            show_marker(c.point_at_length(c.length / 2), "X", interior_image_text);
            Parse_Error(c.where, interior_image_text);
          }
          // In 3D, sharing both end joints does not settle the match, so the mapped midpoint must
          // also fall on the candidate's midpoint within the fuzz. A candidate that fails is
          // passed over and the search goes on.
          if (dimension == 3 && DPoint::distance(mapped(pm->warp_to, e.midpoint), c.midpoint) > tolerances.fuzz)
            continue;
          if (c.type != e.type) continue;
          if (e.type == arc_edge || e.type == erc_edge) {
            // An arc with the right ends and type but another centre is reported as an error
            // instead of being passed over.
            const DPoint3 centre = mapped(pm->warp_to, e.arc.centre);
            if (DPoint::distance(centre, c.arc.centre) > tolerances.fuzz) {
              if (FILE* log = find_thread_record(-1)->log_file)
                fprintf(log,
                        "ARC CENTER (%g,%g,%g) MAPS TO (%g,%g,%g) IMAGE CENTER IS (%g,%g,%g)\n",
                        e.arc.centre.x, e.arc.centre.y, e.arc.centre.z, centre.x, centre.y,
                        centre.z, c.arc.centre.x, c.arc.centre.y, c.arc.centre.z);
              Parse_Error(e.where, arc_centres_text, review_text);
            }
          }
          found = k;
        }
        if (found == 0) Parse_Error(e.where, boundaries_text, no_boundary_text);
        maps[m].edgepairs.insert(i, found);
        master[static_cast<size_t>(i)] = 1;
        image[static_cast<size_t>(found)] = 1;
      }
    }
  for (int i = 1; i <= edges->count; ++i) (*edges)[i].pimage = (*edges)[i].pimage_map = 0;
  propagate(pedges, maps, &Periodic::edgepairs, master, image, [&](int b, int a, int m) {
    Edge& e = (*edges)[b];
    // The flag marks images; an edge that is only a master does not get it here.
    e.flags |= edge_periodic;
    e.pimage = a;
    e.pimage_map = m;
  });
}

void Domain::periodic_faces() {
  TRACE_ROUTINE("Domain::periodic_faces");
  periodic_edges();
  for (Periodic& map : maps) map.facepairs.release();
  if (!faces) return;
  for (int i = 1; i <= faces->count; ++i) {
    const Face& face = (*faces)[i];
    const int m = face.pmaster;
    const Periodic* pm = map(m);
    if (!pm) continue;
    // Per loop of the face, the images of its edges under the map.
    std::vector<LVector> images(static_cast<size_t>(face.loops.length));
    // Remembered only to give the error a location if no face matches; it stays 0 when the loops
    // hold no edges.
    int last_edge = 0;
    for (int l = 1; l <= face.loops.length; ++l) {
      const LVector& list = (*loops)[std::abs(face.loops[l])].edges;
      for (int k = 1; k <= list.length; ++k) {
        last_edge = std::abs(list[k]);
        const int im = pm->edgepairs.lookup(last_edge);
        if (im == 0) Parse_Error((*edges)[last_edge].where, boundaries_text, no_face_text, review_text);
        images[static_cast<size_t>(l) - 1].push(im);
      }
    }
    int match = 0;
    for (int j = 1; j <= faces->count && match == 0; ++j) {
      // Loops are compared by position, first with first, but inside a loop the order and sign of
      // the edges do not matter: images 7, 8, 9 match a loop listed as -9, 7, 8. The equal length
      // test is needed because the search alone would accept a loop with fewer edges.
      const Face& other = (*faces)[j];
      if (other.loops.length != face.loops.length) continue;
      bool same = true;
      for (int l = 1; l <= other.loops.length && same; ++l) {
        const LVector& list = (*loops)[std::abs(other.loops[l])].edges;
        const LVector& want = images[static_cast<size_t>(l) - 1];
        same = list.length == want.length;
        for (int k = 1; k <= list.length && same; ++k) same = want.find(std::abs(list[k])) > 0;
      }
      if (same) match = j;
    }
    if (match == 0) {
      const TextLoc where = last_edge > 0 ? (*edges)[last_edge].where : TextLoc();
      Parse_Error(where, boundaries_text, no_face_text, review_text);
    }
    maps[m].facepairs.insert(i, match);
    (*faces)[match].pimage = i;
    (*faces)[match].pimage_map = m;
  }
}
