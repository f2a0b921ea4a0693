// The script lexer through the parse-state record: text to terminals with their values, the
// classification of names, #INCLUDE, pushed-back text, lexical errors and initialisation.
#include "script/PDEParserData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/RTException.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/PDEData.h"
#include "symbolic/Modifier.h"
#include "support/ScriptEvaluator.h"
#include "support/ScriptRun.h"
#include "support/TempDir.h"
#include "support/ThreadLog.h"
#include "text/symtab.h"

namespace {

// A problem with one scope and a parse-state record over an in-memory script.
class Lexer : public ::testing::Test {
protected:
  void SetUp() override {
    scope = problem.scopes.nest();
    // The tests call readsymbol without a parser, so the value stack is sized here, before
    // anything is stored at position 1.
    data.values.resize(8);
  }
  void TearDown() override { problem.scopes.release(true); }

  void open(const char* text) { ASSERT_TRUE(data.initialize("test.pde", text)); }

  // Every token up to the end of input, "terminal" or "terminal:value" separated by blanks.
  std::string tokens(const char* text) {
    open(text);
    std::string out;
    // Terminal 1 is the end of input; the bound of 100 keeps a lexer that never delivers it from
    // hanging the test. Each token overwrites the one before at position 1, so it is formatted
    // before the next read.
    for (int n = 0; n < 100; ++n) {
      int t = data.readsymbol(1, 0);
      if (t == 1) break;
      const ParseValue& v = data.values[1];
      // Emptied for every token, so a terminal without a value prints as its bare number: x**2
      // gives 2:X, 38 and 3:2.
      char value[64] = "";
      if (t == 3) snprintf(value, sizeof value, ":%d", v.integer);
      if (t == 6) snprintf(value, sizeof value, ":%.15g", v.real);
      if (!out.empty()) out += ' ';
      out += std::to_string(t) + value;
      if (t == 2 || t == 5 || (t >= 40 && t <= 43)) out += std::string(":") + v.text.c_str();
    }
    return out;
  }

  // The message of the parse error the text raises, "" when none.
  std::string error(const char* text) {
    // The tokens are discarded; only the exception matters. The error state must be back at 0
    // after a raise, because the loops over cases open their next text on this same record.
    try {
      tokens(text);
    } catch (const RTException& e) {
      EXPECT_EQ(e.category(), stop_parse);
      EXPECT_EQ(data.token.error_state(), 0);
      return e.message() ? e.message() : "";
    }
    return "";
  }

  // Names are passed in capitals, the form in which the lexer reports them: the text f finds the
  // record F.
  IDRecord* declare(const char* name, int kind, Tree* tree = nullptr) {
    BString key(name);
    auto* record = new IDRecord(key, key.hash());
    scope->insert(record);
    record->kind = kind;
    record->tree = tree;
    return record;
  }

  ThreadLog quiet{nullptr};  // lines read are echoed to the thread's log: keep them out
  PDEData problem;
  SymTable* scope = nullptr;
  // Declared after problem, whose address it takes, and after quiet, so the log is silenced for
  // the record's whole life.
  PDEParserData data{&problem};
};

struct TokenCase {
  const char* text;
  const char* tokens;
};

TEST_F(Lexer, TextBecomesTerminals) {
  const TokenCase cases[] = {
      {"x**2", "2:X 38 3:2"},
      {"x^2", "2:X 30 3:2"},
      {"a/=b a<>b", "2:A 34 2:B 2:A 34 2:B"},
      {"a//b", "2:A 39 2:B"},
      {"*+ * /", "37 14 19"},
      {"<= < >= > =", "35 22 36 24 23"},
      {"$ % & ( ) + , - . : ; @ [ ] | ~", "9 10 11 12 13 15 16 17 18 20 21 26 27 29 31 32"},
      {"? `", "4 4"},
      {"{ a { b } c } d", "2:D"},
      {"{ /* } */ } e", "2:E"},
      {"! a comment\ng", "2:G"},
      {"2147483647 2147483648", "3:2147483647 6:2147483648"},
      {"1..5", "3:1 18 6:0.5"},
      {"1e400 1e-400 2.5e1 .25", "6:1e+299 6:0 6:25 6:0.25"},
      {"0x1F 0X10", "3:31 3:16"},
      {"'a\"b' \"c'd\" 'Mixed Case'", "5:a\"b 5:c'd 5:Mixed Case"},
      {"title End PLOTS", "205 89 166"},
      {"Sin SIN dEl2 pi", "40:SIN 40:SIN 40:DEL2 2:PI"},
      {"name_1 x2", "2:NAME_1 2:X2"},
      {"#(", "8 12"},
      {"#foo", "4"},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(tokens(c.text), c.tokens) << c.text;
}

TEST_F(Lexer, ATwoCharacterOperatorEndsAtItsSecondCharacter) {
  // With two leading blanks, a is in column 3 and the operator in columns 5 and 6: columns count
  // from 1 and the end column is the last character itself, not the one after it.
  open("  a **b");
  data.readsymbol(1, 0);
  EXPECT_EQ(data.readsymbol(1, 0), 38);
  EXPECT_EQ(data.values[1].location.start_column, 5);
  EXPECT_EQ(data.values[1].location.end_column, 6);
}

TEST_F(Lexer, LexicalErrorsAreRaisedAtTheirToken) {
  // The second field holds the message here. An unclosed string or comment is reported where it
  // opens, not where the input runs out.
  const TokenCase cases[] = {
      {"x 'abc\ny'", "Line 1 Col 3: Un-terminated String"},
      {"x { open", "Line 1 Col 3: Un-terminated Comment"},
      {"x 12345678901234567890", "Line 1 Col 3: Integer Overflow (>9 digits)"},
      {"x 1e+", "Line 1 Col 3: Illegal Character"},
      {"x }", "Line 1 Col 3: Illegal Character"},
      {"#INCLUDE 'nowhere.inc'", "Line 1 Col 10: Missing Include File\nnowhere.inc"},
      {"#INCLUDE nothing", "Line 1 Col 10: Unknown Identifier"},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(error(c.text), c.tokens) << c.text;
  EXPECT_EQ(tokens("#INCLUDE ''"), "0");
}

TEST_F(Lexer, NamesAreClassifiedByKeywordBuiltinThenScope) {
  declare("F", FunctionParameterId);
  // The value class of a parameter's tree selects the terminal: Point gives 42 and String 43. The
  // variable U keeps the plain name terminal 2 and is told apart by its record.
  Tree* point = Tree::make(static_cast<int>(treeop::realzero));
  point->valclass = Tree::Point;
  declare("P", ParameterId, point);
  Tree* text = Tree::make(static_cast<int>(treeop::realzero));
  text->valclass = Tree::String;
  declare("S", ParameterId, text);
  IDRecord* u = declare("U", VariableId);
  declare("SIN", ParameterId);  // never found: the built-in comes first
  EXPECT_EQ(tokens("f p s u sin"), "41:F 42:P 43:S 2:U 40:SIN");
  open("u sin");
  data.readsymbol(1, 0);
  EXPECT_EQ(data.values[1].record, u);
  data.readsymbol(1, 0);
  ASSERT_NE(data.values[1].record, nullptr);
  EXPECT_EQ(data.values[1].record->kind, FunctionId);
  EXPECT_EQ(data.values[1].record->index, 79);
}

TEST_F(Lexer, AnUnknownNameGetsAnUndeclaredRecordInNoTable) {
  open("  newname");
  EXPECT_EQ(data.readsymbol(1, 0), 2);
  // The record is complete, with name, hash and a zero tree, yet entered nowhere: reading a name
  // does not declare it.
  IDRecord* record = data.values[1].record;
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record->name.c_str(), "NEWNAME");
  EXPECT_EQ(record->hash, BString("NEWNAME").hash());
  EXPECT_EQ(record->kind, Nullid);
  ASSERT_NE(record->tree, nullptr);
  EXPECT_EQ(record->tree->op, treeop::realzero);
  EXPECT_EQ(problem.scopes.find(record->name, record->hash), nullptr);
  EXPECT_EQ(data.builtins.find(record->name, record->hash), nullptr);
}

TEST_F(Lexer, ANameDeclaredAfterItWasReadIsReclassified) {
  open("g");
  EXPECT_EQ(data.readsymbol(1, 0), 2);
  IDRecord* g = declare("G", FunctionParameterId);
  // A nonzero second argument classifies the item already at the position again instead of reading
  // on; a fresh read would meet the end of input here and return 1.
  EXPECT_EQ(data.readsymbol(1, 1), 41);
  EXPECT_EQ(data.values[1].record, g);
}

TEST_F(Lexer, PreludeTextsAreReadLastPushedFirst) {
  // The pushed texts form a stack above the script. Their trailing blanks end each name within its
  // own text, so the result does not depend on how the lexer joins two texts.
  open("c");
  data.text_prelude("b ");
  data.text_prelude("a ");
  int t[3];
  std::string names;
  for (int& x : t) {
    x = data.readsymbol(1, 0);
    names += data.values[1].text.c_str();
  }
  EXPECT_EQ(names, "ABC");
}

TEST_F(Lexer, KeywordHashesStartAfterTheLastNonKeywordSymbol) {
  open("");
  // The table counts from 1, so with base 43 its 193 entries cover the terminals 44 to 236; END,
  // which is 89, lies in that span.
  EXPECT_EQ(data.keyword_base, 43);
  EXPECT_EQ(BString("ABC").hash(), 451u);
  ASSERT_EQ(data.keyword_hashes.length, 193);
  EXPECT_EQ(data.keyword_hashes[1], BString("ACUMESH").hash());
  EXPECT_EQ(data.keyword_hashes[193], BString("TODEGREES").hash());
}

TEST_F(Lexer, TheRecordHoldsTheProblemsRewritingContext) {
  ASSERT_NE(data.modifier, nullptr);
  EXPECT_EQ(data.modifier->problem, &problem);
  EXPECT_EQ(data.scopes, &problem.scopes);
  EXPECT_EQ(data.component_ops[1], 167u);
  EXPECT_EQ(data.component_ops[3], 169u);
}

TEST_F(Lexer, AScriptThatCannotBeOpenedLeavesNoSource) {
  // With one argument the script is read from a path, with two the second is the text itself. A
  // file that cannot be opened gives false, not an exception.
  EXPECT_FALSE(data.initialize("/nonexistent/folder/script.pde"));
  EXPECT_EQ(data.sources.file_count(), 0);
}

class Includes : public Lexer {
protected:
  void SetUp() override {
    // The override replaces the base version, so the scope and the value stack exist only if it is
    // called here.
    Lexer::SetUp();
    problem.script_folder.assign_text((dir.path() + "/").c_str());
  }
  TempDir dir;
};

TEST_F(Includes, IncludedTokensComeBeforeTheTokenAfterTheName) {
  TempDir::write_file(dir.file("part.inc"), "b\nc\n");
  TempDir::write_file(dir.file("part1.inc"), "s1\n");
  // The token after the name may be a "+" that continues it, so D has to wait until the name is
  // known to be complete and the included B and C have been delivered.
  EXPECT_EQ(tokens("a #INCLUDE 'part.inc' d"), "2:A 2:B 2:C 2:D");
  EXPECT_EQ(tokens("a #include 'pa' + 'rt.inc' d #INCLUDE 'part.inc'"), "2:A 2:B 2:C 2:D 2:B 2:C");
  EXPECT_EQ(tokens("#INCLUDE 'part' + $STAGE + '.inc' e"), "2:S1 2:E");
  EXPECT_EQ(problem.stage_dependent_includes, 0);
}

// $name in an include name takes the definition's constant value, also when the definition
// is not a plain number; a definition of a coordinate is refused at the name.
TEST(IncludeNames, ADollarNameTakesTheDefinitionsConstantValue) {
  TempDir dir;
  TempDir::write_file(dir.file("part2.inc"), "REGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO CLOSE\n");
  const struct {
    const char* definition;
    const char* message;
  } cases[] = {
      {"n = 1  k = n + 1", ""},
      {"k = 2 + x", "category 100: Line 3 Col 31: A Constant value is required"},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    ScriptEvaluator evaluator(s.problem);
    s.problem.evaluator = &evaluator.evaluator;
    s.problem.script_folder.assign_text((dir.path() + "/").c_str());
    s.run(std::string("VARIABLES u\nDEFINITIONS ") + c.definition +
          "\nBOUNDARIES #INCLUDE 'part' + $k + '.inc'\nEND");
    // The evaluator is declared after s and destroyed first, so the problem must let go of it
    // before the scope ends.
    s.problem.evaluator = nullptr;
    EXPECT_EQ(s.message, c.message) << c.definition;
  }
}

TEST_F(Includes, AScriptIsReadFromItsPath) {
  TempDir::write_file(dir.file("main.pde"), "title 'm'\n");
  ASSERT_TRUE(data.initialize(dir.file("main.pde").c_str()));
  EXPECT_EQ(data.sources.file_count(), 1);
  EXPECT_EQ(data.readsymbol(1, 0), 205);
  EXPECT_EQ(data.readsymbol(1, 0), 5);
  EXPECT_EQ(data.readsymbol(1, 0), 1);
}

TEST_F(Includes, AFileThatIncludesItselfIsAParseErrorAtTheName) {
  TempDir::write_file(dir.file("self.inc"), "x\n#INCLUDE 'self.inc'\n");
  std::string message = error("#INCLUDE 'self.inc'");
  EXPECT_EQ(message.rfind("Line 2 Col 10: ", 0), 0u) << message;
  EXPECT_NE(message.find("self.inc"), std::string::npos) << message;
}

}  // namespace
