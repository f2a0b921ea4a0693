// SolverStrategy: the defaults, the limits and names setters, the exact print, and the code
// names shared with the solver.
#include "sparse/SolverStrategy.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "vector/DVectorPool.h"
#include "support/PrintCapture.h"
#include "base/ServiceThreadVector.h"

namespace {

// Pins the values a default-constructed strategy starts with, so a changed default fails here
// before it alters solver runs. Method and Precon start at 7, the code that CodeNames below maps
// to "Undef".
TEST(SolverStrategy, Defaults) {
  SolverStrategy s;
  EXPECT_EQ(s.Method, 7);
  EXPECT_EQ(s.Precon, 7);
  EXPECT_EQ(s.RT, 0);
  EXPECT_EQ(s.Relerr, 1e-6);
  EXPECT_EQ(s.Abserr, 0);
  EXPECT_EQ(s.Rabort, 1e16);
  EXPECT_EQ(s.Itlimit, 1000);
  EXPECT_EQ(s.bandwidth, 0);
  EXPECT_EQ(s.lublocksize, 0);
  EXPECT_EQ(s.direct, 0);
  EXPECT_EQ(s.MKL, 1);
  EXPECT_EQ(s.directlimit, 20000);
  EXPECT_EQ(s.directblimit, 50);
  EXPECT_EQ(s.Work, nullptr);
  EXPECT_EQ(s.random, nullptr);
  EXPECT_EQ(s.Vnames.length(), 0);
  // No cell given: the process-wide one, which holds no team.
  ASSERT_EQ(s.Bv, SolverStrategy::default_cell());
  // Bv points to a cell that itself holds a team pointer, so Bv is non-null even when there is no
  // team.
  EXPECT_EQ(*s.Bv, nullptr);
}

// The default RT is static and read at construction: s keeps 2 after the default returns to 0,
// while a strategy built later gets 0.
TEST(SolverStrategy, DefaultShadowChoice) {
  SolverStrategy::set_default_RT(2);
  SolverStrategy s;
  // Restored before the checks, because the setting outlives this test and would reach later
  // strategies.
  SolverStrategy::set_default_RT(0);
  EXPECT_EQ(s.RT, 2);
  EXPECT_EQ(SolverStrategy().RT, 0);
}

TEST(SolverStrategy, SettersAndExactPrint) {
  DVectorPool pool;
  ServiceThreadVector* team = nullptr;
  // The address of the cell is passed, not the team, so a null team is still a valid argument.
  SolverStrategy s(&pool, &team);
  EXPECT_EQ(s.Work, &pool);
  EXPECT_EQ(s.Bv, &team);
  s.set_limits(250, 1e-8, 1e-12);
  EXPECT_EQ(s.Itlimit, 250);
  EXPECT_EQ(s.Relerr, 1e-8);
  EXPECT_EQ(s.Abserr, 1e-12);
  BStringVector names;
  names.push(BString("u"));
  names.push(BString("temp"));
  s.set_vnames(names);
  EXPECT_EQ(s.Vnames.length(), 2);
  s.Method = 4;
  s.Precon = 1;
  s.RT = 1;
  s.bandwidth = 10;
  s.lublocksize = 3;
  s.direct = 1;
  const std::string text = captured([&](FILE* f) { s.print(f, "Problem"); });
  char head[200], tail[200];
  // Addresses differ from run to run, so the lines holding them are formatted here.
  snprintf(head, sizeof head, "STRATEGY Problem %p\n", static_cast<void*>(&s));
  snprintf(tail, sizeof tail, "Work=%p Bv=%p\n", static_cast<void*>(&pool),
           static_cast<void*>(&team));
  // Rabort, directlimit and MKL were not set above, so their defaults are printed. Method 4 and
  // Precon 1 appear as names, and Vnames are numbered from 1.
  EXPECT_EQ(text, std::string(head) +
                      "Method=BiCGstab Precon=DInv RT=1 Relerr=1e-08 Abserr=1e-12 Rabort=1e+16\n"
                      " Itlimit=250 bandwidth=10 lublocksize=3 direct=1 directlimit=20000 MKL=1\n" +
                      tail + "\n        Vnames(2)\n    1 | u\n    2 | temp\n");
}

TEST(SolverStrategy, CodeNames) {
  const char* methods[] = {"Orthomin", "Lanczos",   "Lanczos2", "Vandenberg", "BiCGstab",
                           "QMRCGstab", "FGMRes",   "Undef"};
  const char* precons[] = {"No", "DInv", "AtA", "BInv", "ILU", "BLU", "BlockInv", "Undef"};
  for (int code = 0; code <= 7; ++code) {
    EXPECT_STREQ(krylov_codes::method_name(code), methods[code]);
    EXPECT_STREQ(krylov_codes::precon_name(code), precons[code]);
    EXPECT_EQ(krylov_codes::symmetric_only(code), code == 0) << code;
  }
  // -1 and 8 lie just outside the range 0 to 7.
  for (int code : {-1, 8, 1000}) {
    EXPECT_STREQ(krylov_codes::method_name(code), "Undef");
    EXPECT_STREQ(krylov_codes::precon_name(code), "Undef");
    EXPECT_FALSE(krylov_codes::symmetric_only(code));
  }
}

}  // namespace
