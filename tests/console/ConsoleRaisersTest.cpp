// Tests of the console error raisers: categories, message texts, their cut and the node form.
#include <string>

#include <gtest/gtest.h>

#include "base/RTException.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "text/BStringVector.h"
#include "text/TextFile.h"
#include "text/TextLoc.h"

namespace {

// Runs a callable that should raise an RTException and returns a copy, so a test can check
// category, message and info after the throw has unwound. Other exception types are not caught
// here.
template <class F>
RTException raised(F f) {
  try {
    f();
  } catch (const RTException& e) {
    return e;
  }
  // This failure is non-fatal, so the default exception below lets the caller's checks go on.
  ADD_FAILURE() << "nothing raised";
  return RTException();
}

}  // namespace

TEST(ConsoleRaisersTest, ParseErrorPutsThePositionFirstAndClosesWithALineBreak) {
  TextFile file;
  BStringVector lines;
  file.load_lines("job.pde", lines);
  TextLoc where(&file, 3, 7, 3, 9);
  RTException e = raised([&] { Parse_Error(where, "Illegal Name", "x", " here"); });
  EXPECT_EQ(e.category(), stop_parse);
  // A blank joins the first two texts, while the third is appended as it stands and brings its
  // own.
  EXPECT_STREQ(e.message(), "Line 3 Col 7: Illegal Name x here\n");
  EXPECT_STREQ(e.info(), "job.pde");
  ASSERT_NE(e.traceback(), nullptr);
}

TEST(ConsoleRaisersTest, ParseErrorWithoutPositionAndAtNodes) {
  RTException plain = raised([] { Parse_Error("Missing END"); });
  EXPECT_EQ(plain.category(), stop_parse);
  EXPECT_STREQ(plain.message(), "Line 0 Col 0: Missing END \n");
  EXPECT_EQ(plain.info(), nullptr);

  // The cast selects the node overload, since a bare nullptr carries no pointer type of its own.
  RTException null_node = raised([] { Parse_Error(static_cast<const Tree*>(nullptr), "m", "a"); });
  EXPECT_EQ(null_node.category(), stop_parse);
  EXPECT_STREQ(null_node.message(), "Line 0 Col 0: m a\n");

  // A node that came from no file relays to the internal error; the additions are dropped.
  Tree node(0, TextLoc());
  RTException relayed = raised([&] { Parse_Error(&node, "bad node", "dropped"); });
  EXPECT_EQ(relayed.category(), stop_exec);
  EXPECT_STREQ(relayed.message(),
               "Error: bad node\nAn internal processing error has occurred.\n       Please contact Tessmark Inc.");
}

TEST(ConsoleRaisersTest, FatalAndExecErrorTexts) {
  RTException fatal = raised([] { Fatal_Error("No mesh"); });
  EXPECT_EQ(fatal.category(), stop_exec);
  EXPECT_STREQ(fatal.message(), "Error: \nNo mesh\nRun Halted.");
  RTException internal = raised([] { Exec_Error(std::string(600, 'm').c_str()); });
  EXPECT_EQ(internal.category(), stop_exec);
  // Stops here on null, because building a std::string from a null pointer is undefined.
  ASSERT_NE(internal.message(), nullptr);
  // Of the 600 letters 504 survive: with the 7 characters of "Error: " the text is cut at 511.
  EXPECT_EQ(std::string(internal.message()), "Error: " + std::string(504, 'm'));
}
