// A periodic map: the mapping expression that sends a master boundary point to its image,
// its affine forward and inverse transforms, and the pairs of joints, edges and faces it
// relates, with the listing the boundary records' prints use.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "domain/PairList.h"
#include "geometry/DPoint.h"
#include "geometry/DTransform.h"
#include "vector/DVector.h"
#include "vector/NVector.h"

#include <vector>

#include "vector/LVector.h"

class Tree;
class VariableList;

class Periodic {
public:
  Periodic();
  ~Periodic();
  Periodic(const Periodic&) = delete;
  Periodic& operator=(const Periodic&) = delete;

  // The partner of a record in the (master, image) pairs; 0 when the record is in no pair.
  static int partner(const PairList& pairs, int record);
  int partner_joint(int j) const { return partner(jointpairs, j); }
  int partner_edge(int e) const { return partner(edgepairs, e); }
  int partner_face(int f) const { return partner(facepairs, f); }
  // The variable map: " a:b" (periodic) or " a:-b" (antiperiodic) for every variable a whose
  // coefficients are imaged by another variable b; the names are the problem's (empty
  // without a list or a name). An identity map writes nothing.
  void print_map(FILE* file, const VariableList* variables) const;

  // "%s\n" (label), then the joint, edge and face pairs.
  void print(FILE* file, const char* label) const;
  // Whether q lies within `fuzz` of the image of p (forward) or of its source.
  bool image_match(const DPoint3& p, const DPoint3& q, bool forward) const;
  // Whether the map turns space inside out (its linear part has a negative determinant), as
  // a reflection does: a triangle it moves then runs the other way round.
  bool mirrors() const;

  int number = 0;
  int16_t owner = 0;     // the thread that made the map
  uint8_t flag = 0;      // 1 for the z-periodic map of a layered domain
  Tree* pmap = nullptr;  // the mapping expression, a vector of 1 to 3 components (owned)
  // The map proper: skipped while inactive; per variable a weight (positive periodic, else
  // antiperiodic) and the variable whose coefficients are the image; the transform to the
  // image and back; the tolerance of mapped-point tests; the coefficient pairs.
  uint8_t inactive = 0, pointmap = 0;
  DVector perwate;
  NVector coefmap;
  double fuzz = 1e-9;
  DTransform warp_to, warp_from;
  PairList jointpairs, edgepairs, facepairs, coefficientpairs;  // edgepairs: (master, image)
  // [variable]: 1 when a MAP clause gave the variable's image (entry 0 unused).
  std::vector<uint8_t> mapped;
};

// The periodic maps of a domain, numbered from 1; the list owns them.
class PeriodicList {
public:
  PeriodicList();
  PeriodicList(const PeriodicList&) = delete;
  PeriodicList& operator=(const PeriodicList&) = delete;
  // Map m, 1..count.
  Periodic& operator[](int m) { return *maps[static_cast<size_t>(m)]; }
  const Periodic& operator[](int m) const { return *maps[static_cast<size_t>(m)]; }
  // Map m or null outside 1..count.
  Periodic* find(int m) const {
    return m >= 1 && m <= count ? maps[static_cast<size_t>(m)].get() : nullptr;
  }
  // Walks the maps 1..count in order (every slot in use holds a map).
  template <class P, class M>
  struct Walker {
    P slot;
    M& operator*() const { return **slot; }
    Walker& operator++() {
      ++slot;
      return *this;
    }
    bool operator!=(const Walker& o) const { return slot != o.slot; }
  };
  using iterator = Walker<std::vector<std::unique_ptr<Periodic>>::iterator, Periodic>;
  using const_iterator = Walker<std::vector<std::unique_ptr<Periodic>>::const_iterator, const Periodic>;
  iterator begin() { return {maps.begin() + (count > 0 ? 1 : 0)}; }
  iterator end() { return {maps.begin() + (count > 0 ? count + 1 : 0)}; }
  const_iterator begin() const { return {maps.begin() + (count > 0 ? 1 : 0)}; }
  const_iterator end() const { return {maps.begin() + (count > 0 ? count + 1 : 0)}; }
  int32_t count = 0, capacity = 0;
  int16_t owner = 0;  // the thread the list was made on
  std::vector<std::unique_ptr<Periodic>> maps;  // slots 0..capacity, slot 0 empty
  NVector jointwork, edgework, facework;
};

namespace periodic_list {
// A new empty map appended to the list (capacity * 6 / 5 + 4 when full); its number.
int one_more(PeriodicList& list);
// Count n, capacity at least max(c, n); existing maps keep their slots.
void resize(PeriodicList& list, int n, int c);
// Destroys every map and releases the storage and work lists.
void destruct(PeriodicList& list);
// Replaces d by copies of the maps of s (inactive mark, weights, variable map and, unless
// `without_pairs`, the pairs with every positive number renumbered through the joint, edge
// and face lists that are not empty); the number of maps copied.
int copy_plist(PeriodicList& d, const PeriodicList& s, bool without_pairs, const NVector& joints,
               const NVector& edges, const NVector& faces);
// "\n        %s\n" (title), then every map as "PERIODIC %d".
void print(const PeriodicList& list, FILE* file, const char* title);
}  // namespace periodic_list
