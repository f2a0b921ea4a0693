// Equation groups: the sets of equations solved together (the EQUATIONS section and its
// stages), at most nine per problem, with the lists of what each group solves.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/BString.h"
#include "vector/BVector.h"
#include "vector/NVector.h"

class PDEData;
class EquationList;
class TextLoc;

class EquationGroup {
public:
  // Appends one solved variable with its equation and time-dependence mark.
  void add(int variable, int equation, bool time_dependent);
  // The group's variables and equations sorted by variable; nonlinear when the NONLINEAR
  // selector is on or one of the equations is nonlinear. False when the group is empty.
  static bool var_eq_lists(const EquationGroup& group, const EquationList& equations,
                           NVector& variables, NVector& equation_numbers, bool& nonlinear);
  void print(FILE* file) const;

  int32_t kind = 0;
  BString name;
  NVector DoVars;
  NVector DoEqs;
  BVector Tdep;
  PDEData* problem = nullptr;
};

class EquationGroupList {
public:
  static constexpr int max_groups = 9;
  static constexpr const char* too_many_groups = "Too many equation groups (at most 9)";

  explicit EquationGroupList(PDEData* problem = nullptr) { init(problem); }
  void init(PDEData* problem);
  // Opens the next group of kind and returns its number; a tenth group is a parse error at
  // `where` (the statement that opens it), or without a position when none is given.
  int add(int kind, const TextLoc* where = nullptr);
  // Releases entry `number` (its time-dependence flags, equations, variables and name).
  void release_group(int number);
  // Releases every entry, last to first, and leaves the list empty.
  void release();
  // var_eq_lists of the first group of the set whose kind is 4; false when there is none.
  bool first_kind4(const NVector& set, const EquationList& equations, NVector& variables,
                   NVector& equation_numbers, bool& nonlinear) const;
  // The variables of every group of the set (a later group's equation wins), sorted by
  // variable; returns their count. The time-dependent form keeps time-dependent equations.
  int collect(const EquationList& equations, NVector& variables, NVector& equation_numbers,
              bool& nonlinear, const NVector& set) const;
  int collect_timedep(const EquationList& equations, NVector& variables,
                      NVector& equation_numbers, bool& nonlinear, const NVector& set) const;
  // Whether the first group holding equation a also solves variable b.
  bool same_group(int a, int b) const;
  void print(FILE* file) const;

  EquationGroup& operator[](int number) { return groups[number - 1]; }
  const EquationGroup& operator[](int number) const { return groups[number - 1]; }

  int32_t count = 0;
  EquationGroup groups[max_groups];
  PDEData* problem = nullptr;

private:
  int gather(const EquationList& equations, NVector& variables, NVector& equation_numbers,
             bool& nonlinear, const NVector& set, bool timedep_only) const;
};
