// The layered domain's lifetime and the sizing of its tables as regions and edges are added.
#include "domain/DomainSpec.h"

#include <algorithm>

#include "mesh/CompMesh.h"

namespace {

// Widens each row to columns 0..count, so count 4 gives 5 entries; wider rows stay as they are.
// New cells start as zero or an empty list.
template <class Table>
void grow_columns(Table& table, int count) {
  for (auto& row : table)
    if (static_cast<int>(row.size()) < count + 1) row.resize(static_cast<size_t>(count) + 1);
}

}  // namespace

DomainSpec::DomainSpec(PDEData* owner) { problem = owner; }

DomainSpec::~DomainSpec() {
  align_mesh = 0;
  has_merges = 0;
  zperiodic = 0;
  release_sheet_meshes();
}

void DomainSpec::print(FILE* file, const char* label) const { print_domain(file, label, ""); }

void DomainSpec::size_rows(int surfaces) {
  // An equal count passes through, so a first call with 0 still creates row 0. New rows have no
  // columns until size_regions and size_edges run.
  if (surfaces < rows) return;
  rows = surfaces;
  const size_t n = static_cast<size_t>(surfaces) + 1;
  for (auto* t : {&layerregspaces, &sheetregspaces, &layerreginactive, &layerregexplicit,
                  &layeredgespaces, &sheetedgespaces})
    t->resize(n);
  for (auto* t : {&sheetregbc, &layervoid, &layermerge, &layeralign, &layerspaces, &sheetspaces,
                  &layeredgebc, &sheetedgebc})
    t->resize(n);
  for (int pass = 1; pass <= 5; ++pass) reconnect_table(pass)->resize(n);
  bmerge.resize(n);
  sheetbc.resize(n);
}

void DomainSpec::size_regions(int count) {
  const size_t n = static_cast<size_t>(count) + 1;
  // These two are indexed by region first. A new region's row takes its length from rows and is
  // not widened later, so size_rows has to come first.
  for (auto* t : {&layermap, &sheetmap})
    if (t->size() < n) t->resize(n, std::vector<uint8_t>(static_cast<size_t>(rows) + 1, 0));
  for (auto* t : {&regspaces, &reginactive, &regexplicit})
    if (t->size() < n) t->resize(n);
  for (auto* t : {&layerregspaces, &sheetregspaces, &layerreginactive, &layerregexplicit})
    grow_columns(*t, count);
  grow_columns(sheetregbc, count);
  for (int pass = 1; pass <= 5; ++pass) grow_columns(*reconnect_table(pass), count);
}

// Codes 1 to 5 each have a table, which is why the sizing loops dereference the result unchecked;
// other callers must handle null.
DomainSpec::Rows<uint8_t>* DomainSpec::reconnect_table(int pass) {
  switch (pass) {
    case 1: return &layerregswap;
    case 2: return &layerregsplit;
    case 3: return &layerreginsert;
    case 4: return &layerregpurge;
    case 5: return &layerregrecenter;
    default: return nullptr;
  }
}

// Widens existing rows only, so size_rows must have made them.
void DomainSpec::size_edges(int count) {
  grow_columns(layeredgespaces, count);
  grow_columns(sheetedgespaces, count);
  grow_columns(layeredgebc, count);
  grow_columns(sheetedgebc, count);
  grow_columns(bmerge, count);
}

// A linear search that keeps the order of first insertion.
void DomainSpec::add_once(std::vector<int32_t>& list, int32_t value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}
