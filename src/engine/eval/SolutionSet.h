// One complete state of the discrete solution (the coefficients of every field variable, the
// global values and, for time-dependent problems, their time derivatives), and a numbered
// list of such states (eigenmodes, time levels).
#pragma once

#include <memory>

#include "vector/DVector.h"
#include "vector/DVector2.h"
#include "vector/LVector.h"

class ServiceThreadVector;

class SolutionSet {
public:
  const LVector* layout = nullptr;  // local coefficients per cell of each field variable
  DVector2 nodal;                   // nodal[v]: coefficients of field variable v
  DVector2 nodal_rates;             // empty without rates
  DVector global_values;            // by global number (variable number - field count)
  DVector global_rates;
  DVector constraint_values;        // the constraint unknowns of the block system
  const char* name = nullptr;       // borrowed label

  SolutionSet() = default;
  SolutionSet(int nfield, int nglobal, bool with_rates) { setup(nfield, nglobal, with_rates, nullptr); }
  SolutionSet(const SolutionSet&) = delete;
  SolutionSet& operator=(const SolutionSet&) = delete;

  // Sizes the arrays: element vectors already present are kept; nglobal 0 leaves the globals.
  void setup(int nfield, int nglobal, bool with_rates, const LVector* layout);
  void setup_named(int nfield, int nglobal, bool with_rates, const LVector* layout, const char* name);
  // Every element vector to length n with at least the given room, contents kept.
  void resize_nodes(int n, int room);
  // Copies the other set's vectors (rates and globals only when it has them), threaded
  // through the team when one is given.
  void copy_from(const SolutionSet& other, ServiceThreadVector* team);
  // Releases every vector; harmless when repeated.
  void destruct();
};

class SolutionSetList {
public:
  int count = 0;
  int capacity = 0;

  SolutionSetList() = default;
  ~SolutionSetList() { destroy(); }
  SolutionSetList(const SolutionSetList&) = delete;
  SolutionSetList& operator=(const SolutionSetList&) = delete;

  // n + 1 empty sets, 0..n (set 0 unused).
  void create(int n);
  void setup_all(int nfield, int nglobal, bool with_rates, const LVector* layout);
  void setup_all_named(int nfield, int nglobal, bool with_rates, const LVector* layout, const char* name);
  void resize_nodes_all(int n, int room);
  // Destroys the sets from the last to the first; harmless when never created or repeated.
  void destroy();
  SolutionSet& operator[](int i) { return sets_[i]; }
  const SolutionSet& operator[](int i) const { return sets_[i]; }

private:
  std::unique_ptr<SolutionSet[]> sets_;
};
