// Built-in and user-defined function calls from script text: the trees of the call forms,
// the argument-count checks and the exact messages at their positions.
#include "script/PDECallActions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "job/Config.h"
#include "problem/FitList.h"
#include "problem/PDEData.h"
#include "support/ScriptRun.h"
#include "support/TreeInfix.h"

namespace {

// The right side of u's equation, with definitions before the equations.
class Call : public ScriptRun {
public:
  explicit Call(const std::string& right, const char* definitions = "") {
    run(std::string("VARIABLES u v w\nDEFINITIONS ") + definitions + "\nEQUATIONS u: u = " +
        right + "\n v: v = 0 w: w = 0 BOUNDARIES END");
  }
  // Equations are numbered from 1, and the first is that of u. A parse that stored no equation
  // gives null, so tests check the message before they use the tree.
  const Tree* tree() const {
    return problem.equations.count ? problem.equations[1]->definition->right : nullptr;
  }
};

// Operators of two operands take longer argument lists by halving: three arguments of MAX split
// into one and two, four into two pairs. For SWAGE and RAMP the fourth argument is a width that
// divides the first, as in U/ 2.
TEST(PDECallActions, TreesOfCallForms) {
  const struct {
    const char* text;
    const char* infix;
  } cases[] = {
      {"SIN(v)", "Sin(V)"},
      {"MAX(u, v)", "Max(U,V)"},
      {"MAX(u, v, w)", "Max(U,Max(V,W))"},
      {"MAX(u, v, w, 2)", "Max(Max(U,V),Max(W, 2))"},
      {"SWAGE(u, v, w, 2)", "Swage(fatan(U/ 2),V,W)"},
      {"RAMP(u, v, w, 2)", "Ramp(framp(U/ 2),V,W)"},
      {"EXPINT(v)", "EI(V)"},
      {"EXPINT(1+1, v)", "Eint(V)"},
      {"BESSJ(0, v)", "BesJ(V)"},
      {"FLOOR(v, 1, 2)", "Floor(V, 1, 2)"},
      {"DIV(v, w)", "DIV(vector(V,W, 0))"},
      {"GAMMAF(v, 2)", "Gamma(V, 2)"},
      // Angles: an argument marked DEGREES is scaled once; unmarked ones are radians.
      {"SIN(30 DEGREES)", "Sin( 30* 0.01745)"},
      {"COS(v)", "Cos(V)"},
      {"SIN(TORADIANS(30))", "Sin( 30* 0.01745)"},
      {"TODEGREES(TODEGREES(v))", "V* 57.2958"},
      {"TORADIANS(v RADIANS)", "V"},
      // Derivatives along one or two coordinates.
      {"DX(v)", "DX(V)"},
      {"DXY(v)", "DXY(V)"},
      {"MAGNITUDE(3)", " 3"},
      {"MAGNITUDE(VECTOR(v, w))", "Length(vector(V,W, 0))"},
  };
  for (const auto& c : cases) {
    Call call(c.text);
    SCOPED_TRACE(c.text);
    // An ASSERT ends the whole test and not just this case, so the trace above is what tells which
    // text failed.
    ASSERT_EQ(call.message, "");
    EXPECT_EQ(infix(call.tree()), c.infix);
  }
}

TEST(PDECallActions, AngleFactorIsExact) {
  Call call("SIN(30 DEGREES)");
  ASSERT_EQ(call.message, "");
  const Tree* product = call.tree()->left;
  ASSERT_EQ(product->op, treeop::mulop);
  // The infix text rounds the factor to 0.01745, so only this line checks the full value of
  // pi/180. The flags show that the product now counts as radians and no longer as degrees.
  EXPECT_EQ(product->right->val, 0.017453292519943295);
  EXPECT_TRUE(product->bitflags & RADIANS);
  EXPECT_FALSE(product->bitflags & DEGREES);
}

TEST(PDECallActions, DerivativeWords) {
  Call call("DXY(v)");
  ASSERT_EQ(call.message, "");
  const Tree* d = call.tree();
  EXPECT_EQ(d->op, treeop::deriv);
  EXPECT_EQ(d->index, treeop::deriv);
  // The coordinates are stored as numbers, x as 1 and y as 2. A derivative in space must leave the
  // problem steady, hence the 0 in time_dependent.
  EXPECT_EQ(d->dc1, 1);
  EXPECT_EQ(d->dc2, 2);
  EXPECT_EQ(call.problem.time_dependent, 0);
}

// The infix text of EXPINT does not show its order, so the fields are read directly. For SWAGE and
// RAMP the index in the extra node tells the two apart, 1 and 0, which the infix text shows as
// fatan and framp.
TEST(PDECallActions, IndexWords) {
  Call expint("EXPINT(1+1, v)");
  ASSERT_EQ(expint.message, "");
  EXPECT_EQ(expint.tree()->op, treeop::expint);
  EXPECT_EQ(expint.tree()->index, 2);  // the constant order, not the folded 1
  Call swage("SWAGE(u, v, w, 2)");
  ASSERT_EQ(swage.message, "");
  EXPECT_EQ(swage.tree()->extra->op, treeop::fuzzop);
  EXPECT_EQ(swage.tree()->extra->index, 1);
  Call ramp("RAMP(u, v, w, 2)");
  EXPECT_EQ(ramp.tree()->extra->index, 0);
}

TEST(PDECallActions, Messages) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"MAX(v)", "Wrong Number of Arguments"},
      {"FLOOR(v, 1, 2, 3)", "Wrong Number of Arguments"},
      {"f(v, w)", "Wrong number of arguments"},
  };
  for (const auto& c : cases) {
    // The one-argument f is defined for every case, but only f(v, w) calls it. The search respects
    // case, so it also tells the wording for user functions ("number of arguments") from that for
    // built-in ones ("Number of Arguments").
    Call call(c.text, "f(a) = a");
    SCOPED_TRACE(c.text);
    EXPECT_NE(call.message.find(c.message), std::string::npos) << call.message;
  }
}

// Five calls give four items, and the tree refers to them by number, as in Vintegral#1. Sharing
// depends on the selector too: the last call integrates v again, but over region 2, so it gets an
// item of its own.
TEST(PDECallActions, IntegralsBecomeFitItems) {
  Call c("INTEGRAL(v, 'left') + INTEGRAL(v, 'left') + SINTEGRAL(v) + BINTEGRAL(w) + INTEGRAL(v, 1+1)");
  ASSERT_EQ(c.message, "");
  const FitList& fits = *c.problem.fits;
  ASSERT_EQ(fits.count(), 4);
  // The two equal calls share one item; the region number is the constant value.
  EXPECT_EQ(infix(c.tree()), "(((Vintegral#1+Vintegral#1)+Bintegral#2)+Bintegral#3)+Vintegral#4");
  EXPECT_STREQ(fits.item(1)->selectors[0].c_str(), "left");
  EXPECT_EQ(fits.item(1)->op, treeop::volint);
  EXPECT_EQ(fits.item(2)->op, treeop::bdryint);  // a surface integral of a 2D problem
  // The region is given as 1+1, so the number is the folded value 2. Kind R marks a region chosen
  // by number, where item 1 carries a name in its selectors.
  EXPECT_EQ(fits.item(4)->number, 2);
  EXPECT_EQ(fits.item(4)->kind, 'R');
  // Only volume and surface integrands take the integration weight (1 in Cartesian axes).
  EXPECT_EQ(infix(fits.item(1)->tree), "V");
  EXPECT_EQ(infix(fits.item(3)->tree), "W");
}

// Around the axis a volume element carries the factor 2*pi*r, so the integrand U is stored as
// 6.28319*(U*R). The BINTEGRAL in the same equation keeps its bare U.
TEST(PDECallActions, IntegrandsOfRevolvedSystemsTakeTheWeight) {
  ScriptRun s;
  ASSERT_EQ(s.run("COORDINATES XCYLINDER('z', 'r') VARIABLES u\n"
                  "EQUATIONS u: u = INTEGRAL(u) + BINTEGRAL(u) BOUNDARIES END"),
            "");
  EXPECT_EQ(infix(s.problem.fits->item(1)->tree), " 6.28319*(U*R)");
  EXPECT_EQ(infix(s.problem.fits->item(2)->tree), "U");
}

// Eight calls give six items: the two GLOBALMAX calls share item 3, and SPACE_ERROR makes none but
// sets flags on the problem and on variable 2, which is v.
TEST(PDECallActions, FitSaveExtremaJacobianAndErrors) {
  Call c("FIT(v) + SAVE(v, 2) + GLOBALMAX(v) + GLOBALMAX(v) + JACOBIAN(v, w) + SPACE_ERROR(v) + "
         "INTEGRAL(EDGE_DISTANCE(), 'rim')");
  ASSERT_EQ(c.message, "");
  const FitList& fits = *c.problem.fits;
  EXPECT_EQ(fits.item(1)->op, treeop::fitfun);
  EXPECT_EQ(fits.item(2)->op, treeop::SAVE);
  EXPECT_EQ(fits.item(2)->number, 2);
  EXPECT_EQ(fits.item(3)->op, treeop::globalmax);
  EXPECT_EQ(fits.item(4)->op, treeop::jelem);
  EXPECT_EQ(fits.item(4)->second_variable, 3);
  EXPECT_EQ(c.problem.jacobian_items, std::vector<int>{4});
  EXPECT_EQ(c.problem.space_error_requested, 1);
  EXPECT_EQ(c.problem.variables[2].error_requested, 1);
  // The edge distance inside takes the integral's name.
  ASSERT_EQ(fits.item(5)->op, treeop::Edgedistop);
  // The inner call is handled first, so the edge distance is item 5 and the integral around it
  // item 6. EDGE_DISTANCE() has no argument, and its one selector comes from the outer call.
  ASSERT_EQ(fits.item(5)->selectors.size(), 1u);
  EXPECT_STREQ(fits.item(5)->selectors[0].c_str(), "rim");
  EXPECT_EQ(fits.count(), 6);
}

// The column tells when a form is refused: a wrong argument at that argument, as column 30 in
// INTEGRAL(v, w), a wrong list at the closing parenthesis, as column 39 in the AINTEGRAL case, and
// a function not allowed at all at its name.
TEST(PDECallActions, IntegralFormMessages) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"AINTEGRAL(v, 'a', 'b')", "Line 3 Col 39: Wrong Number of Arguments"},
      {"INTEGRAL(v, w)", "Line 3 Col 30: A Constant value is required"},
      {"SPACE_ERROR(2)", "Line 3 Col 30: Variable Name required"},
      {"JACOBIAN(v, 2)", "Line 3 Col 30: The name of a VARIABLE is required"},
      {"INTEGRAL(v, 1, 'a')", "Line 3 Col 36: Illegal Integral form:\n Region or Surface Name Required."},
      {"INTEGRAL(v, 'a', 2)", "Line 3 Col 36: Illegal Integral form: Name Required"},
      {"SINTEGRAL(v, 'a', 'b', 'c')", "Line 3 Col 28: Allowed in 3D Only"},
      {"NORMAL(v, 'a')", "Line 3 Col 28: String Parameter is Illegal"},
      {"ATAN2(v, 'a')", "Line 3 Col 30: ILLEGAL FUNCTION IN FCALL2s !"},
      {"SIN('a')", "Line 3 Col 22: Illegal Function Call"},
      {"ZBOUNDARY(1)", "Line 3 Col 18: Allowed in 3D only"},
      // FIT-list operators in forms without a meaning.
      {"XBOUNDARY(v)", "Line 3 Col 18: Illegal Function Call"},
      {"EDGE_DISTANCE(v)", "Line 3 Col 18: Illegal Function Call"},
  };
  for (const auto& c : cases) {
    Call call(c.text);
    EXPECT_EQ(call.message, std::string("category 100: ") + c.message) << c.text;
  }
}

TEST(PDECallActions, TheAtan2NoticeIsMarkedOnceInThePreferences) {
  // This must be a writable array, because mkdtemp replaces the six X characters in place. The
  // preferences file is created under HOME, so pointing HOME at this folder keeps the user's own
  // file untouched.
  char folder[] = "/tmp/varnoke-atan2-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const char* old_home = getenv("HOME");
  // The text is copied before setenv, which may invalidate the pointer from getenv. Afterwards
  // old_home serves only to tell whether HOME was set at all.
  std::string saved = old_home ? old_home : "";
  setenv("HOME", folder, 1);
  // The mark is shared by the whole process and may be left from an earlier test, so it starts at
  // 0 here and is put back to 0 at the end. The second pass runs with the mark already at 1.
  config().ATAN2.value = 0;
  for (int run = 0; run < 2; ++run) {
    ScriptRun s;
    s.problem.quiet = false;
    // The notice does not stop the parse.
    EXPECT_EQ(s.run("VARIABLES u EQUATIONS u: u = ATAN2(1, u) BOUNDARIES END"), "");
    EXPECT_EQ(config().ATAN2.value.load(), 1);
  }
  std::string path = std::string(folder) + "/Varnoke8user/varnoke8.ini";
  FILE* in = fopen(path.c_str(), "r");
  ASSERT_NE(in, nullptr);
  char line[64] = {};
  ASSERT_NE(fgets(line, sizeof line, in), nullptr);
  fclose(in);
  EXPECT_STREQ(line, "[ATAN2]\n");
  // The order matters, as rmdir removes only empty folders: the file goes first, then its folder,
  // then the temporary one.
  remove(path.c_str());
  rmdir((std::string(folder) + "/Varnoke8user").c_str());
  rmdir(folder);
  if (old_home) setenv("HOME", saved.c_str(), 1);
  else unsetenv("HOME");
  config().ATAN2.value = 0;
}

TEST(PDECallActions, ArgumentClassMessagesAtTheName) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"CEXP(v)", "Line 3 Col 18: Complex argument required"},
      {"CONJ(2)", "Line 3 Col 18: Complex argument required"},
  };
  for (const auto& c : cases) {
    Call call(c.text);
    EXPECT_EQ(call.message, std::string("category 100: ") + c.message) << c.text;
  }
  // The counterpart of the refused cases: COMPLEX(v, w) makes a complex argument out of two scalar
  // variables, and CARG accepts it without a message.
  Call complex("CARG(COMPLEX(v, w))");
  EXPECT_EQ(complex.message, "");
}

}  // namespace
