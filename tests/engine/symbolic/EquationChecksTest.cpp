// The analysis checks of equation records: domain sets and the once-per-equation warning
// about conditionals in a Jacobian, with its continuation question.
#include <gtest/gtest.h>

#include <string>

#include "expr/ThreadWorkspace.h"
#include "support/DialogRecord.h"
#include "support/Raised.h"
#include "support/SymbolicFixture.h"
#include "problem/EquationList.h"
#include "text/BStringVector.h"

using namespace treeop;
using namespace tb;

namespace {

// Checks how an equation record sizes and clears its domain sets, and how it finds, marks and
// reports conditionals that depend on a variable. EquationFixture supplies the problem, the
// variable name u and a list from which a test takes one equation. Trees go to block_conditionals
// inside raised, which returns the error text, or an empty string, and can collect the log.
// Questions get their replies from scripted_answers and are recorded in asked_questions; both
// outlast a case, so the test using them resets them.
const std::string warning_u =
    "WARNING: Equation analysis shows that the Jacobian Matrix for variable u contains a "
    "conditional expression.\nThis can cause instability or slow execution.\n";
const std::string rule37(37, '=');

// Makes the name u known to the current thread for the object's lifetime and then puts the
// previous workspace back. The workspace points at this object's own vars, so a copy would refer
// to the names of the original.
struct VarNames {
  BStringVector vars;
  ThreadWorkspace ws;
  ThreadWorkspace* saved;
  VarNames() {
    vars.push_text("u");
    ws.var_names = &vars;
    saved = ThreadWorkspace::install(&ws);
  }
  ~VarNames() { ThreadWorkspace::install(saved); }
};

struct EquationFixture {
  SymbolicFixture f;
  VarNames names;
  EquationList list{&f.problem};
  // Each call adds another record, so a test calls this once and keeps the reference.
  Equation& equation() { return *list[list.add(FieldEquation)]; }
};

// The search resumes one character further on, so overlapping matches count: "===" holds "=="
// twice.
int count_of(const std::string& text, const std::string& piece) {
  int n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// if(u>0) then(1) else(2)
Tree* if_of_u() { return tri(ifthen, num(1), num(2), bin(gtrop, var("u"), num(0))); }

TEST(Equation, FlagDomainsSizesAndClearsTheFourSets) {
  SymbolicFixture f;
  f.problem.region_count = 3;
  f.problem.face_count = 5;
  f.problem.edge_count = 7;
  Equation e(&f.problem);
  e.definition = mul(f.ref(f.define("k", num(2))), var("u"));
  e.flag_vregions.resize(1, 1);
  // The set starts too short and with a bit on, so the checks below show both the resizing and the
  // clearing.
  e.flag_vregions.set(1);
  e.flag_domains();
  EXPECT_STREQ(e.flag_faces.name, "flag_faces");
  EXPECT_EQ(e.flag_vregions.length, 3);
  EXPECT_EQ(e.flag_sregions.length, 3);
  EXPECT_EQ(e.flag_faces.length, 5);
  EXPECT_EQ(e.flag_edges.length, 7);
  // The loop runs to the length of the largest set. For the shorter ones it also asks about
  // indices past their end, which must read as not set.
  for (int i = 1; i <= 7; ++i) {
    EXPECT_FALSE(e.flag_vregions.test(i));
    EXPECT_FALSE(e.flag_sregions.test(i));
    EXPECT_FALSE(e.flag_faces.test(i));
    EXPECT_FALSE(e.flag_edges.test(i));
  }
}

TEST(Equation, ConditionalWarnsOnceAndStillMarks) {
  EquationFixture x;
  Equation& e = x.equation();
  e.variable = 1;
  Owned first(add(var("u"), if_of_u()));
  Owned second(mul(num(3), if_of_u()));
  std::string log;
  bool found1 = false, found2 = false;
  EXPECT_EQ(raised([&] {
    found1 = Equation::block_conditionals(e, first.t, x.f.m, "the Jacobian Matrix");
    found2 = Equation::block_conditionals(e, second.t, x.f.m, "the Time Jacobian");
  }, &log), "");
  EXPECT_TRUE(found1);
  EXPECT_TRUE(found2);
  EXPECT_EQ(first->right->index, 1);
  EXPECT_EQ(second->right->index, 1);  // marked without a second warning
  // The flag belongs to the equation, not to the tree or the kind of Jacobian, which is why the
  // second call stays silent.
  EXPECT_EQ(e.conditional_warned, 1);
  EXPECT_EQ(count_of(log, "WARNING: Equation analysis"), 2);  // the log line and the copy's heading
  EXPECT_NE(log.find(warning_u), std::string::npos);
  EXPECT_EQ(count_of(log, rule37 + "\n"), 1);
  // Searching for 37 signs would also match inside a longer rule; the absence of 38 in a row fixes
  // the length exactly.
  EXPECT_EQ(count_of(log, std::string(38, '=')), 0);
  std::string cond = infix(first->right);
  EXPECT_NE(log.find(rule37 + "\n" + warning_u + cond + "\n\n"), std::string::npos) << log;
}

TEST(Equation, ConditionWithoutVariableIsNoConditional) {
  EquationFixture x;
  Equation& e = x.equation();
  e.variable = 1;
  // if(x>0) then(u) else(0): the condition holds no variable.
  Owned t(tri(ifthen, var("u"), num(0), bin(gtrop, coord(1), num(0))));
  std::string log;
  EXPECT_EQ(raised([&] { EXPECT_FALSE(Equation::block_conditionals(e, t.t, x.f.m, "J")); }, &log), "");
  EXPECT_EQ(log, "");
  EXPECT_EQ(t->index, 0);
  EXPECT_EQ(e.conditional_warned, 0);
  // A Ustep of a variable is one.
  Owned s(add(un(ustepf, var("u")), coord(1)));
  // A Ustep has no separate condition; a variable in its argument is enough.
  EXPECT_EQ(raised([&] { EXPECT_TRUE(Equation::block_conditionals(e, s.t, x.f.m, "the Jacobian Matrix")); }), "");
}

TEST(Equation, ContinueQuestionOnlyWhenReporting) {
  struct Case {
    uint8_t report;
    int answer;  // 1 yes, 0 no
    size_t questions;
    bool raises;
  };
  // With reporting off no question is asked, even though a "no" is waiting. With it on, one
  // question is asked: "yes" lets the analysis go on, "no" raises an error that contains the
  // question.
  const Case cases[] = {{0, 0, 0, false}, {1, 1, 1, false}, {1, 0, 1, true}};
  for (const Case& c : cases) {
    EquationFixture x;
    x.f.problem.REPORT_DISCONTINUITIES = c.report;
    Equation& e = x.equation();
    e.variable = 1;
    scripted_answers() = {c.answer};
    asked_questions().clear();
    Owned t(if_of_u());
    std::string message = raised([&] { Equation::block_conditionals(e, t.t, x.f.m, "the Jacobian Matrix"); });
    ASSERT_EQ(asked_questions().size(), c.questions);
    if (c.questions) {
      EXPECT_EQ(asked_questions()[0], warning_u + "Continue?");
    }
    if (c.raises) {
      EXPECT_NE(message.find(warning_u + "Continue?"), std::string::npos) << message;
    } else {
      EXPECT_EQ(message, "");
    }
    // The first case leaves its answer unused, so it must be removed before other tests ask
    // anything.
    scripted_answers().clear();
  }
}

TEST(Equation, WarningTextIsNeverAFormat) {
  EquationFixture x;
  // Entry 1 is the u added by VarNames. The workspace holds a pointer to these names, so the
  // change takes effect after installation. Both this name and the phrase passed below must reach
  // the log with their percent signs unchanged.
  x.names.vars[1].assign_text("u%s%n");
  Equation& e = x.equation();
  e.variable = 1;
  Owned t(if_of_u());
  std::string log;
  EXPECT_EQ(raised([&] { Equation::block_conditionals(e, t.t, x.f.m, "a %d Jacobian"); }, &log), "");
  EXPECT_NE(log.find("shows that a %d Jacobian for variable u%s%n contains"), std::string::npos) << log;
}

}  // namespace
