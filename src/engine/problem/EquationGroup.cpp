// Equation groups and their list: what each group solves, gathered and sorted for the solvers.
#include "problem/EquationGroup.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "problem/EquationList.h"

namespace {
// Writes the (variable, equation) pairs sorted by variable into the two lists.
void store_sorted(std::vector<std::pair<int, int>>& pairs, NVector& variables,
                  NVector& equation_numbers) {
  // Pairs compare by variable first, then by equation, so (3,1), (1,2) becomes variables 1, 3 with
  // equations 2, 1. A variable that occurs twice keeps both entries.
  std::sort(pairs.begin(), pairs.end());
  int n = static_cast<int>(pairs.size());
  variables.resize(n, n);
  equation_numbers.resize(n, n);
  // The lists count from 1 and the pairs from 0, hence the shift by one.
  for (int i = 1; i <= n; ++i) {
    variables[i] = static_cast<uint16_t>(pairs[i - 1].first);
    equation_numbers[i] = static_cast<uint16_t>(pairs[i - 1].second);
  }
}

// A number without an equation counts as linear, so callers need not test for null themselves.
bool is_nonlinear(const EquationList& equations, int number) {
  const Equation* e = equations[number];
  return e && e->nonlinear;
}
}  // namespace

// The three lists run in parallel: entry i of each describes the same solved variable. Pushing to
// all of them here keeps their lengths equal, which the loops that index one list by another's
// length rely on.
void EquationGroup::add(int variable, int equation, bool time_dependent) {
  DoVars.push(static_cast<uint16_t>(variable));
  DoEqs.push(static_cast<uint16_t>(equation));
  Tdep.push(time_dependent ? 1 : 0);
}

// Works on copied pairs, so the group keeps the order in which its variables were added.
bool EquationGroup::var_eq_lists(const EquationGroup& group, const EquationList& equations,
                                 NVector& variables, NVector& equation_numbers, bool& nonlinear) {
  std::vector<std::pair<int, int>> pairs;
  // The problem-wide selector seeds the flag; once it is true, the loop below no longer looks up
  // equations. A group without a problem starts as linear.
  nonlinear = group.problem && group.problem->NONLINEAR;
  for (int i = 1; i <= group.DoVars.length; ++i) {
    pairs.emplace_back(group.DoVars[i], group.DoEqs[i]);
    nonlinear = nonlinear || is_nonlinear(equations, group.DoEqs[i]);
  }
  store_sorted(pairs, variables, equation_numbers);
  // For an empty group both lists have already been resized to 0, so no earlier content remains in
  // them.
  return !pairs.empty();
}

void EquationGroup::print(FILE* file) const {
  std::fprintf(file, "EquationGroup %p %s Vars=%d type=%d\n", static_cast<const void*>(this),
               name.c_str(), DoVars.length, kind);
  DoVars.print(file, "DoVars", 7, 10);
  DoEqs.print(file, "DoEqs", 7, 10);
  Tdep.print(file, "Tdep", 4, 10);
}

// Resets the owner and the count only; the entries' own lists are emptied by release.
void EquationGroupList::init(PDEData* p) {
  problem = p;
  count = 0;
}

int EquationGroupList::add(int kind, const TextLoc* where) {
  // The list has room for nine groups; a script opening more is refused, not overrun.
  if (count >= max_groups) {
    if (where) Parse_Error(*where, too_many_groups);
    Parse_Error(too_many_groups);
  }
  // The count before the increment is the array index, and after it the group's number: the first
  // call fills groups[0] and returns 1.
  EquationGroup& g = groups[count];
  ++count;
  g.kind = kind;
  g.problem = problem;
  return count;
}

void EquationGroupList::release_group(int number) {
  // Checked against the capacity, not the count, so entries not in use can be released too. The
  // count is left alone, and later groups keep their numbers.
  if (number < 1 || number > max_groups) return;
  EquationGroup& g = groups[number - 1];
  g.Tdep.release();
  g.DoEqs.release();
  g.DoVars.release();
  g.name.release();
  g.kind = 0;
}

void EquationGroupList::release() {
  // Goes through all nine entries whatever the count is, then resets the count.
  for (int k = max_groups; k >= 1; --k) release_group(k);
  count = 0;
}

// The first group of kind 4 decides alone: if it is empty the result is false, even when a later
// one in the set has variables. When the set has none, the output arguments stay untouched.
bool EquationGroupList::first_kind4(const NVector& set, const EquationList& equations,
                                    NVector& variables, NVector& equation_numbers,
                                    bool& nonlinear) const {
  for (int i = 1; i <= set.length; ++i) {
    int g = set[i];
    // Numbers outside 1 to count are skipped before the group is read, so the set may hold them.
    if (g >= 1 && g <= count && (*this)[g].kind == 4)
      return EquationGroup::var_eq_lists((*this)[g], equations, variables, equation_numbers,
                                         nonlinear);
  }
  return false;
}

// Merges the groups through a map keyed by variable, so each variable comes out once. If group 1
// solves variable 5 with equation 1 and group 2 solves it with equation 3, the set 1, 2 yields
// equation 3, and the set 2, 1 yields equation 1.
int EquationGroupList::gather(const EquationList& equations, NVector& variables,
                              NVector& equation_numbers, bool& nonlinear, const NVector& set,
                              bool timedep_only) const {
  std::map<int, int> chosen;  // variable -> equation; a later group overwrites
  for (int i = 1; i <= set.length; ++i) {
    int g = set[i];
    if (g < 1 || g > count) continue;
    const EquationGroup& group = (*this)[g];
    for (int k = 1; k <= group.DoVars.length; ++k) {
      const Equation* e = equations[group.DoEqs[k]];
      // The mark is read from the equation itself, not from the group's Tdep list, and a missing
      // equation is dropped. A skipped entry overwrites nothing, so an earlier group's
      // time-dependent equation for the same variable stays.
      if (timedep_only && !(e && e->time_dependent)) continue;
      chosen[group.DoVars[k]] = group.DoEqs[k];
    }
  }
  std::vector<std::pair<int, int>> pairs(chosen.begin(), chosen.end());
  nonlinear = false;
  // Runs after the merge, so a nonlinear equation that a later group replaced does not set the
  // flag.
  for (auto& [v, eq] : pairs) nonlinear = nonlinear || is_nonlinear(equations, eq);
  store_sorted(pairs, variables, equation_numbers);
  return static_cast<int>(pairs.size());
}

int EquationGroupList::collect(const EquationList& equations, NVector& variables,
                               NVector& equation_numbers, bool& nonlinear,
                               const NVector& set) const {
  return gather(equations, variables, equation_numbers, nonlinear, set, false);
}

int EquationGroupList::collect_timedep(const EquationList& equations, NVector& variables,
                                       NVector& equation_numbers, bool& nonlinear,
                                       const NVector& set) const {
  return gather(equations, variables, equation_numbers, nonlinear, set, true);
}

// The arguments are of different kinds: a is an equation number, looked up in DoEqs, and b a
// variable number, looked up in DoVars.
bool EquationGroupList::same_group(int a, int b) const {
  for (int g = 1; g <= count; ++g) {
    const EquationGroup& group = (*this)[g];
    bool holds = false;
    for (int k = 1; k <= group.DoEqs.length && !holds; ++k) holds = group.DoEqs[k] == a;
    if (!holds) continue;
    for (int k = 1; k <= group.DoVars.length; ++k)
      if (group.DoVars[k] == b) return true;
    // Groups after the first one holding the equation are not searched, even if one of them holds
    // both.
    return false;
  }
  return false;
}

void EquationGroupList::print(FILE* file) const {
  for (int g = 1; g <= count; ++g) (*this)[g].print(file);
}
