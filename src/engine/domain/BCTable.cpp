// BC entries and sets: lookup and storage, the per-variable merge rules, the set listing.
#include "domain/BCTable.h"

#include <algorithm>
#include <cstring>

#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"

// Keeps conditions and sets of conditions under 1-based numbers, where 0 stands for none. A set
// holds one entry number per variable: find_or_add_entry yields such numbers, and find_set turns a
// filled set into a number of its own. combine_sets joins two numbered sets by letting merge_sets
// decide each variable from the kinds and ranks of the entries, then stores the outcome through
// find_set. Equal conditions and equal sets share a number, so stored ones should not be altered
// for the sake of one user.
int BCEntry::region_index(int region) const {
  const int k = regions.find(region);
  if (k > 0) return k;
  if (FILE* log = find_thread_record(-1)->log_file) {
    fprintf(log, "UNLISTED REGION %d OF %d:", region, regions.length);
    for (int i = 1; i <= regions.length; ++i) fprintf(log, " %d", regions[i]);
    fprintf(log, "\n");
  }
  Exec_Error(unlisted_region);
}

void BCEntry::destruct() {
  Free_Tree(&value);
  regions.release();
  forms1.release(true);
  forms2.release(true);
  forms3.release(true);
  rows1.release(true);
  rows2.release(true);
  marks.release();
  text1.release();
  text2.release();
}

BCEntry& BCTable::entry(int number) const {
  if (number < 1 || number > count) Exec_Error(bad_number);
  return *entries[number];
}

// Number 0, the empty set, has no stored vector and is refused, so callers deal with it first, as
// combine_sets does.
const NVector& BCTable::set(int number) const {
  if (number < 1 || number > sets.length) Exec_Error(bad_number);
  return sets[number];
}

int BCTable::add_entry() {
  if (count + 1 > capacity) {
    // One slot more than the capacity, because slot 0 stays empty: the first call makes slots 0 to
    // 8. Growing moves only the pointers, so references to entries remain valid.
    entries.resize(static_cast<size_t>(capacity) + 9);
    capacity += 8;
  }
  ++count;
  entries[count] = std::make_unique<BCEntry>();
  return count;
}

void BCTable::set_entry(int number, Tree* tree, int kind, int variable, int rank) {
  BCEntry& e = entry(number);
  // Storing the tree an entry already holds must not free it first.
  if (e.value != tree) Free_Tree(&e.value);
  e.value = tree;
  e.kind = kind;
  e.variable = variable;
  e.rank = rank;
}

// Ownership of tree depends on the outcome: a new entry takes it, while a match or kind 0 leaves
// it with the caller to free.
int BCTable::find_or_add_entry(Tree* tree, int kind, int variable, int rank) {
  TRACE_ROUTINE("BCTable::find_or_add_entry");
  if (kind == bc_none) return 0;
  for (int i = 1; i <= count; ++i) {
    const BCEntry& e = *entries[i];
    if (e.kind == kind && e.variable == variable && e.rank == rank &&
        Tree::same_tree(e.value, tree))
      return i;
  }
  const int n = add_entry();
  set_entry(n, tree, kind, variable, rank);
  return n;
}

static bool same_set(const NVector& a, const NVector& b) {
  if (a.length != b.length) return false;
  for (int i = 1; i <= a.length; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

int BCTable::find_set(const NVector& s) {
  // True for an empty set as well, so neither kind of blank set is ever stored.
  if (std::all_of(s.begin(), s.end(), [](uint16_t v) { return v == 0; })) return 0;
  for (int i = 1; i <= sets.length; ++i)
    if (same_set(sets[i], s)) return i;
  if (sets.length >= sets.limit()) sets.Resize(sets.length, sets.limit() + 8);
  return sets.push(s);
}

bool BCTable::is_value_kind(int kind) {
  switch (kind) {
    case bc_value: case bc_velocity: case bc_explicit: case bc_point_value:
    case bc_point_velocity: case bc_freeze: return true;
    default: return false;
  }
}

int BCTable::merge_sets(NVector& dst, const NVector& src) const {
  if (dst.length < src.length) {
    const int old = dst.length;
    dst.resize(src.length, -1);
    // The added slots must read as "no condition" before the loop below looks at them.
    for (int i = old + 1; i <= src.length; ++i) dst[i] = 0;
  }
  int conflict = 0;
  for (int v = 1; v <= src.length; ++v) {
    const int d = dst[v], s = src[v];
    if (s == 0 || s == d) continue;
    const BCEntry& se = entry(s);
    const int dkind = d ? entry(d).kind : 0, drank = d ? entry(d).rank : 0;
    bool replace = false;
    if (se.kind == bc_contact || se.kind == bc_point_load) {
      replace = true;
    } else if (se.kind == bc_natural) {
      // A natural condition fills a gap or displaces a natural one of lower rank; it never
      // displaces a value.
      replace = dkind == bc_none || (dkind == bc_natural && drank < se.rank);
    } else if (is_value_kind(se.kind)) {
      // A value yields to a contact already present, whatever the ranks.
      if (dkind == bc_contact) {
        replace = false;
      } else if (!is_value_kind(dkind)) {
        replace = true;
      } else if (se.rank > drank) {
        replace = true;
      } else if (!Tree::same_tree(entry(d).value, se.value)) {
        // Two different values and no higher rank in src: dst keeps its entry and the variable is
        // reported. Equal values are no conflict.
        conflict = v;
      }
    }
    if (replace) dst[v] = static_cast<uint16_t>(s);
  }
  return conflict;
}

int BCTable::combine_sets(int a, int b) {
  if (a == 0) return b;
  if (b == 0 || b == a) return a;
  NVector merged;
  // Works on a copy, since changing the stored set would change every boundary piece that carries
  // number a.
  merged.copy(set(a));
  merge_sets(merged, set(b));
  return find_set(merged);
}

const char* BCTable::kind_word(int kind) {
  // Indexed by the BCKind code, so the order must follow that enum. The backslashes keep the
  // question marks and bracket from being read as a trigraph.
  static constexpr const char* words[] = {" ?\?\?(", " nat(", " val(",  " jmp(",   " vel(",
                                          " expl(", " vpt(", " lpt(", " velpt(", " equ(",
                                          " nrm(", " tan(", " fix("};
  return kind >= 0 && kind <= 12 ? words[kind] : words[0];
}

void BCTable::print_sets(FILE* file, const BStringVector& variables) const {
  TRACE_ROUTINE("BCTable::print_sets");
  int width = 3;
  for (int i = 1; i <= variables.length(); ++i) width = std::max(width, variables[i].length());
  fprintf(file, "\nBOUNDARY CONDITION TAGS with associated BC INDEX\n");
  for (int n = 1; n <= sets.length; ++n) {
    const NVector& s = sets[n];
    fprintf(file, "BC SET %3d: ", n);
    for (int i = 1; i <= variables.length(); ++i) {
      fprintf(file, "BC(%*s)=", width, variables[i].c_str());
      // A variable beyond the set's length counts as having no entry and is listed as natural with
      // number 0.
      const int e = i <= s.length ? s[i] : 0;
      if (e == 0) {
        fprintf(file, "%s", kind_word(bc_natural));
      } else {
        const BCEntry& en = entry(e);
        // Slot i of a set may hold only an entry stated for variable i.
        if (en.variable != i) Exec_Error(variable_mismatch);
        fprintf(file, "%s", kind_word(en.kind));
      }
      fprintf(file, "%d)\n            ", e);
    }
    fprintf(file, "\n");
  }
}

void BCTable::destruct() {
  entries.clear();
  // capacity has to fall with the array, or add_entry would skip the resize and write into an
  // empty vector.
  count = capacity = 0;
  sets.Release(true);
}
