// Partner lookup and listing of a periodic map.
#include "domain/Periodic.h"

#include <algorithm>
#include <cmath>

#include "base/ThreadTable.h"
#include "expr/Tree.h"
#include "geometry/DPoint.h"
#include "problem/VariableList.h"

// Holds the pairs and transforms that tie a boundary to its periodic image, and manages the list
// that owns such maps. Maps sit in slots numbered from 1, and a new one starts with identity
// transforms and the index of the thread making it. The list functions keep the slot vector one
// longer than the capacity, and both appending and copying set the count through resize before
// filling slots. Pair lookups work from either side of a pair.
Periodic::Periodic() : owner(static_cast<int16_t>(current_thread_index(-1))) {
  warp_to.identity();
  warp_from.identity();
}

Periodic::~Periodic() { Free_Tree(&pmap); }

// The scan stops at the first pair that holds the record on either side: with (3,7) and (7,9),
// record 7 gives 3, not 9.
int Periodic::partner(const PairList& pairs, int record) {
  for (int i = 1; i <= pairs.count; ++i) {
    if (pairs.key(i) == record) return pairs.value(i);
    if (pairs.value(i) == record) return pairs.key(i);
  }
  return 0;
}

void Periodic::print_map(FILE* file, const VariableList* variables) const {
  auto name = [variables](int v) {
    return variables && v >= 1 && v <= variables->count() ? (*variables)[v].name.c_str() : "";
  };
  for (int i = 1; i <= coefmap.length; ++i) {
    const int image = coefmap[i];
    if (image == i) continue;
    // A variable without a weight entry, or with weight 0, is listed as antiperiodic.
    const bool periodic = i <= perwate.length && perwate[i] > 0;
    fprintf(file, periodic ? " %s:%s" : " %s:-%s", name(i), name(image));
  }
}

bool Periodic::image_match(const DPoint3& p, const DPoint3& q, bool forward) const {
  DPoint3 r;
  (forward ? warp_to : warp_from).apply(r, p);
  const double d = DPoint::distance(r, q);
  return d <= fuzz;
}

PeriodicList::PeriodicList() : owner(static_cast<int16_t>(current_thread_index(-1))) {}

int periodic_list::one_more(PeriodicList& list) {
  // Integer growth from 0 runs 4, 8, 13; the added 4 is what gets an empty list started.
  if (list.count >= list.capacity) resize(list, list.count, list.capacity * 6 / 5 + 4);
  const int n = list.count + 1;
  resize(list, n, list.capacity);
  list.maps[static_cast<size_t>(n)] = std::make_unique<Periodic>();
  list.maps[static_cast<size_t>(n)]->number = n;
  return n;
}

// Capacity is only ever raised here. Lowering the count leaves the maps above n alive in their
// slots until they are overwritten or the list is destructed.
void periodic_list::resize(PeriodicList& list, int n, int c) {
  c = std::max(c, n);
  if (list.capacity < c || list.maps.empty()) {
    list.maps.resize(static_cast<size_t>(std::max(c, list.capacity)) + 1);
    list.capacity = std::max(c, list.capacity);
  }
  list.count = n;
}

void periodic_list::destruct(PeriodicList& list) {
  list.maps.clear();
  list.maps.shrink_to_fit();
  list.count = list.capacity = 0;
  list.jointwork.release();
  list.edgework.release();
  list.facework.release();
}

void Periodic::print(FILE* file, const char* label) const {
  fprintf(file, "%s\n", label ? label : "");
  jointpairs.print(file, "Jointpairs ");
  edgepairs.print(file, "Edgepairs ");
  facepairs.print(file, "Facepairs ");
}

namespace {
// Pairs of `from` inserted into `to`, each positive number renumbered through map when given.
void copy_pairs(PairList& to, const PairList& from, const NVector& map) {
  // Zero, negative numbers and numbers beyond the end of the map pass through unchanged. Since
  // insert drops equal pairs, two pairs renumbered to the same numbers become one.
  auto renumber = [&map](int x) { return x > 0 && map.length > 0 && x <= map.length ? int(map[x]) : x; };
  for (int i = 1; i <= from.count; ++i) to.insert(renumber(from.key(i)), renumber(from.value(i)));
}
}  // namespace

int periodic_list::copy_plist(PeriodicList& d, const PeriodicList& s, bool without_pairs, const NVector& joints,
                              const NVector& edges, const NVector& faces) {
  // d is emptied before s is read, so the two must be different lists.
  destruct(d);
  resize(d, s.count, s.capacity);
  for (int k = 1; k <= s.count; ++k) {
    const Periodic* from = s.maps[static_cast<size_t>(k)].get();
    // An empty source slot still yields a blank map, so numbers agree between the lists.
    // Transforms, fuzz, flag and coefficient pairs are not carried over and keep their defaults.
    auto map = std::make_unique<Periodic>();
    map->number = k;
    if (from) {
      map->inactive = from->inactive;
      map->perwate.copy(from->perwate);
      map->coefmap.copy(from->coefmap);
      // Each map frees its own expression on destruction, so the tree is duplicated rather than
      // shared.
      map->pmap = Tree::copy_tree(from->pmap);
      if (!without_pairs) {
        copy_pairs(map->edgepairs, from->edgepairs, edges);
        copy_pairs(map->jointpairs, from->jointpairs, joints);
        copy_pairs(map->facepairs, from->facepairs, faces);
      }
    }
    d.maps[static_cast<size_t>(k)] = std::move(map);
  }
  return s.count;
}

void periodic_list::print(const PeriodicList& list, FILE* file, const char* title) {
  fprintf(file, "\n        %s\n", title ? title : "");
  char label[32];
  for (int i = 1; i <= list.count; ++i) {
    const Periodic* map = list.maps[static_cast<size_t>(i)].get();
    if (!map) continue;
    snprintf(label, sizeof label, "PERIODIC %d", i);
    map->print(file, label);
  }
}

bool Periodic::mirrors() const {
  const double(&m)[4][4] = warp_to.m;
  // Only the upper 3x3 block counts, so a shift has no effect: scaling x by -1 and keeping y and z
  // gives -1, a mirror.
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  return det < 0;
}
