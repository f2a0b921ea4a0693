// Set-up, resizing, copying and release of solution sets and their lists.
#include "eval/SolutionSet.h"

namespace {

// n element vectors, those present kept, new ones empty.
void size_elements(DVector2& v, int n) {
  // An equal length skips the call, so repeated set-ups leave the element vectors untouched.
  if (v.length != n) v.Resize(n, 0);
}

// Reallocates when the length differs or the room is too small, and clears only entries beyond the
// old length. Going from 10 to 12 with room 20 zeroes entries 11 and 12; 13..20 are cleared when a
// later call brings them into use.
void resize_element(DVector& e, int n, int room) {
  if (e.length != n || e.limit() < room) {
    const int old = e.length;
    e.resize(n, room > n ? room : n);
    for (int i = old + 1; i <= n; ++i) e[i] = 0;
  }
}

void copy_elements(DVector2& to, const DVector2& from, ServiceThreadVector* team) {
  // The target only grows: vectors it has beyond the source's count keep their contents.
  if (to.length < from.length) to.Resize(from.length, 0);
  for (int k = 1; k <= from.length; ++k) to[k].copy(from[k], team);
}

}  // namespace

// The layout pointer is borrowed and replaced on each call, even by null. Without with_rates,
// rates from an earlier set-up stay in place.
void SolutionSet::setup(int nfield, int nglobal, bool with_rates, const LVector* lay) {
  layout = lay;
  size_elements(nodal, nfield);
  if (nglobal > 0 && global_values.length != nglobal) resize_element(global_values, nglobal, 0);
  if (with_rates) {
    size_elements(nodal_rates, nfield);
    if (nglobal > 0 && global_rates.length != nglobal) resize_element(global_rates, nglobal, 0);
  }
}

void SolutionSet::setup_named(int nfield, int nglobal, bool with_rates, const LVector* lay, const char* label) {
  name = label;
  setup(nfield, nglobal, with_rates, lay);
}

void SolutionSet::resize_nodes(int n, int room) {
  for (int k = 1; k <= nodal.length; ++k) resize_element(nodal[k], n, room);
  // Does nothing for a set without rates, since nodal_rates is then empty.
  for (int k = 1; k <= nodal_rates.length; ++k) resize_element(nodal_rates[k], n, room);
}

void SolutionSet::copy_from(const SolutionSet& other, ServiceThreadVector* team) {
  // Copying a set onto itself would be wasted work, so it ends here. Otherwise constraint_values,
  // layout and name are not copied.
  if (&other == this) return;
  copy_elements(nodal, other.nodal, team);
  if (other.nodal_rates.length > 0) copy_elements(nodal_rates, other.nodal_rates, team);
  if (other.global_values.length > 0) global_values.copy(other.global_values, team);
  if (other.global_rates.length > 0) global_rates.copy(other.global_rates, team);
}

void SolutionSet::destruct() {
  // Only the vectors are released; layout and name are borrowed and keep their values.
  constraint_values.release();
  global_rates.release();
  global_values.release();
  nodal_rates.Release(true);
  nodal.Release(true);
}

void SolutionSetList::create(int n) {
  destroy();
  if (n < 0) n = 0;
  // A negative n has become 0 by now, so set 0 always exists after create.
  sets_ = std::make_unique<SolutionSet[]>(static_cast<size_t>(n) + 1);
  count = capacity = n;
}

void SolutionSetList::setup_all(int nfield, int nglobal, bool with_rates, const LVector* layout) {
  for (int i = 1; i <= count; ++i) sets_[i].setup(nfield, nglobal, with_rates, layout);
}

void SolutionSetList::setup_all_named(int nfield, int nglobal, bool with_rates, const LVector* layout,
                                      const char* name) {
  for (int i = 1; i <= count; ++i) sets_[i].setup_named(nfield, nglobal, with_rates, layout, name);
}

void SolutionSetList::resize_nodes_all(int n, int room) {
  for (int i = 1; i <= count; ++i) sets_[i].resize_nodes(n, room);
}

void SolutionSetList::destroy() {
  if (!sets_) return;
  // Runs over capacity rather than count, which is public, so sets above a lowered count are
  // released too.
  for (int i = capacity; i >= 0; --i) sets_[i].destruct();
  sets_.reset();
  count = capacity = 0;
}
