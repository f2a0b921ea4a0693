// Where a parse error points: an error with its own span keeps it; one raised without a span
// takes the statement the parser last reduced, or else the parser's last token; the terminal
// line puts that position where the raiser's "Line 0 Col 0: " stood.
#include "job/ParsePosition.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "problem/PDEData.h"
#include "script/PDEParserData.h"
#include "support/ScriptRun.h"
#include "text/TextFile.h"

namespace {

const RTException unplaced("Line 0 Col 0: Coordinate name 'SIN' Conflicts \n", stop_parse);

struct Span {
  int start_line, start_column, end_line, end_column;
};

void expect_span(const ParseError& e, const std::string& file, Span s) {
  EXPECT_EQ(e.file(), file);
  EXPECT_EQ(e.start_line(), s.start_line);
  EXPECT_EQ(e.start_column(), s.start_column);
  EXPECT_EQ(e.end_line(), s.end_line);
  EXPECT_EQ(e.end_column(), s.end_column);
}

// A coordinate name that is a built-in function is refused while the COORDINATES statement is
// reduced, by a raiser that knows no position: the statement is the place, cut to its first
// line when it runs on.
TEST(ParsePosition, AnUnplacedErrorTakesTheStatementBeingReduced) {
  struct Case {
    const char* script;
    Span span;
  } cases[] = {
      {"TITLE 'a'\nCOORDINATES CARTESIAN2('x', 'sin')\nVARIABLES u\nEND\n", {2, 1, 2, 34}},
      // Spread over two lines: only its first item, the keyword.
      {"TITLE 'a'\nCOORDINATES\n  CARTESIAN2('x', 'sin')\nVARIABLES u\nEND\n", {2, 1, 2, 11}},
      // An indented keyword after a blank line.
      {"TITLE 'a'\n\n   COORDINATES\n CARTESIAN2('sin', 'y')\nVARIABLES u\nEND\n", {3, 4, 3, 14}},
  };
  for (const Case& c : cases) {
    ScriptRun s;
    EXPECT_NE(s.run(c.script).find("Conflicts with use of the name as a Function"), std::string::npos) << s.message;
    s.problem.reading_script = true;
    expect_span(positioned_parse_error(ParseError(unplaced), &s.problem), "s.pde", c.span);
  }
}

// Before any statement was reduced the parser's last token is the place.
TEST(ParsePosition, WithoutAReducedStatementTheLastTokenIsThePlace) {
  ScriptRun s;
  s.run("TITLE 'a'\nVARIABLES u\nEND\n");
  std::shared_ptr<PDEParserData> data(&s.data, [](PDEParserData*) {});
  s.problem.parser_data = data;
  s.problem.current_location.clear();
  s.problem.reading_script = true;
  const TextLoc& token = s.data.token.location;
  ASSERT_NE(token.file, nullptr);
  expect_span(positioned_parse_error(ParseError(unplaced), &s.problem), "s.pde",
              {token.start_line, token.start_column, token.end_line, token.end_column});
  s.problem.parser_data.reset();
}

// Errors that must stay as raised: one with its own span, one naming its source without a
// span (an empty script, an unfinished -param word), one of a job without a record, and one
// of a record where nothing has been read, and one raised after the parse.
TEST(ParsePosition, ErrorsWithAPlaceOrWithoutAReadingPlaceStayAsRaised) {
  ScriptRun s;
  s.run("TITLE 'a'\nCOORDINATES CARTESIAN2('x', 'sin')\nEND\n");
  ASSERT_NE(s.problem.current_location.file, nullptr);
  s.problem.reading_script = true;
  expect_span(positioned_parse_error(ParseError(unplaced, "/d/own.pde", 7, 3, 7, 9), &s.problem), "/d/own.pde",
              {7, 3, 7, 9});
  RTException named("Empty script\n", stop_parse);
  named.set_info("/d/empty.pde");
  expect_span(positioned_parse_error(ParseError(named), &s.problem), "", {0, 0, 0, 0});
  expect_span(positioned_parse_error(ParseError(unplaced), nullptr), "", {0, 0, 0, 0});
  PDEData fresh;
  fresh.reading_script = true;
  expect_span(positioned_parse_error(ParseError(unplaced), &fresh), "", {0, 0, 0, 0});
  // Raised once the script has been read (the mesher's empty domain): no statement is its place.
  s.problem.reading_script = false;
  expect_span(positioned_parse_error(ParseError(unplaced), &s.problem), "", {0, 0, 0, 0});
}

TEST(ParsePosition, TheTerminalLineNamesTheFileAndThePosition) {
  RTException placed("Line 3 Col 5: Undefined Name: QQQQ \n", stop_parse);
  placed.set_info("/d/bad.pde");
  struct Case {
    const RTException& raised;
    ParseError positioned;
    const char* line;
  } cases[] = {
      {placed, ParseError(placed, "/d/bad.pde", 3, 5, 3, 8), "/d/bad.pde: Line 3 Col 5: Undefined Name: QQQQ \n"},
      {unplaced, ParseError(unplaced, "/d/c.pde", 2, 1, 2, 11),
       "/d/c.pde: Line 2 Col 1: Coordinate name 'SIN' Conflicts \n"},
      // Nowhere to point: the message as raised.
      {unplaced, ParseError(unplaced), "Line 0 Col 0: Coordinate name 'SIN' Conflicts \n"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_error_line(c.raised, c.positioned), c.line);
}

}  // namespace
