// Regions, layers, surfaces and materials through whole scripts: the region records and the
// layered tables, INACTIVE and EXPLICIT variables, USE MATERIAL, the definition check at the
// end of a region, and the exact messages of broken region statements.
#include "script/PDERegionActions.h"

#include <gtest/gtest.h>

#include <string>

#include "domain/DomainRecords.h"
#include "expr/Tree.h"
#include "problem/PDEData.h"
#include "support/ScriptRun.h"
#include "support/TreeInfix.h"
#include "symbolic/Formulas.h"

namespace {

// The leading space lets this path follow a region head directly, and the trailing newline puts
// the next region at column 1 of a new line. The expected line and column numbers depend on both.
// Closing the path gives four edges.
constexpr const char square[] = " START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n";

std::string script(const std::string& boundaries, const std::string& head = "VARIABLES u\n") {
  return head + "BOUNDARIES\n" + boundaries + "\nEND";
}

TEST(PDERegionActions, RegionHeadsTagsAndNames) {
  ScriptRun s;
  ASSERT_EQ(s.run(script(std::string("REGION 1 'core'") + square + "FEATURE 'line' START(0.5,0) LINE TO (0.5,1)\n" +
                         "EXCLUDE 3" + square)),
            "");
  const Domain& d = *s.problem.domain;
  // FEATURE and EXCLUDE sections take region numbers in the same sequence as REGION, in the order
  // they are read. The tables are indexed from 1.
  ASSERT_EQ(d.regions->count, 3);
  EXPECT_EQ((*d.regions)[1].tag, 1);
  EXPECT_STREQ((*d.regions)[1].name.c_str(), "core");
  EXPECT_STREQ(d.regionnames[1].c_str(), "core");
  EXPECT_EQ((*d.regions)[2].kind, featurereg);
  EXPECT_EQ((*d.regions)[3].kind, excludereg);
  EXPECT_EQ((*d.regions)[3].tag, 3);
  ASSERT_EQ(d.excluded.length, 1);
  EXPECT_EQ(d.excluded[1], 3);
  EXPECT_EQ(s.problem.region_count, 3);
  // Feature edges carry the feature flag and the region's name.
  const Edge& feature = (*d.edges)[5];
  // The square of region 1 takes edges 1 to 4, so the feature's single segment is edge 5.
  EXPECT_TRUE(feature.flags & edge_feature);
  EXPECT_STREQ(feature.names[1].c_str(), "line");
}

TEST(PDERegionActions, InactiveVariablesExpandComplexAndVectorVariables) {
  ScriptRun s;
  ASSERT_EQ(s.run(script(std::string("REGION 1") + square + "REGION 2 INACTIVE(c, w)" + square,
                         "VARIABLES u c = COMPLEX(cr, ci) w = VECTOR(wx, wy)\n")),
            "");
  const Domain& d = *s.problem.domain;
  const BVector& active = (*d.regions)[2].varactive;
  // The complex and the vector variable count through their components: u is 1, cr and ci are 2
  // and 3, wx and wy are 4 and 5. INACTIVE(c, w) therefore clears entries 2 to 5 and leaves u at
  // 1.
  ASSERT_EQ(active.length, 5);
  const int expected[] = {1, 0, 0, 0, 0};
  for (int v = 1; v <= 5; ++v) EXPECT_EQ(active[v], expected[v - 1]) << v;
  // The switch belongs to region 2 alone, so region 1 keeps the same variable active.
  EXPECT_EQ((*d.regions)[1].varactive[2], 1);
  EXPECT_EQ(s.data.spec().reginactive[2], (std::vector<int32_t>{2, 3, 4, 5}));
  EXPECT_EQ(s.problem.has_inactive, 1);
}

TEST(PDERegionActions, ExplicitVariablesOfARegionAndGlobals) {
  ScriptRun s;
  // Written out in full because EQUATIONS must stand between the variables and BOUNDARIES. The
  // global variable takes its EXPLICIT clause in its equation, the ordinary one in the region.
  ASSERT_EQ(s.run("VARIABLES u v\nGLOBAL VARIABLES g\nEQUATIONS u: div(grad(u)) = 0 v: div(grad(v)) = 0\n"
                  "g: g = 1 EXPLICIT(g) = 2*u\nBOUNDARIES REGION 1 EXPLICIT(v) = u + 1" +
                  std::string(square) + "END"),
            "");
  const Region& r = (*s.problem.domain->regions)[1];
  // An entry of varactive is 1 for an active variable, 0 for an inactive one and 2 for an explicit
  // one. The index 2 is the number of v, which also selects its tree in explicit_trees.
  EXPECT_EQ(r.varactive[2], 2);
  ASSERT_GE(r.explicit_trees.length, 2);
  EXPECT_EQ(infix(r.explicit_trees[2]), "U+ 1");
  ASSERT_GE(s.problem.gexpliciteq.length, 1);
  EXPECT_EQ(infix(s.problem.gexpliciteq[1]), " 2*U");
  // Global variables are numbered on their own, so g is 1 here although u and v are declared
  // before it.
  EXPECT_EQ(s.problem.gvaractive[1], 2);
}

TEST(PDERegionActions, MaterialsAreTakenIgnoringCase) {
  ScriptRun s;
  ASSERT_EQ(s.run(script(std::string("REGION 1 USE MATERIAL 'STEEL'") + square + "REGION 2 USE MATERIAL 'Steel'" +
                             square,
                         "VARIABLES u\nDEFINITIONS k\nMATERIALS 'steel': k = 5 'DEFAULT': k = 2\n")),
            "");
  Parameter& params = s.problem.formulas->params;
  const int k = s.record("K")->index;
  // The arguments after the name's index are region and layer, with 0 for none. Regions 1 and 2
  // both find 'steel' whatever the case of their USE, while the DEFAULT material supplies the
  // definition for region 0.
  EXPECT_EQ(infix(params.get_definition(k, 1, 0)), " 5");
  EXPECT_EQ(infix(params.get_definition(k, 2, 0)), " 5");
  EXPECT_EQ(infix(params.get_definition(k, 0, 0)), " 2");
  // Two headers that differ in case are two materials.
  ScriptRun two;
  ASSERT_EQ(two.run(script(std::string("REGION 1 USE MATERIAL 'a'") + square,
                           "VARIABLES u\nDEFINITIONS k\nMATERIALS 'A': k = 5 'a': k = 6\n")),
            "");
  EXPECT_EQ(two.data.material_names.size(), 2u);
  // USE MATERIAL 'a' yields 5 from 'A', not 6 from the exact match 'a': the first header that
  // matches without regard to case wins.
  EXPECT_EQ(infix(two.problem.formulas->params.get_definition(two.record("K")->index, 1, 0)), " 5");
}

TEST(PDERegionActions, DeclaredParametersMustBeDefinedInEveryRegion) {
  const std::string head = "VARIABLES u\nDEFINITIONS k\n";
  ScriptRun missing;
  missing.run(script(std::string("REGION 1 k = 1") + square + "REGION 2" + square, head));
  EXPECT_EQ(missing.message,
            "category 100: Line 5 Col 1: K is undefined in region 2\nProvide a definition in that "
            "region,or declare a default value in Definitions");
  // Feature and exclude regions are not checked.
  ScriptRun feature;
  EXPECT_EQ(feature.run(script(std::string("REGION 1 k = 1") + square + "FEATURE START(0.5,0) LINE TO (0.5,1)\n" +
                               "EXCLUDE" + square,
                               head)),
            "");
}

TEST(PDERegionActions, LayersOfALayeredProblem) {
  const std::string head = "COORDINATES CARTESIAN3\nVARIABLES u\nDEFINITIONS k\nEXTRUSION z = 0, 1, 2 ";
  auto run3 = [&](ScriptRun& s, const std::string& b) {
    return s.run(script(b, head));
  };
  // A LIMITED region exists only in the layer it names: only there is k needed.
  ScriptRun limited;
  ASSERT_EQ(run3(limited, std::string("LIMITED REGION 1 LAYER 2 k = 1") + square), "");
  const DomainSpec& spec = limited.data.spec();
  // The map is indexed by layer number with entry 0 unused, so the single 1 marks layer 2. No
  // surface was named, which leaves the sheet map at zero.
  EXPECT_EQ(spec.layermap[1], (std::vector<uint8_t>{0, 0, 1, 0}));
  EXPECT_EQ(spec.sheetmap[1], (std::vector<uint8_t>{0, 0, 0, 0}));
  // A plain region needs it in both layers, unless one is VOID.
  ScriptRun plain;
  run3(plain, std::string("REGION 1 LAYER 2 k = 1") + square);
  EXPECT_EQ(plain.message,
            "category 100: Line 5 Col 1: K is undefined in Layer 1   Region 1\nProvide a definition in "
            "that region/layer,or declare a default value in Definitions");
  ScriptRun voided;
  ASSERT_EQ(run3(voided, std::string("REGION 1 LAYER 1 VOID LAYER 2 k = 1") + square), "");
  EXPECT_EQ(voided.data.spec().layervoid[1], (std::vector<int32_t>{1}));
  // SURFACE 3 of three surfaces is valid; LAYER 3 is not.
  ScriptRun surface;
  // Three extrusion surfaces enclose two layers, hence the different limits. Here k stands before
  // any LAYER or SURFACE, so it serves both layers.
  EXPECT_EQ(run3(surface, std::string("REGION 1 k = 1 SURFACE 3 VALUE(u) = 1") + square), "");
  ScriptRun layer;
  run3(layer, std::string("REGION 1 k = 1 LAYER 3") + square);
  EXPECT_EQ(layer.message, "category 100: Line 5 Col 22: Bad Layer Number");
}

TEST(PDERegionActions, BareNameInALayerBlockIsSwitchedOn) {
  ScriptRun s;
  ASSERT_EQ(s.run(script(std::string("REGION 1 LAYER 2 heat, k = 3") + square,
                         "COORDINATES CARTESIAN3\nVARIABLES u\nDEFINITIONS heat = 0 k = 1\nEXTRUSION z = 0, 1, 2 ")),
            "");
  const Parameter& params = s.problem.formulas->params;
  const IDRecord* heat = s.record("HEAT");
  ASSERT_NE(heat, nullptr);
  // Region 1, layer 2 holds the value 1 that the bare name stands for; the global definition stays
  // 0.
  const Tree* on = params.get_definition(heat->index, 1, 2);
  ASSERT_NE(on, nullptr);
  EXPECT_EQ(infix(on), " 1");
  EXPECT_EQ(infix(params.get_definition(heat->index, 0, 0)), " 0");
  EXPECT_EQ(infix(params.get_definition(s.record("K")->index, 1, 2)), " 3");
  // In a plain region block the bare name is the region's definition; a name the script
  // never defined is refused there.
  ScriptRun plain;
  ASSERT_EQ(plain.run(script(std::string("REGION 1 heat") + square,
                             "VARIABLES u\nDEFINITIONS heat = 0\n")),
            "");
  EXPECT_EQ(infix(plain.problem.formulas->params.get_definition(plain.record("HEAT")->index, 1, 0)),
            " 1");
  ScriptRun unknown;
  unknown.run(script(std::string("REGION 1 cold") + square));
  // Searching backwards from position 0 can only match at the start, so this checks the prefix and
  // leaves the rest of the wording open.
  EXPECT_EQ(unknown.message.rfind("category 100: Line 3 Col 10: ", 0), 0u) << unknown.message;
}

TEST(PDERegionActions, ReconnectPassesPerLayerOfARegion) {
  ScriptRun s;
  ASSERT_EQ(s.run(script(std::string("REGION 1 LAYER 2 RECONNECT(OFF, PURGE)") + square +
                             "REGION 2 RECONNECT(INSERT)" + square,
                         "COORDINATES CARTESIAN3\nSELECT RECONNECT(SWAP)\nVARIABLES u\nEXTRUSION z = 0, 1, 2 ")),
            "");
  const DomainSpec& t = s.data.spec();
  // Region 1 keeps the global SWAP in layer 1; its layer 2 has only PURGE.
  EXPECT_EQ(t.layerregswap[1][1], 1);
  // These tables are indexed by layer, then region. OFF drops the inherited SWAP for this layer
  // before PURGE is added.
  EXPECT_EQ(t.layerregswap[2][1], 0);
  EXPECT_EQ(t.layerregpurge[1][1], 0);
  EXPECT_EQ(t.layerregpurge[2][1], 1);
  // Region 2's own record gains INSERT, its layers start from the global passes.
  const auto& own = s.problem.settings.region_adjust.at(2);
  EXPECT_EQ(own[SelectorSettings::insert_pass], 1);
  EXPECT_EQ(own[SelectorSettings::swap_pass], 1);
  EXPECT_EQ(t.layerregswap[1][2], 1);
  // INSERT was given for the region as a whole, so it shows in the region's own record above but
  // not in its layers.
  EXPECT_EQ(t.layerreginsert[1][2], 0);
  EXPECT_EQ(t.layerregpurge[2][2], 1);  // global PURGE came from region 1's block
  // The global list gathers passes named inside regions too, in the order SWAP, PURGE, INSERT in
  // which the script names them. The OFF in region 1 does not remove SWAP from it.
  EXPECT_EQ(s.problem.settings.adjust_passes,
            (std::vector<int>{SelectorSettings::swap_pass, SelectorSettings::purge_pass,
                              SelectorSettings::insert_pass}));
}

TEST(PDERegionActions, BrokenRegionStatementsGiveTheirMessage) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"REGION 'a' START(0,0) LINE TO (1,0) TO CLOSE REGION 'A'",
       "Line 5 Col 53: Duplicated Domain component Name: A\nComponent names must be unique."},
      {"REGION 1 LAYER 1", "Line 5 Col 16: Bad Layer Number"},
      {"REGION 1 SURFACE 2", "Line 5 Col 18: Bad Layer Number"},
      {"REGION 1 LAYER 'top'", "Line 5 Col 16: Unknown Layer Name"},
      {"REGION 1 SURFACE 'top'", "Line 5 Col 18: Unknown Surface Name"},
      {"REGION 1 EXPLICIT(k) = 1", "Line 5 Col 19: Illegal EXPLICIT variable"},
      {"REGION 1 USE MATERIAL 'wood'", "Line 5 Col 23: Undefined Material Name"},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    // This head has no EXTRUSION, which is why even LAYER 1 is refused. Columns point at the
    // offending item: "REGION 1 LAYER " is 15 characters long, so the number is at column 16.
    s.run(script(c.text, "VARIABLES u\nDEFINITIONS k = 1\nMATERIALS 'steel': k = 2\n"));
    EXPECT_EQ(s.message, std::string("category 100: ") + c.message) << c.text;
  }
}

}  // namespace
