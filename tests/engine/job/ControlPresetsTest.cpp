// The control presets: every listed control gets its default whatever the record held before,
// the order comes from the preferences, the program-wide front compression is switched on,
// and no transfer, DEBUG switch, process-wide diagnostic or solver strategy choice of an
// earlier parse remains.
#include "job/Control.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>

#include "job/Config.h"
#include "problem/GlobalSettings.h"
#include "problem/PDEData.h"
#include "problem/SelectorSettings.h"
#include "problem/Transfer.h"
#include "sparse/SolverStrategy.h"

namespace {

// One row of the table: the two function pointers let a single loop write and read controls of
// different types, with double as the common type for comparison.
struct Expected {
  const char* name;
  double value;
  double (*read)(const PDEData&);
  // The macros below write 77; a new row whose default is 77 would pass even if the preset left
  // that control alone.
  void (*scribble)(PDEData&);  // gives the control a value no preset has
};

// Covers a control kept in p.settings. The lambdas capture nothing, so they convert to plain
// function pointers, and #field supplies the name shown on failure. The casts go through the
// field's own type, so an int, a flag and a double can share the table.
#define CONTROL(field, value)                                                                         \
  Expected {                                                                                          \
    #field, value, [](const PDEData& p) { return static_cast<double>(p.settings.field); },           \
        [](PDEData& p) { p.settings.field = static_cast<decltype(p.settings.field)>(77); }           \
  }
// The same row for a value held directly in PDEData, outside its settings.
#define RECORD(field, value)                                                                          \
  Expected {                                                                                          \
    #field, value, [](const PDEData& p) { return static_cast<double>(p.field); },                    \
        [](PDEData& p) { p.field = static_cast<decltype(p.field)>(77); }                             \
  }

// Defaults are written as doubles and must survive the field's type: -1 needs a signed field, and
// 0.2 kept in a float would read back as about 0.200000003 and fail. ORDER is left out because its
// default follows the preferences.
const Expected expected[] = {
    CONTROL(STAGES, 0),          CONTROL(MODES, 0),            CONTROL(INITGRIDLIMIT, 5),
    CONTROL(GRIDLIMIT, 10),      CONTROL(NGRID, 0),            CONTROL(ENORM, 3),
    CONTROL(HISTORY_LIMIT, 100000), CONTROL(CELL_LIMIT, 40000000), CONTROL(RELAX2, 3),
    CONTROL(RELAX3, 6),          CONTROL(LINUPDATE, 5),        CONTROL(NEWTON, 40),
    CONTROL(EIGITERATE, 20),     CONTROL(TORDER, 2),           CONTROL(SCALING, 11),
    CONTROL(TPOWER, 4),          CONTROL(DEADTIME, 30000),     CONTROL(CONTOURGRID, 101),
    CONTROL(SURFACEGRID, 101),   CONTROL(VECTORGRID, 71),      CONTROL(ELEVATIONGRID, 401),
    CONTROL(CDFGRID, 101),       CONTROL(STATUS_WINDOW, -1),   CONTROL(RECONNECT_PASSES, 3),
    CONTROL(ACTIVEDT, 0.2),      CONTROL(ARCBREAK, 0.6),       CONTROL(DTCUTLIMIT, 1e-9),
    CONTROL(GROWDT, 1.02),       CONTROL(CUTDT, 0.98),         CONTROL(RESTART_DTCUT, 0.01),
    CONTROL(BEND_FRACTION, 0.25), CONTROL(SMOOTHDIST, -1),     CONTROL(SIDEFACTOR, 1.25),
    CONTROL(ZCURVATURE, 1.0),    CONTROL(ERROR_THRESHOLD, 0.3), CONTROL(BULGEMIN, 1e-6),
    CONTROL(SPLITBULGE, 0.05),   CONTROL(BULGESCALE, 0.1),     CONTROL(SPCUTOFF, 1e-15),
    CONTROL(OVERSHOOT, -1),      CONTROL(MERGERR, -1),         CONTROL(DEGRADECG, -1),
    CONTROL(CELLSCALE, 1.0),     CONTROL(CHANGECLAMP, 10),     CONTROL(NRMINSTEP, 0.019),
    CONTROL(CONTROL2, std::sqrt(2.0)), CONTROL(SPLITTRIGGER, 1), CONTROL(TGROWTH, std::pow(10.0, 0.05)),
    CONTROL(OVERSPLIT, 0.2),     CONTROL(AUTOSTAGE, 1),        CONTROL(CURVEGRID, 1),
    CONTROL(PREPLOT, 1),         CONTROL(DOPLOTTHREADS, 1),    CONTROL(SURFTAGS, 1),
    CONTROL(VTK_VECTORS, 1),     CONTROL(CURVEALL, 0),         CONTROL(FULLBMATRIX, 0),
    CONTROL(CELLMERGE, 1),       CONTROL(fixed_step, 0),       CONTROL(REGRID, 1),
    RECORD(DIGITS, 8),           RECORD(CONTOURS, 32),         RECORD(LOGLIMIT, 15),
    RECORD(palette, 1),          RECORD(GROW2D, 0),            RECORD(ERRLIM, 0.002),
    RECORD(errlim_default, 0.002), RECORD(CHANGELIM, -1),      RECORD(EXCLUDERANGE, 0.5),
    RECORD(AUTOTRANSFER, 1),     RECORD(DODIVDIV, 0),          RECORD(working_regrid, 1),
};

// Works in three steps: dirty the state, call the preset once, then check the same state.
TEST(ControlPresets, EveryControlGetsItsDefault) {
  PDEData pde;
  for (const Expected& e : expected) e.scribble(pde);
  // Both debug containers get an entry first, so finding them empty later proves that they were
  // cleared.
  pde.settings.debug_list.push_back({BString("INIT"), 0, 3});
  pde.settings.debug_levels["HISTORY"] = 2;
  // Declared after pde, so it is destroyed first; the preset has to null both pointers to it.
  Transfer transfer;
  pde.transfer_mesh = &transfer;
  pde.transfer_values = &transfer;
  global_settings().FRONTCOMPRESS = 0;
  GlobalSettings& g = global_settings();
  // Pointers, since atomics cannot be copied; the same array serves to raise the flags here and to
  // check them after the preset.
  std::atomic<uint8_t>* diagnostics[] = {&g.TIMING, &g.PARSER, &g.PARSERDATA, &g.thread_report,
                                         &g.thread_report_detail};
  for (std::atomic<uint8_t>* flag : diagnostics) *flag = 1;
  pde.own_strategy.reset(new SolverStrategy());
  // Remembers the address to tell a record reset in place from a replaced one. The values set next
  // differ from the defaults checked below: 2 against 7, 1 against 0, 1e-3 against 1e-6.
  SolverStrategy* kept = pde.own_strategy.get();
  kept->Method = 2;
  kept->direct = 1;
  kept->Relerr = 1e-3;
  config().default_order = 2;
  Control::preset(&pde);
  // EXPECT_DOUBLE_EQ allows a few units in the last place, which suits computed defaults such as
  // sqrt(2).
  for (const Expected& e : expected) EXPECT_DOUBLE_EQ(e.read(pde), e.value) << e.name;
  EXPECT_EQ(pde.settings.ORDER, 2);
  EXPECT_EQ(pde.working_order, 2);
  EXPECT_EQ(pde.feature_plot, 255);
  EXPECT_EQ(global_settings().FRONTCOMPRESS.load(), 1);
  EXPECT_TRUE(pde.settings.debug_list.empty());
  EXPECT_TRUE(pde.settings.debug_levels.empty());
  EXPECT_EQ(pde.transfer_mesh, nullptr);
  EXPECT_EQ(pde.transfer_values, nullptr);
  for (std::atomic<uint8_t>* flag : diagnostics) EXPECT_EQ(flag->load(), 0);
  // ASSERT rather than EXPECT: had the record been replaced, kept would dangle and the reads below
  // would be invalid.
  ASSERT_EQ(pde.own_strategy.get(), kept) << "the same record, so a matrix pointing at it stays valid";
  EXPECT_EQ(kept->Method, 7);
  EXPECT_EQ(kept->direct, 0);
  EXPECT_DOUBLE_EQ(kept->Relerr, 1e-6);
  EXPECT_EQ(kept->Bv, &pde.service_team);
  // The preference outlives this test, so the 2 set above would otherwise carry into later tests
  // of the same process.
  config().default_order = 3;
}

}  // namespace
