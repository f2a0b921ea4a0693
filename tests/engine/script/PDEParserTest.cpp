// The script parser over its generated tables, fed by a token-stream stub: acceptance and the
// end rule, the syntax-error report, the dispatcher's bookkeeping, re-reading after default
// reductions, deep nesting and terminal codes outside the grammar.
#include "script/PDEParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"
#include "support/ThreadLog.h"
#include "text/TextFile.h"

namespace {

// Terminal numbers of the script grammar used below.
enum : int {
  // These numbers must agree with the generated tables; if the grammar is renumbered, the
  // sequences below feed other tokens than their names say.
  eof = 1, ident = 2, integer = 3, str = 5, real = 6, lparen = 12, rparen = 13, plus = 15,
  dot = 18, equal = 23, lbracket = 27, rbracket = 29, func = 40, ufunc = 41, batch = 56,
  definitions = 80, end = 89, plots = 166, select = 184, title = 205,
};

struct Token {
  // The text is only pointed to, so the string behind it must outlive the parse. The empty default
  // lets a case name a terminal alone.
  int code;
  const char* text = "";
};

// Delivers a fixed token sequence (then <eof> for ever); token k lies on line k of one file.
class FeedParser : public PDEParser {
public:
  FeedParser(PDEParserData& record, std::vector<Token> tokens)
      : PDEParser(record), tokens_(std::move(tokens)) {}

  // Counts every delivery, including the <eof> tokens supplied after the sequence has run out.
  int reads = 0;
  std::vector<int> rereads;  // positions re-read after a default reduction
  TextFile file;

  using PDEParser::reduce;

protected:
  int read_terminal(int position) override {
    ParseValue& item = data->values[position];
    item.clear();
    Token t = reads < static_cast<int>(tokens_.size()) ? tokens_[reads] : Token{eof};
    ++reads;
    item.symbol = t.code;
    item.text.assign_text(t.text);
    item.location = TextLoc(&file, reads, 1, reads, 1 + static_cast<int>(std::string(t.text).size()));
    return t.code;
  }
  int reread(int position) override {
    // Only names are recorded, as these are the items whose class can change once a definition has
    // been reduced. The call still goes on to the base, so the parse itself runs unaltered.
    if (data->values[position].symbol == ident) rereads.push_back(position);
    return PDEParser::reread(position);
  }

private:
  std::vector<Token> tokens_;
};

// Runs a parse; returns "" on acceptance, else the message of the parse error raised.
std::string parse(std::vector<Token> tokens, bool require_end = false, int* reads = nullptr,
                  std::string* log = nullptr) {
  // No problem is attached: the stub supplies finished terminals, so no name has to be looked up
  // in a scope.
  PDEParserData data{nullptr};
  data.require_end = require_end;
  char* log_text = nullptr;
  size_t log_size = 0;
  FILE* stream = open_memstream(&log_text, &log_size);
  ThreadLog job_log(stream);
  FeedParser parser(data, std::move(tokens));
  std::string result;
  try {
    parser.parse();
  } catch (const RTException& e) {
    EXPECT_EQ(e.category(), stop_parse);
    result = e.message() ? e.message() : "";
  }
  // The stream's buffer and size are settled only once it is flushed or closed, so the log is read
  // after this. The buffer then belongs to the caller and is released with free.
  fclose(stream);
  if (log) *log = log_text ? log_text : "";
  free(log_text);
  if (reads) *reads = parser.reads;
  return result;
}

TEST(PDEParser, TablesPassTheDriverCheck) {
  PDEParserData data{nullptr};
  PDEParser parser(data);
  // Constructing the parser enters it in the record, which gives the record a way back to its
  // parser.
  EXPECT_EQ(data.parser, &parser);
  EXPECT_NO_THROW(parser.check_tables());
  EXPECT_STREQ(parser.name(), "PDE");
  EXPECT_STREQ(parser.symbol_name(237), "<descriptor>");
}

struct AcceptCase {
  const char* what;
  std::vector<Token> tokens;
  // Includes the lookahead. After END one more token is read to see whether a number follows,
  // which makes 4 for title, string, END and <eof>. With a number, the token behind it is read
  // too, giving 5. A batch list closed by END needs no lookahead and stops at 3.
  int reads;  // tokens read before acceptance
};

TEST(PDEParser, ScriptsAreAcceptedWithoutReadingPastTheDecidingToken) {
  // The closing parentheses after the deciding token are traps: none could stand there, so a
  // parser that read and processed them would raise a syntax error.
  const AcceptCase cases[] = {
      {"END then eof", {{title}, {str}, {end}, {eof}}, 4},
      {"END n", {{title}, {str}, {end}, {integer}, {eof}}, 5},
      {"END then a section keyword", {{title}, {str}, {end}, {plots}, {lparen}, {rparen}}, 4},
      {"END then a name", {{title}, {str}, {end}, {ident}, {rparen}}, 4},
      {"END then a full stop", {{title}, {str}, {end}, {dot}, {rparen}}, 4},
      {"END then a real", {{title}, {str}, {end}, {real}, {rparen}}, 4},
      {"END END", {{title}, {str}, {end}, {end}, {rparen}}, 4},
      {"END then anything", {{title}, {str}, {end}, {rparen}, {rparen}}, 4},
      {"sections repeat", {{title}, {str}, {select}, {title}, {str}, {end}, {eof}}, 7},
      {"batch list ended by eof", {{batch}, {str}, {str}, {eof}}, 4},
      {"batch list ended by END", {{batch}, {str}, {end}, {rparen}}, 3},
      {"definition", {{definitions}, {ident}, {equal}, {integer}, {plus}, {real}, {end}, {eof}}, 8},
  };
  for (const AcceptCase& c : cases) {
    int reads = 0;
    EXPECT_EQ(parse(c.tokens, true, &reads), "") << c.what;
    EXPECT_EQ(reads, c.reads) << c.what;
  }
}

TEST(PDEParser, EndOfFileWithoutEndNeedsTheRequireFlagToFail) {
  std::vector<Token> script = {{title}, {str}, {eof}};
  EXPECT_EQ(parse(script, true), "Line 3 Col 1: Unexpected End of File");
  EXPECT_EQ(parse(script, false), "");
}

struct ErrorCase {
  const char* what;
  std::vector<Token> tokens;
  const char* message;
  const char* log;
};

TEST(PDEParser, SyntaxErrorsReportTheTokenAndWhatTheStateAllows) {
  // At most five entries of the state are looked at and only terminals among them are named, so 9
  // allowable symbols can yield three lines. "Some of the" appears when the state has more than
  // five. Brackets and function names get messages of their own without a list. A code that is no
  // terminal of the grammar, such as 300 or the nonterminal 269, is reported as <character>, code
  // 4.
  const ErrorCase cases[] = {
      {"few terminals among the first five entries", {{title}, {rparen}},
       "Line 2 Col 1: Varnoke grammar does not allow '<)>' in this location.\n"
       "Some of the 9 allowable symbols are:\n<string>\n<string.ident>\nCURRENT_DIRECTORY\n",
       "ERROR in state 17: GOT: 13(<)>) WANTED: 5(<string>)\n"},
      {"five terminals listed", {{definitions}, {ident}, {equal}, {rparen}},
       "Line 4 Col 1: Varnoke grammar does not allow '<)>' in this location.\n"
       "Some of the 77 allowable symbols are:\n<integer>\n<string>\n<float>\nALIGN_MESH\nARRAY\n",
       "ERROR in state 308: GOT: 13(<)>) WANTED: 3(<integer>)\n"},
      {"at most five entries", {{title}, {str}, {end}, {0}},
       "Line 4 Col 1: Varnoke grammar does not allow '<empty>' in this location.\n"
       "Allowable symbols are:\n<integer>\n",
       "ERROR in state 90: GOT: 0(<empty>) WANTED: 3(<integer>)\n"},
      {"bracket", {{title}, {lbracket}},
       "Line 2 Col 1: Illegal symbol encountered in input:  <[>\n"
       "Version 6 and later do not allow brackets in place of parens.",
       "ERROR in state 17: GOT: 27(<[>) WANTED: 5(<string>)\n"},
      {"closing bracket", {{title}, {rbracket}},
       "Line 2 Col 1: Illegal symbol encountered in input:  <]>\n"
       "Version 6 and later do not allow brackets in place of parens.",
       "ERROR in state 17: GOT: 29(<]>) WANTED: 5(<string>)\n"},
      {"built-in function", {{title}, {func, "SIN"}},
       "Line 2 Col 1: The built-in function SIN cannot be used here.",
       "ERROR in state 17: GOT: 40(<func.ident>) WANTED: 5(<string>)\n"},
      {"user function", {{title}, {ufunc, "F"}},
       "Line 2 Col 1: The user-defined function F cannot be used here.",
       "ERROR in state 17: GOT: 41(<ufunc.ident>) WANTED: 5(<string>)\n"},
      {"terminal code beyond the grammar", {{title}, {300}},
       "Line 2 Col 1: Varnoke grammar does not allow '<character>' in this location.\n"
       "Some of the 9 allowable symbols are:\n<string>\n<string.ident>\nCURRENT_DIRECTORY\n",
       "ERROR in state 17: GOT: 4(<character>) WANTED: 5(<string>)\n"},
      {"nonterminal code from the lexer", {{definitions}, {ident}, {equal}, {269}},
       "Line 4 Col 1: Varnoke grammar does not allow '<character>' in this location.\n"
       "Some of the 77 allowable symbols are:\n<integer>\n<string>\n<float>\nALIGN_MESH\nARRAY\n",
       "ERROR in state 308: GOT: 4(<character>) WANTED: 3(<integer>)\n"},
  };
  for (const ErrorCase& c : cases) {
    std::string log;
    EXPECT_EQ(parse(c.tokens, true, nullptr, &log), c.message) << c.what;
    // The log names the parser state, so these expectations change with the generated tables even
    // when the messages stay the same.
    EXPECT_EQ(log, c.log) << c.what;
  }
}

TEST(PDEParser, ReportLinesAreCutAtTheirBuffer) {
  std::string name(400, 'F');
  std::string head = "The user-defined function ";
  // A line holds at most 255 characters, and the position in front is not counted. The head takes
  // 26, which leaves 229 of the 400 letters, and the closing words of the message are lost.
  std::string expected = "Line 2 Col 1: " + head + std::string(255 - head.size(), 'F');
  EXPECT_EQ(parse({{title}, {ufunc, name.c_str()}}), expected);
}

TEST(PDEParser, SyntaxErrorsAreCountedAndTheStacksReused) {
  ThreadLog quiet(nullptr);
  PDEParserData data{nullptr};
  FeedParser parser(data, {{title}, {rparen}});
  EXPECT_THROW(parser.parse(), RTException);
  EXPECT_EQ(data.error_count, 1);
  // The parser's stacks and the record's value stack are sized together, since a position in one
  // is the same position in the other; both still have their 200 entries after the raise.
  EXPECT_EQ(parser.capacity(), 200);
  EXPECT_EQ(data.values.limit(), 200);
}

TEST(PDEParser, DeepNestingGrowsTheStacksWithoutOverflow) {
  // Each open parenthesis stays on the stacks until its partner arrives, so this depth goes far
  // beyond the 200 entries they start with and forces repeated growth.
  const int depth = 100000;
  std::vector<Token> tokens = {{definitions}, {ident}, {equal}};
  tokens.insert(tokens.end(), depth, Token{lparen});
  tokens.push_back({integer});
  tokens.insert(tokens.end(), depth, Token{rparen});
  tokens.push_back({end});
  tokens.push_back({eof});
  int reads = 0;
  EXPECT_EQ(parse(tokens, true, &reads), "");
  // The six tokens besides the parentheses are DEFINITIONS, the name, the equal sign, the integer,
  // END and <eof>.
  EXPECT_EQ(reads, 2 * depth + 6);
}

TEST(PDEParser, ANameSetAsideByADefaultReductionIsReread) {
  // "a = 1 b = 2": the definition of a is reduced with b as lookahead, which is then re-read.
  PDEParserData data{nullptr};
  FeedParser parser(data, {{definitions}, {ident}, {equal}, {integer}, {ident}, {equal},
                           {integer}, {end}, {eof}});
  parser.parse();
  // Stops the test when nothing was re-read, because front() on an empty vector is undefined.
  ASSERT_FALSE(parser.rereads.empty());
  EXPECT_EQ(parser.rereads.front(), 2);  // b moved down above the reduced <definitions>
}

// The dispatcher's bookkeeping on a value stack of five items over two files.
class PDEParserReduce : public ::testing::Test {
protected:
  void SetUp() override {
    // The argument is the highest index, not the count: items 0 to 4 exist afterwards. Each gets
    // its own symbol, line and end column, so a check can tell which item a value came from.
    data.values.resize(4);
    for (int i = 0; i <= 4; ++i) {
      ParseValue& item = data.values[i];
      item.symbol = 100 + i;
      item.text.assign_text("t");
      item.location = TextLoc(&parser.file, i, 1, i, 10 + i);
    }
  }
  PDEParserData data{nullptr};
  // Declared after data, because the constructor binds to the record.
  FeedParser parser{data, {}};
  TextFile other;
};

TEST_F(PDEParserReduce, ActionZeroKeepsTheFirstItemAndClearsTheRest) {
  // The arguments are the action, the first position and the number of further items, so this
  // covers items 1 to 3. Item 1 keeps its end column 11, as action 0 does not extend the location,
  // and item 4 lies outside the reduction.
  parser.reduce(0, 1, 2);
  EXPECT_EQ(data.values[1].symbol, 101);
  EXPECT_EQ(data.values[1].location.end_column, 11);
  for (int i : {2, 3}) {
    EXPECT_EQ(data.values[i].symbol, 0);
    EXPECT_EQ(data.values[i].text.length(), 0);
    EXPECT_EQ(data.values[i].location.file, nullptr);
  }
  EXPECT_EQ(data.values[4].symbol, 104);
}

TEST_F(PDEParserReduce, AnActionExtendsTheResultToItsLastItemInTheSameFile) {
  parser.reduce(12, 1, 2);  // a stub routine
  EXPECT_EQ(data.values[1].location.end_line, 3);
  EXPECT_EQ(data.values[1].location.end_column, 13);
  EXPECT_EQ(data.values[2].symbol, 0);
  EXPECT_EQ(data.values[3].symbol, 0);

  // A range has one file for both its ends, so an end taken from another file would point at an
  // unrelated line. Item 0 therefore keeps its own end.
  data.values[4].location.file = &other;
  parser.reduce(12, 0, 4);
  EXPECT_EQ(data.values[0].location.end_line, 0);  // the last item lies in another file
}

TEST_F(PDEParserReduce, ACodeWithoutARoutineIsAnInternalError) {
  try {
    parser.reduce(7, 1, 1);
    FAIL() << "no error";
  } catch (const RTException& e) {
    // The category differs from stop_parse, which marks errors in the script: an action without a
    // routine is a fault of the program.
    EXPECT_EQ(e.category(), stop_exec);
    EXPECT_STREQ(e.message(), "Error: No routine for script action 7\n");
  }
}

// Whole scripts through the lexer: its tokens drive the same tables.
TEST(PDEParser, ScriptTextThroughTheLexer) {
  // In the first case PLOTS is read only as the lookahead after END, so the unfinished contour(
  // does no harm. In the case without END the end of input is placed in column 10, just behind the
  // nine characters of the last line with text.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"TITLE 'x'\nBOUNDARIES\nEND\nPLOTS contour(", ""},
      {"Title 'x' { comment }\nselect ngrid = 10 boundaries end", ""},
      {"TITLE 'x'\nEND", "Line 2 Col 1: No BOUNDARIES Specified"},
      {"BATCH 'a.pde', b", "Line 1 Col 16: Batch file name must be a string"},
      {"TITLE 'x'\n", "Line 1 Col 10: Unexpected End of File"},
      {"TITLE sin", "Line 1 Col 7: The built-in function SIN cannot be used here."},
      {"TITLE 'x' select a = ]",
       "Line 1 Col 22: Illegal symbol encountered in input:  <]>\n"
       "Version 6 and later do not allow brackets in place of parens."},
  };
  ThreadLog quiet(nullptr);
  for (const auto& c : cases) {
    // A new problem, record and parser for each case, so that no name or parser state carries over
    // from the script before.
    PDEData problem;
    problem.scopes.nest();
    PDEParserData data(&problem);
    PDEParser parser(data);
    ASSERT_TRUE(data.initialize("script.pde", c.text));
    data.require_end = 1;
    std::string message;
    try {
      parser.parse();
    } catch (const RTException& e) {
      message = e.message();
    }
    EXPECT_EQ(message, c.message) << c.text;
    problem.scopes.release(true);
  }
}

}  // namespace
