// The solver strategy record: defaults, limits, the print, and the process-wide code names.
#include "sparse/SolverStrategy.h"

namespace {
// Keep in step with the codes in SolverStrategy.h.
constexpr const char* method_names[8] = {"Orthomin", "Lanczos",   "Lanczos2", "Vandenberg",
                                         "BiCGstab", "QMRCGstab", "FGMRes",   "Undef"};
// Indexed by code; the last place also answers for codes out of range.
constexpr const char* precon_names[8] = {"No",  "DInv", "AtA",      "BInv",
                                         "ILU", "BLU",  "BlockInv", "Undef"};
constexpr bool symmetric_only_methods[8] = {true, false, false, false, false, false, false, false};

// Read once by each constructor, so a new default reaches only strategies made afterwards.
std::atomic<int32_t> default_rt{0};
ServiceThreadVector* no_team_cell = nullptr;
}  // namespace

const char* krylov_codes::method_name(int code) {
  // Code 4 gives "BiCGstab", while 7, -1 and 9 all give "Undef".
  return code >= 0 && code <= 7 ? method_names[code] : method_names[7];
}

const char* krylov_codes::precon_name(int code) {
  return code >= 0 && code <= 7 ? precon_names[code] : precon_names[7];
}

bool krylov_codes::symmetric_only(int code) {
  // The range test comes first and guards the table read; an unknown code counts as not
  // symmetric-only.
  return code >= 0 && code <= 7 && symmetric_only_methods[code];
}

// Bv holds the address of a team pointer, not the team itself, so a team stored in that cell later
// is seen here. Without a cell from the caller it points at the shared default and is never null.
SolverStrategy::SolverStrategy(DVectorPool* work, ServiceThreadVector** bv, RANTABLE* random)
    : RT(default_RT()), random(random), Work(work), Bv(bv ? bv : default_cell()) {}

void SolverStrategy::set_limits(int32_t itlimit, double relerr, double abserr) {
  Itlimit = itlimit;
  Relerr = relerr;
  Abserr = abserr;
}

void SolverStrategy::set_vnames(const BStringVector& names) { Vnames.assign(names); }

void SolverStrategy::print(FILE* file, const char* title) const {
  if (!file) return;
  fprintf(file, "STRATEGY %s %p\n", title ? title : "", static_cast<const void*>(this));
  fprintf(file, "Method=%s Precon=%s RT=%d Relerr=%g Abserr=%g Rabort=%g\n",
          krylov_codes::method_name(Method), krylov_codes::precon_name(Precon), RT, Relerr, Abserr,
          Rabort);
  fprintf(file, " Itlimit=%d bandwidth=%d lublocksize=%d direct=%d directlimit=%d MKL=%d\n",
          Itlimit, bandwidth, lublocksize, direct, directlimit, MKL);
  fprintf(file, "Work=%p Bv=%p\n", static_cast<const void*>(Work), static_cast<const void*>(Bv));
  Vnames.print(file, "Vnames", "\n");
}

// Relaxed order is enough because the value stands alone and no other data is published through
// it.
int32_t SolverStrategy::default_RT() { return default_rt.load(std::memory_order_relaxed); }

void SolverStrategy::set_default_RT(int32_t rt) { default_rt.store(rt, std::memory_order_relaxed); }

// Every strategy built without its own cell shares this address, so a write through one's Bv would
// show in all of them.
ServiceThreadVector** SolverStrategy::default_cell() { return &no_team_cell; }
