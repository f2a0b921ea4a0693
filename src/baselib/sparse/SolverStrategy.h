// The iterative solver's choices and limits as the owner keeps them (method, preconditioner,
// tolerances, iteration limit, work pool, worker cell), and the names of the solver's codes.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "text/BStringVector.h"

class DVectorPool;
class RANTABLE;
class ServiceThreadVector;

// Method and preconditioner codes and their names as the logs and selections write them.
// Code 7 ("Undef") means the solver chooses. Keep in step with the tables in SolverStrategy.cpp.
// The codes convert to int (the records and the solver keep plain ints); a switch over a
// code cast to its enumeration is checked for a missing case.
namespace krylov_codes {
enum Method : int {
  orthomin = 0,
  lanczos = 1,
  lanczos2 = 2,
  vandenberg = 3,
  bicgstab = 4,
  qmrcgstab = 5,
  fgmres = 6,
  undefined = 7,  // also the preconditioner code "Undef"
};

enum Precon : int {
  no_precon = 0,
  dinv = 1,
  ata = 2,
  binv = 3,
  ilu = 4,
  blu = 5,
  block_inv = 6,
};

// "Orthomin" ... "Undef" by code; a code outside 0..7 reads as "Undef".
const char* method_name(int code);
// "No" ... "Undef" by code; a code outside 0..7 reads as "Undef".
const char* precon_name(int code);
// True for a method that needs a symmetric matrix (of the six, only "Orthomin").
bool symmetric_only(int code);
}  // namespace krylov_codes

// Plain record owned by value inside its owner. Only Method, Precon, RT, Relerr, Abserr, Rabort,
// Itlimit, bandwidth, Work and Bv reach the solver; direct, MKL, directlimit, directblimit and
// lublocksize belong to the owner's direct solver path.
struct SolverStrategy {
  // The defaults below; a null Bv selects the process-wide cell, which holds no team.
  explicit SolverStrategy(DVectorPool* work = nullptr, ServiceThreadVector** bv = nullptr,
                          RANTABLE* random = nullptr);

  void set_limits(int32_t itlimit, double relerr, double abserr);
  void set_vnames(const BStringVector& names);
  // "STRATEGY %s %p\n", the method line, the limits line, "Work=%p Bv=%p\n" and the names
  // list under the title "Vnames".
  void print(FILE* file, const char* title) const;

  // The shadow-vector choice that new strategies and solvers start with (0 at start).
  static int32_t default_RT();
  static void set_default_RT(int32_t rt);
  // The process-wide cell that a strategy without its own cell points at; it holds no team.
  static ServiceThreadVector** default_cell();

  int32_t Method = 7;
  int32_t Precon = 7;
  int32_t RT = 0;  // 0 copy of the residual, 1 random, 2 all ones
  double Relerr = 1e-6;
  double Abserr = 0;
  double Rabort = 1e16;
  int32_t Itlimit = 1000;
  int32_t bandwidth = 0;
  int32_t lublocksize = 0;
  uint8_t direct = 0;
  uint8_t MKL = 1;
  int32_t directlimit = 20000;
  int32_t directblimit = 50;
  RANTABLE* random = nullptr;  // random source for RT = 1 (borrowed); none: a fixed-seed stream
  DVectorPool* Work = nullptr;  // pool of work vectors (borrowed, may be null)
  ServiceThreadVector** Bv = nullptr;  // where the worker team is found (borrowed)
  BStringVector Vnames;
};
