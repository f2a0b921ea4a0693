// Tests of the console prompts and messages: texts printed, words read, quiet answers.
#include <pty.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/RTException.h"
#include "problem/FrontEnd.h"
#include "support/ConsoleCapture.h"

// Feeds typed text to the console dialogs through a ConsoleCapture, then compares the answer
// returned, the text printed and the input left unread. A capture must exist before the dialog
// call it observes. Dialogs that return nothing are judged by their output or by the exception
// they raise. The closing test puts a pseudo-terminal in place of the typed text, so that end of
// input comes from a key.
TEST(ConsoleDialogsTest, YesNoAnswersAreJudgedOnTheFirstCharacterOfOneWord) {
  struct Case {
    const char* typed;
    bool answer;
  } cases[] = {
      {"y\n", true},
      {"Yes\n", true},
      {"n\n", false},
      {"\n\n  yes\n", true},  // blank lines before the word are skipped
      {"", false},            // end of input answers no
      {"maybe\n", false},
      {"Yabcdefghijklmnopqrstuvwxyz0123\n", true},
  };
  for (const Case& c : cases) {
    ConsoleCapture terminal(c.typed);
    EXPECT_EQ(Dialog::askyesno("Save changes", false), c.answer) << c.typed;
    EXPECT_EQ(terminal.take(), "Save changes:\nContinue(y/n)? ");
  }
}

TEST(ConsoleDialogsTest, AWordReadsOnlyItsOwnLine) {
  ConsoleCapture terminal("no thanks\ny\n");
  // The word "no" answers and " thanks" goes with its line; were it left, the second question
  // would read "thanks" and return false. Each default is the opposite of the expected answer, so
  // it cannot pass for a reading.
  EXPECT_FALSE(Dialog::askyesno("First", true));
  EXPECT_TRUE(Dialog::askyesno("Second", false));
  EXPECT_EQ(terminal.unread(), "");
}

TEST(ConsoleDialogsTest, WithoutAnswersQuestionsTakeTheirDefaultAndReadNothing) {
  ConsoleCapture terminal("n\n", false);
  EXPECT_TRUE(Dialog::askyesno("Go on", true));
  EXPECT_FALSE(Dialog::askyesno("Go on", false));
  Dialog::askok(nullptr, "Error", "Illegal Task");
  // With answers off, each prompt gets a closing line break, which the answered form leaves out.
  EXPECT_EQ(terminal.take(),
            "Go on:\nContinue(y/n)? \nGo on:\nContinue(y/n)? \nError: Illegal Task: OK to continue? \n");
  EXPECT_EQ(terminal.unread(), "n\n");
}

TEST(ConsoleDialogsTest, MessagesPrintTheirTexts) {
  ConsoleCapture terminal;
  Dialog::warning(nullptr, "Interrupt", "Program Stopped by User!");
  Dialog::warning(nullptr, nullptr, "no title");
  Dialog::halt(nullptr, "Error", "File x Does not exist!");
  EXPECT_EQ(terminal.take(),
            "Warning: Interrupt: Program Stopped by User!\nWarning: no title\n"
            "Halt: Error: File x Does not exist!\n");
}

TEST(ConsoleDialogsTest, AskOkWaitsForOneWordAndEndOfInputContinues) {
  ConsoleCapture terminal("ok\nrest\n");
  Dialog::askok(nullptr, "Error", "Heap Error");
  EXPECT_EQ(terminal.take(), "Error: Heap Error: OK to continue? ");
  EXPECT_EQ(terminal.unread(), "rest\n");
  Dialog::askok(nullptr, "Error", "again");  // at end of input: returns
}

TEST(ConsoleDialogsTest, PauseQuitStopsOnNoWithCategory255) {
  {
    ConsoleCapture terminal("y\n");
    EXPECT_NO_THROW(Dialog::pause_quit(nullptr, "job", "Paused"));
    EXPECT_EQ(terminal.take(), "job: Paused:\nContinue(y/n)? ");
  }
  ConsoleCapture terminal("n\n");
  try {
    Dialog::pause_quit(nullptr, "job", "Paused");
    FAIL() << "no exception";
  } catch (const RTException& e) {
    EXPECT_EQ(e.category(), stop_quit);
    EXPECT_EQ(e.message(), nullptr);
  }
}

TEST(ConsoleDialogsTest, ThreeWayChoicesTakeTheFirstAndUnbuiltFeaturesTrap) {
  ConsoleCapture terminal("2\n");
  // The waiting "2" does not select the second choice: the result is 1 and nothing is printed.
  EXPECT_EQ(Dialog::yesnodlg("Save", "Yes", "No", "Cancel"), 1);
  EXPECT_EQ(terminal.take(), "");
  try {
    Dialog::under_construction();
  } catch (const RTException& e) {
    EXPECT_EQ(e.category(), stop_exec);
    EXPECT_STREQ(e.message(), "UNDER CONSTRUCTION");
  }
}

TEST(ConsoleDialogsTest, GetDoubleLeavesTheValue) {
  double value = 2.5;
  Get_Double(nullptr, value, "Caption", "Prompt");
  EXPECT_EQ(value, 2.5);
}

// On a terminal: a typed line answers, and the end-of-input key (^D at a line start) answers no.
TEST(ConsoleDialogsTest, AnswersTypedOnATerminal) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  FILE* typed = fdopen(slave, "r");
  ASSERT_NE(typed, nullptr);
  ConsoleCapture terminal;
  // Assigned after the capture is built, so the dialogs read the terminal while their output still
  // lands in the capture.
  console_io().in = typed;
  ASSERT_EQ(write(master, "  yes\n", 6), 6);
  EXPECT_TRUE(Dialog::askyesno("Go on", false));
  ASSERT_EQ(write(master, "\x04", 1), 1);
  // The default here is true, so false can only come from the end of input.
  EXPECT_FALSE(Dialog::askyesno("Go on", true));
  EXPECT_EQ(terminal.take(), "Go on:\nContinue(y/n)? Go on:\nContinue(y/n)? ");
  // fdopen gave the stream ownership of the slave descriptor, so fclose closes it and only the
  // master needs close.
  fclose(typed);
  close(master);
}
