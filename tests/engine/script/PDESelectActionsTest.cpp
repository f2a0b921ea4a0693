// SELECT, INITIAL SELECT, DEBUG, PRINT and RECONNECT through whole scripts: the settings they
// write, the load lists of staged selectors, the debug list by stage, the mesh passes, the
// exact messages, and two parses on two threads writing the process-wide settings at once.
#include "script/PDESelectActions.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "domain/Domain.h"
#include "expr/Tree.h"
#include "problem/GlobalSettings.h"
#include "problem/PDEData.h"
#include "support/ScriptRun.h"
#include "symbolic/Formulas.h"

namespace {

using Settings = SelectorSettings;

class Select : public ScriptRun {
public:
  explicit Select(const std::string& items) { run(items + " BOUNDARIES END"); }
  const Settings& s() const { return problem.settings; }
};

std::vector<std::string> load_names(const std::vector<Settings::LoadEntry>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(std::string(e.setting.c_str()) + "=" + std::to_string(static_cast<int>(e.value)));
  return out;
}

TEST(PDESelectActions, NumericSelectors) {
  Select a("SELECT NGRID 20 NGRIDX = 2*(3+4) ASPECT = 2.5 CELL_LIMIT = 500 GROWDT = 1.5");
  ASSERT_EQ(a.message, "");
  EXPECT_EQ(a.s().NGRID, 20);
  EXPECT_EQ(a.s().NGRIDX, 14);
  EXPECT_EQ(a.s().ASPECT, 2.5);
  EXPECT_EQ(a.s().CELL_LIMIT, 500);
  EXPECT_EQ(a.s().GROWDT, 1.5);
  // Same setting by both forms; a huge integer gives 0; CELL_LIMIT keeps the smaller.
  Select b("SELECT NGRID = 1e12 CELLLIMIT = 1000 CELL_LIMIT = 100000");
  ASSERT_EQ(b.message, "");
  EXPECT_EQ(b.s().NGRID, 0);
  EXPECT_EQ(b.s().CELL_LIMIT, 1000);
  Select band("SELECT BANDLU = 1");
  EXPECT_EQ(band.s().linear_method, 5);
  EXPECT_EQ(band.s().band_width, 10);
  Select none("SELECT BANDLU = 0");
  EXPECT_EQ(none.s().linear_method, 0);
  Select wide("SELECT BANDLU = 7 FONT = 3 MODES = 4 MERGEDIST = 0.5 FIXDT = 0.01 ENDTIME = 9");
  ASSERT_EQ(wide.message, "");
  EXPECT_EQ(wide.s().band_width, 7);
  EXPECT_EQ(wide.problem.font_family, 2);
  EXPECT_EQ(wide.problem.eigenvalue_problem, 1);
  EXPECT_EQ(wide.s().YMERGEDIST, 0.5);
  EXPECT_EQ(wide.s().fixed_step, 1);
  EXPECT_EQ(wide.problem.initial_time_step, 0.01);
  EXPECT_EQ(wide.problem.end_time, 9);
  EXPECT_EQ(wide.data.time_range_given, 1);
}

// The grid density of the domain build is refused at the SELECT item that set it, whether
// SELECT comes before the domain exists or after it.
TEST(PDESelectActions, GridDensityErrorsNameTheirItem) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"SELECT NGRID = 1e9\nBOUNDARIES REGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO CLOSE END",
       "category 100: Line 1 Col 8: NGRID must be at least 1"},
      {"BOUNDARIES REGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO CLOSE\nSELECT\n  NGRID = -4 END",
       "category 100: Line 3 Col 3: NGRID must be at least 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ScriptRun s;
    ASSERT_EQ(s.run(c.script), "");
    ASSERT_NE(s.problem.domain, nullptr);
    Domain& domain = *s.problem.domain;
    EXPECT_EQ(raised([&] { domain.build_features(s.problem.settings.NGRID, nullptr, 0); }), c.message);
  }
}

TEST(PDESelectActions, StagedSelectorsGoToTheLoadLists) {
  Select a("SELECT NEWTON = 5 DIRECT_LIMIT = 100 NONLINEAR ICCG = OFF\n"
           "INITIAL SELECT NEWTON = 3 NONLINEAR");
  ASSERT_EQ(a.message, "");
  EXPECT_EQ(load_names(a.s().base_loads),
            (std::vector<std::string>{"NEWTON=5", "DIRECTLIMIT=100", "NONLINEAR=1",
                                      "PRECONDITION=3", "NEWTON=3"}));
  EXPECT_EQ(load_names(a.s().select_loads),
            (std::vector<std::string>{"NEWTON=5", "DIRECTLIMIT=100", "NONLINEAR=1",
                                      "PRECONDITION=3"}));
  EXPECT_EQ(load_names(a.s().initial_loads), std::vector<std::string>{"NEWTON=3"});
}

TEST(PDESelectActions, MethodSelectorsWhateverTheirValue) {
  const struct {
    const char* item;
    const char* load;
  } cases[] = {
      {"ICCG", "PRECONDITION=4"},      {"ICCG = OFF", "PRECONDITION=3"},
      {"ILUPRECON = OFF", "PRECONDITION=4"}, {"PRECONDITION = OFF", "PRECONDITION=0"},
      {"BICGSTAB", "ITERATIVE_METHOD=4"}, {"CURVATURE_ERROR", "ERROR_MEASURE=2"},
  };
  for (const auto& c : cases) {
    Select s(std::string("SELECT ") + c.item);
    ASSERT_EQ(s.message, "") << c.item;
    ASSERT_EQ(s.s().select_loads.size(), 1u) << c.item;
    EXPECT_EQ(load_names(s.s().select_loads)[0], c.load) << c.item;
  }
  Select cubic("SELECT CUBIC = OFF");
  EXPECT_EQ(cubic.s().ORDER, 3);
  Select on("SELECT CHECK_SS = OFF CHECK_SS = ON BLACK = ON");
  EXPECT_EQ(on.s().SS_TIMECHECK, 1);
  EXPECT_EQ(on.s().monochrome, 2);
  Select flags("SELECT CHECK_SS = OFF PAINTMATERIALS BOLD NOMINMAX REGRID = OFF DONTSIMPLIFY");
  ASSERT_EQ(flags.message, "");
  EXPECT_EQ(flags.s().SS_TIMECHECK, 0);
  EXPECT_EQ(flags.s().PAINTREGIONS, 0);
  EXPECT_EQ(flags.problem.NOMINMAX, 1);
  EXPECT_EQ(flags.problem.font_style, 2);
  EXPECT_EQ(flags.s().minmax, 0);
  EXPECT_EQ(flags.s().REGRID, 0);
  EXPECT_EQ(flags.s().INITGRIDLIMIT, 0);
  EXPECT_EQ(flags.problem.DONTSIMPLIFY, 1);
  Select quiet("INITIAL SELECT NONLINEAR CUBIC");  // ignored there
  EXPECT_EQ(quiet.message, "");
  EXPECT_TRUE(quiet.s().base_loads.empty());
  EXPECT_EQ(quiet.s().ORDER, 0);
}

TEST(PDESelectActions, ErrorLimitsBecomeDefinitions) {
  for (const char* text : {"SELECT ERRLIM = 1e-3", "SELECT ERRLIM 1e-3"}) {
    Select s(text);
    ASSERT_EQ(s.message, "") << text;
    IDRecord* r = s.record("ERRLIM");
    ASSERT_NE(r, nullptr) << text;
    EXPECT_EQ(r->kind, ParameterId) << text;
    EXPECT_EQ(s.problem.formulas->params.get_definition(r->index, 0, 0)->val, 1e-3) << text;
  }
  Select staged("SELECT ERRLIM = STAGED(1e-2, 1e-3) ORDER = STAGED(2, 3)");
  ASSERT_EQ(staged.message, "");
  EXPECT_EQ(staged.record("ERRLIM")->kind, StagedParameterId);
  EXPECT_EQ(staged.s().first_stage_order, 2);
  EXPECT_EQ(staged.problem.fewest_stage_values, 2);
}

TEST(PDESelectActions, MessagesAtTheirItems) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"INITIAL SELECT NGRID = 5", "Line 1 Col 16: Undefined Selector: NGRID\n"},
      {"SELECT GRIDSIZE = 5", "Line 1 Col 8: Undefined Selector: GRIDSIZE\n"},
      {"SELECT TCENTER = 1",
       "Line 1 Col 8: TCENTER is no longer supported\nYour problem should run stably without it."},
      {"SELECT PRECONDITION", "Line 1 Col 8: Undefined SELECTOR"},
      {"SELECT FASTER = ON", "Line 1 Col 8: Undefined SELECTOR"},
      {"DEFINITIONS q = STAGED(1, 2) SELECT STAGES = 3",
       "Line 1 Col 37: STAGE count conflicts with earlier definition"},
      {"SELECT NGRID = STAGED(1, 2)", "Line 1 Col 8: This Selector cannot be staged"},
      {"SELECT NGRID 'fine'", "Line 1 Col 8: BAD SELECT ITEM"},
      {"VARIABLES u SELECT NGRID = u", "Line 1 Col 28: A Constant value is required"},
      // The elements have polynomial orders 1 (linear) to 3 (cubic).
      {"SELECT ORDER = 4", "Line 1 Col 8: Illegal Polynomial Order"},
      {"SELECT NGRID = 5 ORDER = 0.5", "Line 1 Col 18: Illegal Polynomial Order"},
      {"SELECT ORDER 5", "Line 1 Col 8: Illegal Polynomial Order"},
      {"SELECT ORDER = STAGED(5, 2)", "Line 1 Col 23: Illegal Polynomial Order"},
  };
  for (const auto& c : cases) {
    Select s(c.text);
    EXPECT_EQ(s.message, std::string("category 100: ") + c.message) << c.text;
  }
}

TEST(PDESelectActions, DebugPrintAndReconnect) {
  Select s("SELECT DEBUG(SOLVE[(2,3)], FITTING = 2, EXPORTER, NOSUCH) PRINT(MATRIX15, MESH, JUNK)\n"
           "RECONNECT(SWAP, PURGE)");
  ASSERT_EQ(s.message, "");
  const auto& list = s.s().debug_list;
  ASSERT_EQ(list.size(), 4u);
  EXPECT_STREQ(list[0].name.c_str(), "SOLVE");
  EXPECT_EQ(list[0].stage, 2);
  EXPECT_EQ(list[0].level, 3);
  // The stage pair does not change the setting itself.
  EXPECT_EQ(s.s().debug_levels.count("SOLVE"), 0u);
  EXPECT_EQ(s.s().getdbflag("SOLVE", 2), 3);
  EXPECT_EQ(s.s().getdbflag("SOLVE", 1), 0);
  s.problem.cycle = 2;
  EXPECT_EQ(s.problem.getdbflag("SOLVE"), 3);
  EXPECT_EQ(s.problem.getdbflag("FITTING"), 2);
  EXPECT_EQ(s.s().debug_levels.at("FITTING"), 2);
  EXPECT_EQ(s.s().debug_levels.at("EXPORT"), 1);
  EXPECT_STREQ(list[3].name.c_str(), "NOSUCH");
  EXPECT_EQ(s.s().print_matrix, 16);
  EXPECT_EQ(s.s().print_grid, 1);
  EXPECT_EQ(s.s().adjust_passes, (std::vector<int>{Settings::swap_pass, Settings::purge_pass}));
  EXPECT_EQ(s.s().adjust[Settings::swap_pass], 1);
  EXPECT_EQ(s.s().adjust[Settings::insert_pass], 0);
  EXPECT_EQ(s.s().adjustments_given, 1);
  EXPECT_EQ(s.s().REGRID, 0);
  // ALL before the coordinates are known waits for them: 2D gets insert.
  Select later("SELECT RECONNECT(ALL) VARIABLES u EQUATIONS u: u = 1");
  ASSERT_EQ(later.message, "");
  EXPECT_EQ(later.s().adjust_passes,
            (std::vector<int>{Settings::purge_pass, Settings::swap_pass, Settings::insert_pass}));
}

TEST(PDESelectActions, TwoParsesWriteTheSharedSettingsAtOnce) {
  GlobalSettings& g = global_settings();
  auto parse = [](const char* text, std::string* message) {
    ScriptRun s;
    *message = s.run(text);
  };
  std::string first, second;
  for (int round = 0; round < 20; ++round) {
    std::thread a(parse, "SELECT MINTHREAD = 3 PLOTARCS DEBUG(TIMING) BOUNDARIES END", &first);
    std::thread b(parse, "SELECT EXCLUDERANGE = 0.5 FALLBACK = ON BOUNDARIES END", &second);
    a.join();
    b.join();
    ASSERT_EQ(first, "");
    ASSERT_EQ(second, "");
  }
  EXPECT_EQ(g.MINTHREAD.load(), 3);
  EXPECT_EQ(g.PLOTARCS.load(), 1);
  EXPECT_EQ(g.EXCLUDERANGE.load(), 0.5);
  EXPECT_EQ(g.FALLBACK.load(), 1);
  EXPECT_EQ(g.TIMING.load(), 1);
  g.MINTHREAD = 0;
  g.PLOTARCS = 0;
  g.EXCLUDERANGE = 0;
  g.FALLBACK = 0;
  g.TIMING = 0;
}

}  // namespace
