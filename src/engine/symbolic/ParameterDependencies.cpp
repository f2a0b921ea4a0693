// Dependencies of parameter definitions: the direct sets, their closure on demand, the
// regional flag carried along, the loop check and the evaluation order.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "problem/IDRecord.h"
#include "problem/Table.h"
#include "symbolic/Classifier.h"
#include "symbolic/DependencyGraph.h"
#include "symbolic/Modifier.h"
#include "symbolic/Parameter.h"

using namespace treeop;

// The references of a tree in pre-order, each followed by what it reaches.
void Parameter::collect_references(const Tree* tree, std::vector<int>& found) const {
  if (!tree) return;
  int p = 0;
  if ((tree->op == param || tree->op == stageparam) && tree->index >= 1) {
    // Only the reference is noted here; the shared tail below records it once and follows its
    // dependencies.
    p = tree->index;
  } else if (tree->op == tableval) {
    if (const Table* t = table(tree->index)) {
      for (int k = 2; k >= 0 && !p; --k)
        if (t->args[k] > 100) p = t->args[k] - 100;
    }
  }
  if (p) {
    found.push_back(p);
    reach(p, found);
  }
  for (int k = 1; k <= tree->nleaf; ++k) collect_references(tree->child(k), found);
}

void Parameter::mark_dependencies(const Tree* tree, NVector& set) const {
  // One search covers the whole tree, so a parameter reached from several references is expanded
  // once. Members already in the set stay in it.
  std::vector<int> found;
  begin_reach();
  collect_references(tree, found);
  merge_members(found, set);
}

void Parameter::closed_dependencies(int p, NVector& set) const {
  std::vector<int> found;
  begin_reach();
  // The starting parameter is entered but not recorded. With 1 naming 2 and 2 naming 1, a search
  // from 1 finds 2 and then 1, so 1 joins its own closure; without the loop it would be absent.
  reach(p, found);
  merge_members(found, set);
}

void Parameter::begin_reach() const {
  // Marks are indexed by parameter number, hence the extra slot. New slots hold 0, which no
  // running epoch equals, so entries added since the last search count as not entered.
  reach_mark_.resize(static_cast<size_t>(count) + 1, 0);
  // Raising the epoch unmarks everything without touching the table. When the counter wraps to 0,
  // old marks could match again, so they are wiped and counting resumes at 1.
  if (++reach_epoch_ == 0) {
    std::fill(reach_mark_.begin(), reach_mark_.end(), 0u);
    reach_epoch_ = 1;
  }
}

void Parameter::reach(int p, std::vector<int>& found) const {
  // Depth first through the direct sets; each table entry is entered once per search.
  std::vector<int> stack;
  auto enter = [&](int q) {
    // The range test guards the indexing of marks and entries, and the mark test is what ends the
    // search on circular definitions.
    if (q < 1 || q > count || reach_mark_[static_cast<size_t>(q)] == reach_epoch_) return;
    reach_mark_[static_cast<size_t>(q)] = reach_epoch_;
    stack.push_back(q);
  };
  enter(p);
  while (!stack.empty()) {
    const NVector& set = entries[static_cast<size_t>(stack.back() - 1)]->direct_dependencies;
    stack.pop_back();
    for (int k = 1; k <= set.length; ++k) {
      const int q = set.data[k];
      // Recorded before the entry test, so repeats and numbers outside the table land in found as
      // well; merge_members removes the repeats.
      found.push_back(q);
      enter(q);
    }
  }
}

// Sorts the found numbers, drops repeats and joins them with the set in one pass. A set of 2, 5
// and found numbers 5, 3, 3 give 2, 3, 5. The found vector is changed on the way.
void Parameter::merge_members(std::vector<int>& found, NVector& set) {
  if (found.empty()) return;
  for (int& q : found) q = static_cast<uint16_t>(q);  // the set's own width
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  bool ascending = true;
  // Equal neighbours pass the test, so a set that holds repeats still takes the merge path.
  for (int k = 2; k <= set.length && ascending; ++k) ascending = set.data[k - 1] <= set.data[k];
  if (!ascending) {
    // Not a set: insertion keeps its own placement rule.
    for (int q : found) set.insert_sorted(q);
    return;
  }
  std::vector<int> merged;
  merged.reserve(static_cast<size_t>(set.length) + found.size());
  size_t j = 0;
  for (int k = 1; k <= set.length; ++k) {
    const int x = set.data[k];
    while (j < found.size() && found[j] < x) merged.push_back(found[j++]);
    // A number present on both sides is skipped in found and taken from the set, so it is not
    // added a second time.
    if (j < found.size() && found[j] == x) ++j;
    merged.push_back(x);
  }
  merged.insert(merged.end(), found.begin() + static_cast<long>(j), found.end());
  // The merge is built in a separate vector because it reads the set to its end; only then is the
  // set resized and overwritten.
  const int n = static_cast<int>(merged.size());
  set.resize(n, n);
  for (int k = 1; k <= n; ++k) set.data[k] = static_cast<uint16_t>(merged[static_cast<size_t>(k - 1)]);
}

void Parameter::get_modifier(Tree* tree, NVector& set, int a, int p, int row, int column) {
  if (!tree) return;
  // Later finds overwrite earlier ones, so after a full scan these fields describe the last
  // self-reference met.
  auto self_reference = [&] {
    self_region = a;
    self_param = p;
    self_at_region = scan_region_;
    self_at_layer = scan_layer_;
  };
  switch (tree->op) {
    case arrayref: case matrixref: case farrayref: case param: case stageparam: case function:
      // A self-reference is kept out of the set and ends the descent here; it is reported through
      // the self fields, so it does not show up as a loop in the graph of direct sets.
      if (tree->index == p) {
        self_reference();
        return;
      }
      set.insert_sorted(tree->index);
      break;
    case tableval:
      // An argument above 100 holds a parameter number plus 100: 107 adds parameter 7. Smaller
      // values add nothing.
      if (const Table* t = table(tree->index))
        for (int k = 0; k < 3; ++k)
          if (t->args[k] > 100) set.insert_sorted(t->args[k] - 100);
      break;
    case arrayix:
    case matrixix:
      if (tree->index != p) {
        set.insert_sorted(tree->index);
        break;
      }
      {
        // An element may use other elements of its own array, so the index decides. The modifier
        // needed to evaluate it is made on first use and kept in the table for later calls.
        if (!modifier) modifier = std::make_unique<Modifier>(problem);
        const int wanted[2] = {row, column};
        const int n = tree->op == matrixix ? 2 : 1;
        for (int k = 1; k <= n; ++k) {
          Tree*& index = tree->child(k);
          // An index that is not constant could select the very element being defined, so it is
          // treated as a self-reference.
          if (Classifier::classify_rhs(*modifier, index) != Constex) {
            self_reference();
            return;
          }
          const int element = static_cast<int>(modifier->constize(index, index->where.text_loc()));
          // For element 3 of an array, an index of 3 is a self-reference, while an index of 2 is
          // not and leaves the scan to go on into the children.
          if (element == wanted[k - 1]) {
            self_reference();
            return;
          }
        }
      }
      break;
    default:
      break;
  }
  for (int k = 1; k <= tree->nleaf; ++k) get_modifier(tree->child(k), set, a, p, 0, 0);
}

int Parameter::param_dependencies() {
  TRACE_ROUTINE("Parameter::param_dependencies");
  // These fields outlive the call, so they are cleared first; otherwise the result of an earlier
  // analysis would be returned when this one finds no self-reference.
  self_region = self_param = self_at_region = self_at_layer = 0;
  scan_region_ = scan_layer_ = 0;
  // Direct dependencies.
  for (int p = 1; p <= count; ++p) {
    ParamDef& d = *entries[p - 1];
    // Each set is rebuilt from nothing, so a dependency of a replaced definition does not linger.
    d.direct_dependencies.length = 0;
    const int kind = d.symbol ? d.symbol->kind : 0;
    if (kind == ArrayKind) {
      get_modifier(d.global, d.direct_dependencies, 0, p, 0, 0);
      for (int k = 1; k <= d.elements.length; ++k)
        get_modifier(d.elements[k], d.direct_dependencies, 0, p, k, 0);
    } else if (kind == MatrixKind) {
      get_modifier(d.global, d.direct_dependencies, 0, p, 0, 0);
      for (int i = 1; i <= d.matrix.length; ++i)
        for (int j = 1; j <= d.matrix[i].length; ++j)
          get_modifier(d.matrix[i][j], d.direct_dependencies, 0, p, i, j);
    } else if (d.global) {
      get_modifier(d.global, d.direct_dependencies, 0, p, 0, 0);
      if (d.regional) {
        for (int r = 1; r <= d.by_region.length; ++r) {
          // The scan fields tell a self-reference where it stands. The region passed as an
          // argument cannot do that alone, since the layer loops below pass a layer number in the
          // same place.
          scan_region_ = r;
          get_modifier(d.by_region[r], d.direct_dependencies, r, p, 0, 0);
        }
        scan_region_ = 0;
        for (int l = 1; l <= d.by_layer.length; ++l) {
          scan_layer_ = l;
          get_modifier(d.by_layer[l], d.direct_dependencies, l, p, 0, 0);
        }
        for (int l = 1; l <= d.by_layer_region.length; ++l)
          for (int r = 1; r <= d.by_layer_region[l].length; ++r) {
            // Both numbers are set for a cell, while the packed result carries the layer only.
            scan_layer_ = l;
            scan_region_ = r;
            get_modifier(d.by_layer_region[l][r], d.direct_dependencies, l, p, 0, 0);
          }
        scan_region_ = scan_layer_ = 0;
      }
    }
  }
  // Regional flags and loops, read from the graph of the direct sets: a parameter is
  // regional when it or anything it reaches has a definition by region or layer.
  std::vector<const NVector*> direct(static_cast<size_t>(count));
  // The graph reads the sets through these pointers, so the entries and their sets must stay
  // unchanged while it is in use. Parameter p sits at index p - 1.
  for (int p = 1; p <= count; ++p) direct[static_cast<size_t>(p - 1)] = &entries[p - 1]->direct_dependencies;
  const DependencyGraph graph(std::move(direct));
  const DependencyGraph::Components parts = graph.components();
  // Flags are kept per component, because parameters on one loop all reach each other and so share
  // the answer.
  std::vector<uint8_t> reaches_regional(static_cast<size_t>(parts.count) + 1, 0);
  for (int p = 1; p <= count; ++p)
    if (entries[p - 1]->regional) reaches_regional[parts.of[p]] = 1;
  // Components come after every component they reach.
  for (int p : parts.nodes) {
    // With that order one pass is enough: if 3 names 2, 2 names 1 and only 1 has a regional
    // definition, the flag reaches 2 first and then 3.
    const NVector& set = entries[p - 1]->direct_dependencies;
    for (int k = 1; k <= set.length; ++k)
      if (set.data[k] >= 1 && set.data[k] <= count && reaches_regional[parts.of[set.data[k]]])
        reaches_regional[parts.of[p]] = 1;
  }
  // The lowest parameter on a loop is the one reported; those before it get their flags.
  int looped = 0;
  for (int p = 1; p <= count && !looped; ++p)
    if (parts.looped[parts.of[p]]) looped = p;
  for (int p = 1; p <= (looped ? looped - 1 : count); ++p)
    if (reaches_regional[parts.of[p]]) entries[p - 1]->regional = 1;
  // Does not return, so the ordering below runs only when no loop was found.
  if (looped) report_loop(looped);
  // Evaluation order: every parameter after those it depends on.
  int stuck = 0;
  const std::vector<int> placed = graph.evaluation_order(stuck);
  if (stuck) Parse_Error(entries[stuck - 1]->global, "Unable to order parameters.");
  order.resize(count, count);
  for (int k = 1; k <= count; ++k) order.data[k] = static_cast<uint16_t>(placed[static_cast<size_t>(k - 1)]);
  // A self-reference of parameter 7 under region 2 gives 2 * 65536 + 7 = 131079; self_at_region
  // and self_at_layer hold the unpacked place.
  return self_param ? self_region * 65536 + self_param : 0;
}

void Parameter::report_loop(int p) {
  // Members of p's closure up to p itself, in ascending order; those below p pass their
  // regional flag on first, as every parameter's does to those that use it.
  ParamDef& d = *entries[p - 1];
  NVector closure;
  closed_dependencies(p, closure);
  std::string text = std::string("Recursive definition of ") + d.name() + "\n";
  for (int j = 1; j <= closure.length; ++j) {
    const ParamDef* member = entry(closure.data[j]);
    if (member && member->regional) d.regional = 1;
    text.append("->").append(member ? member->name() : "").append("\n");
    if (closure.data[j] == p) break;
  }
  ThreadRecord* record = find_thread_record(-1);
  // The text goes to the log before the error is raised, since nothing after Parse_Error runs.
  if (record->log_file) fprintf(record->log_file, "%s\n", text.c_str());
  // The method is declared noreturn, so it depends on this call leaving by an error.
  Parse_Error(d.global, text.c_str());
}
