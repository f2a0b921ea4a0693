// FIT, integral and extremum operands: each item's operand analysed per region, its value
// class checked, its dependencies on variables and other items recorded; optionally linked
// into the common-subexpression table; the check that equations do not read time integrals;
// and the fits summary of the analysis log.
#include <cstdio>
#include <string>

#include "base/GlobalData.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Region.h"
#include "eval/Fit.h"
#include "expr/Tree.h"
#include "mesh/BasisDescriptor.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/AnalysisSupport.h"
#include "symbolic/Classifier.h"
#include "symbolic/Differentiator.h"
#include "symbolic/Formulas.h"
#include "symbolic/HeldTree.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"

using namespace treeop;
using analysis::is_zero;
using analysis::variable_names;

namespace {
const char* const not_a_coordinate = "Argument must be a coordinate";
const char* const not_scalar = "Argument must be scalar";
const char* const circular = "Circular Reference\nA Definition Refers to Itself";
const char* const time_integral_in_equations =
    "Implicit dependences of variables\nin TIME_INTEGRALs are illegal.\nUse a GLOBAL VARIABLE.";
const char* const fits_heading =
    "\n================================\nSUMMARIZE FITS AND INTEGRALS\n"
    "=================================\n"
    "                             REGION/       BASE        CSE\n"
    "    FIT         KIND       COMPARTMENT  COMPLEXITY  COMPLEXITY  MEMORY  DEFINITION\n";

bool is_boundary_position(int op) { return op == bxposop || op == byposop || op == bzposop; }

// The regions a volume integral is taken over, from its selectors: a region number ('R'), a
// region name, "ALL" or nothing (every region); in 3D also a layer number ('L') or name, each
// compartment taken when its base region and its layer match (0 matches any). An empty set is
// accepted as the console accepts it: the integral is 0.
void select_regions(FitItem& item, const PDEData& p) {
  const Domain* d = p.domain;
  const int compartments = d && d->regions ? d->regions->count : 0;
  if (compartments < 1) return;
  // Both vectors are reset here, so a second analysis neither adds to the old choice nor finds its
  // selectors already consumed.
  item.region_set.resize(compartments, compartments);
  item.region_set.clear();
  item.consumed.assign(item.selectors.size(), 0);
  // Hands out the first unused, non-empty selector that accept answers with 0 or more and marks it
  // consumed, so one word cannot serve as both region and layer. With "ALL" and a layer name in
  // the list, the region lookup takes "ALL" as 0 and the layer lookup then sees only the second
  // word. If nothing is accepted the answer is also 0, meaning any.
  auto lookup = [&](auto accept) {
    for (size_t i = 0; i < item.selectors.size(); ++i) {
      if (item.consumed[i] || item.selectors[i].length() == 0) continue;
      const int n = accept(item.selectors[i]);
      if (n < 0) continue;
      item.consumed[i] = 1;
      return n;
    }
    return 0;
  };
  int b = item.kind == 'R' ? item.selector_number : 0;
  if (b == 0)
    b = lookup([&](const BString& name) {
      if (std::string(name.c_str()) == "ALL") return 0;
      // A name that is unknown, out of range or not an includereg region is refused with -1 rather
      // than 0, which would mean every region; the word then stays free for the layer lookup.
      const int r = d->find_region_name(name);
      return r >= 1 && r <= compartments && (*d->regions)[r].kind == includereg ? r : -1;
    });
  int layer = 0;
  if (p.dimension == 3) {
    layer = item.kind == 'L' ? item.selector_number : 0;
    if (layer == 0)
      layer = lookup([&](const BString& name) {
        const int l = d->find_layer_name(name);
        return l >= 1 ? l : -1;
      });
  }
  for (int c = 1; c <= compartments; ++c) {
    const Region& r = (*d->regions)[c];
    // In 3D several compartments can share a base region, so b is compared with base_region;
    // otherwise the compartment number is the region number. With b = 2 and layer = 0 in 3D, each
    // compartment over base region 2 is taken; with layer = 3, just those in layer 3.
    const bool region = p.dimension == 3 ? b == 0 || r.base_region == b : b == 0 || c == b;
    if (region && (layer == 0 || r.layer == layer)) item.region_set.set(c);
  }
}

bool has_time_coordinate(const Tree* t) {
  if (!t) return false;
  if (t->op == coordop && t->index == TimeCoord) return true;
  for (int k = 1; k <= t->nleaf; ++k)
    if (has_time_coordinate(t->child(k))) return true;
  return false;
}
}  // namespace

// The one test of where an item has an operand: analysis, linking and summary all ask it, so they
// visit the same regions. A region_set with no bit set counts as unrestricted, which lets items
// without a selection through in each region that is not skipped.
bool Formulas::fit_in_region(const FitItem& item, int r) const {
  if (skip_region(r) || !item.tree) return false;
  bool listed = false;
  for (int i = 1; i <= item.region_set.length && !listed; ++i) listed = item.region_set.test(i);
  return !listed || item.region_set.test(r);
}

// Extends set to everything its items need, directly or through others. The merge can insert in
// front of position i, so passes repeat until one adds nothing: with item 5 needing 3 and 3
// needing 1, {5} becomes {3, 5}, then {1, 3, 5}, and a third pass ends the loop.
void Formulas::collect_fit_dependencies(NVector& set) const {
  FitList* fits = problem->fits;
  if (!fits) return;
  for (bool grew = true; grew;) {
    grew = false;
    for (int i = 1; i <= set.length; ++i) {
      const FitItem* item = fits->item(set.data[i]);
      if (!item) continue;
      const int before = set.length;
      set.merge_sorted(item->item_dependencies);
      grew = grew || set.length != before;
    }
  }
}

// T is taken by reference because an accepted vector is replaced by the one component to be
// integrated. An operand that fits no case ends in Parse_Error, which does not return.
void Formulas::checked_fit_operand(const FitItem& item, Tree*& T) {
  const PDEData& p = *problem;
  if (is_boundary_position(item.op)) {
    if (T->valclass != Tree::Point) Parse_Error(T, not_a_coordinate);
    return;
  }
  if (T->valclass == Tree::Scalar) return;
  // A 2D integrand with zero x and y integrates its z component; 1D reads x.
  if (T->op == vector && p.dimension == 2 && is_zero(T->child(1)) && is_zero(T->child(2)) &&
      T->nleaf >= 3) {
    T = Tree::take_child(T, 3);
    return;
  }
  if (T->op == vector && p.dimension == 1) {
    T = Tree::take_child(T, 1);
    T->valclass = Tree::Scalar;
    return;
  }
  if (FILE* log = log_file()) std::fprintf(log, "%s : ", Tree::valclass_name(T->valclass));
  Parse_Error(T, not_scalar);
}

void Formulas::build_fits(bool) {
  TRACE_ROUTINE("Formulas::build_fits");
  const uint32_t start = GlobalData::clock_ms();
  PDEData& p = *problem;
  FitList* fits = p.fits;
  const int R = p.region_count;
  std::vector<const BString*> names = variable_names(p);
  Modifier C(problem);
  C.expand_functions = 1;
  const int count = fits ? fits->count() : 0;
  fit_complexity.assign(static_cast<size_t>(count) + 1, {0, 0});
  for (int f = 1; f <= count; ++f) {
    FitItem& item = *fits->item(f);
    item.item_dependencies.length = 0;
    item.variable_dependencies.length = 0;
    item.owner = problem;
    // The level only rises from here, to the highest class found in the item's regions. With
    // MOVING set it starts at Varex, so even a constant operand is not rated Constex.
    item.level = p.MOVING ? Varex : Constex;
    if (item.op == volint) select_regions(item, p);
    // The item set-up of the operators that keep a running extreme over time.
    if (item.op == timemin || item.op == timemax) {
      item.time_dependent = 1;
      // The starting value lies at the far end, so that an ordinary first sample such as 5 is
      // below 1e300 for a minimum and above -1e300 for a maximum.
      item.value = item.op == timemin ? 1e300 : -1e300;
    }
    if (item.operand.length < R) item.operand.resize(R);
    for (int r = 1; r <= R; ++r) {
      if (!fit_in_region(item, r)) continue;
      C.compartment = r;
      HeldTree T(C.copy_params(Tree::copy_tree(item.tree)));
      // An item that needs itself would send the classifier round the cycle: refused first.
      NVector needs;
      C.find_fits(needs, T.t);
      // On a first run the lists of later items are still empty here, yet a cycle is caught by its
      // last member: if 1 uses 2 and 2 uses 1, item 1 finds just {2}, and item 2 then finds {1}
      // and, through item 1's stored list, itself.
      collect_fit_dependencies(needs);
      if (needs.find(f) > 0) Parse_Error(item.tree, circular);
      if (p.MOVING) T.t = C.motion_convert(T.release(), p.coordinate_mover, p.dimension, names.data());
      T.t = Simplifier::simplify(C, T.t);
      T.t = C.expand_vecops(T.t);
      T.t = Simplifier::simplify(C, T.t);
      Classifier::classify_rhs(C, T.t);
      T.t = Simplifier::simplify(C, Differentiator::differ_tree(C, T.release()));
      Tree::basis_time_terms(T.t);
      Classifier::classify_value(C, T.t, Tree::Scalar);
      checked_fit_operand(item, T.t);
      // Classified again because differentiation and the operand check may have given T a new
      // root.
      const int rhs = Classifier::classify_rhs(C, T.t);
      if (rhs > item.level) item.level = rhs;
      if (has_time_coordinate(T.t)) item.time_dependent = 1;
      // Read from the finished tree, so a reference that simplification removed creates no
      // dependency.
      C.find_fits(item.item_dependencies, T.t);
      if (const Tree* v = C.find_op(T.t, varble)) item.variable_dependencies.push_unique(v->index);
      if (const Tree* v = C.find_op(T.t, vardot)) item.variable_dependencies.push_unique(v->index);
      if (C.find_op(T.t, fargop)) item.function_argument = 1;
      fit_complexity[f].first = fit_complexity[f].second = Tree::count_nodes(T.t);
      item.operand.set(r, T.release());
    }
    collect_fit_dependencies(item.item_dependencies);
    if (item.item_dependencies.find(f) > 0)
      Parse_Error(item.tree, circular);
  }
  if (count > 0) Fit::build_forms(p, basis_id(p.dimension, p.settings.ORDER));
  FILE* log = log_file();
  if (timing() && log)
    std::fprintf(log, "Timing: Analyze FITS and INTEGRALS %d ms\n", int(elapsed_since(start)));
}

void Formulas::cse_fits(bool) {
  FitList* fits = problem->fits;
  if (!fits) return;
  for (int f = 1; f <= fits->count(); ++f) {
    FitItem& item = *fits->item(f);
    for (int r = 1; r <= problem->region_count && r <= item.operand.length; ++r) {
      if (!fit_in_region(item, r) || !item.operand[r]) continue;
      Tree::replace_common(item.operand[r], item.operand[r]);
      Tree::link_common(item.operand[r], problem->common_table);
      if (f < static_cast<int>(fit_complexity.size()))
        fit_complexity[f].second = Tree::count_nodes(item.operand[r]);
    }
  }
}

void Formulas::check_fit_dependencies() {
  FitList* fits = problem->fits;
  if (!fits) return;
  NVector& set = problem->equation_fits;
  // The set is extended in place, so indirect use counts too: an equation using integral 4 whose
  // operand reads time integral 2 yields {2, 4} and is refused. It must already hold the integrals
  // of the equations, which build_globals adds for the global ones.
  collect_fit_dependencies(set);
  for (int i = 1; i <= set.length; ++i) {
    const FitItem* item = fits->item(set.data[i]);
    if (item && item->op == timeint) {
      if (item->tree) Parse_Error(item->tree, time_integral_in_equations);
      Parse_Error(item->location, time_integral_in_equations);
    }
  }
}

void Formulas::summarize_fits(FILE* file, bool) {
  FitList* fits = problem->fits;
  if (!file || !fits || fits->count() == 0) return;
  std::fputs(fits_heading, file);
  std::fprintf(file, "%s\n", std::string(89, '-').c_str());
  for (int f = 1; f <= fits->count(); ++f) {
    const FitItem& item = *fits->item(f);
    const auto counts = f < static_cast<int>(fit_complexity.size()) ? fit_complexity[f]
                                                                      : std::pair<int, int>(0, 0);
    bool first = true;
    for (int r = 1; r <= problem->region_count; ++r) {
      if (!fit_in_region(item, r)) continue;
      // An item's first row prints its number and name in 6 + 1 + 20 = 27 columns; later rows put
      // 27 blanks there to keep the columns aligned. MEMORY is 64 times the second count, so 10
      // nodes show as 640.
      if (first)
        std::fprintf(file, "%6d %20s %7d %11d %10d %10d   ", f, tree_op(item.op).TrapName, r,
                     counts.first, counts.second, 64 * counts.second);
      else
        std::fprintf(file, "%*s %7d %11d %10d %10d   ", 27, " ", r, counts.first, counts.second,
                     64 * counts.second);
      first = false;
      // No item is marked for re-evaluation at every use yet: the plain form.
      Tree::pretty_print(r <= item.operand.length ? item.operand[r] : nullptr, file, "  : ", "\n");
    }
  }
  std::fflush(file);
}
