// Source text: character delivery and line ends, the sliding window and its refusals, the echo,
// splitting a text, push-back and positions, range texts, rewinding and saving.
#include "text/TextFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "base/RTException.h"
#include "support/TempDir.h"
#include "support/Raised.h"

namespace {

// Every character up to the end (0), with a guard against a source that never ends.
std::string drain(TextFile& f) {
  std::string out;
  for (int c; (c = f.get_char()) != 0;) {
    out.push_back(static_cast<char>(c));
    // Returns the oversized text instead of looping on, so the caller's comparison fails.
    if (out.size() > 10000000) break;
  }
  return out;
}

std::string numbered_lines(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "line" + std::to_string(i) + "\n";
  return s;
}

// Lists the names that do not begin with a dot, which also leaves out "." and "..". They are
// sorted because readdir promises no order; a folder that cannot be opened gives an empty list.
std::vector<std::string> files_in(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each test gets its own fixture and so its own folder. Members are initialized in the order of
// declaration, so dir must stay above path, whose initializer calls it.
class TextFileTest : public testing::Test {
protected:
  TempDir dir;
  LogCapture log;
  std::string path = dir.file("run.pde");
};

TEST_F(TextFileTest, LoadDeliversEveryLineWithItsNewlineAndDropsTrailingEmptyLines) {
  struct Case {
    std::string bytes, delivered;
    int lines;
  };
  // Inner empty lines are kept and trailing ones dropped: "ab\n\ncd\n\n\n" holds 3 lines. A last
  // line without a line end is still delivered with one.
  const Case cases[] = {
      {"ab\n\ncd\n\n\n", "ab\n\ncd\n", 3},
      {"ab\r\n\r\ncd", "ab\n\ncd\n", 3},
      {"only", "only\n", 1},
      {"\n\n\n", "", 0},
      {"", "", 0},
      {std::string("a\0b\n", 4), "a\nb\n", 2},  // a NUL ends a line
  };
  for (const Case& c : cases) {
    TempDir::write_file(path, c.bytes);
    TextFile f;
    ASSERT_TRUE(f.load(path.c_str(), 100));
    EXPECT_EQ(f.lines().length(), c.lines);
    EXPECT_EQ(drain(f), c.delivered);
    // Reading on at the end must keep returning 0.
    EXPECT_EQ(f.get_char(), 0);
    EXPECT_EQ(f.next_line(), 0);
    EXPECT_FALSE(f.input_open());
  }
}

TEST_F(TextFileTest, MissingFileIsFalseWithTheSystemText) {
  TextFile f;
  EXPECT_FALSE(f.load(dir.file("absent.pde").c_str(), 100));
  EXPECT_EQ(std::string(f.input().error_text().c_str()), strerror(ENOENT));
}

// The error names the file's line, also for a line read when the window slides.
TEST_F(TextFileTest, AnOverLongLineIsNamedByItsNumber) {
  TempDir::write_file(path, numbered_lines(10) + std::string(70000, 'b') + "\n");
  const std::string expected = "Line 11 is longer than 65519 characters in " + path;
  TextFile whole;
  EXPECT_EQ(raised([&] { whole.load(path.c_str(), 100); }), expected);
  TextFile window;
  ASSERT_TRUE(window.load(path.c_str(), TextFile::min_window));
  EXPECT_EQ(raised([&] {
              while (window.get_char() != 0) {
              }
            }),
            expected);
}

TEST_F(TextFileTest, WindowSlidesKeepingFiveLinesAndRefusesWhatItDropped) {
  TempDir::write_file(path, numbered_lines(100));
  // The file has 692 bytes. The size 7 is less than "line100" with its newline, so lines cross
  // buffer borders; the size 32768 exceeds the whole file.
  for (int buffer : {7, 32768}) {
    TextFile f;
    f.set_buffer_size(buffer);
    ASSERT_TRUE(f.load(path.c_str(), 10));
    EXPECT_EQ(f.lines().length(), 10);
    EXPECT_TRUE(f.input_open());
    std::string got;
    int c;
    while ((c = f.get_char()) != 0) {
      got.push_back(static_cast<char>(c));
      ASSERT_LE(f.lines().length(), 10);
      if (c == '\n') {  // the window always holds the current line
        // Once the newline is delivered, current_line() still names the line it ended. Line
        // numbers are those of the file, not positions in the window.
        BString text;
        f.extract(text, f.current_line());
        EXPECT_EQ(std::string(text.c_str()), "line" + std::to_string(f.current_line()));
      }
    }
    EXPECT_EQ(got, numbered_lines(100));
    EXPECT_FALSE(f.input_open());
    EXPECT_EQ(f.lines_read(), 100);
    int offset = f.window_offset();
    // The offset counts the lines dropped from the front. At most 10 of the 100 lines are held, so
    // lines offset + 1 to 100 remain reachable, and the numbers on either side, offset and 101,
    // must be refused.
    EXPECT_GT(offset, 80);
    EXPECT_EQ(offset + f.lines().length(), 100);
    BString text;
    f.extract(text, offset + 1);
    EXPECT_EQ(std::string(text.c_str()), "line" + std::to_string(offset + 1));
    EXPECT_EQ(raised([&] { f.seek(offset, 1); }), "SEEK outside buffer.");
    EXPECT_EQ(raised([&] { f.extract(text, 1); }), "EXTRACT outside buffer.");
    EXPECT_EQ(raised([&] { f.replace(offset, BString("x")); }), "REPLACE outside buffer.");
    EXPECT_EQ(raised([&] { f.seek(101, 1); }), "SEEK outside buffer.");
    // A second pass starts from the first line of the file again.
    EXPECT_EQ(f.rewind(), 1);
    // The dropped lines are no longer held, so going back to offset 0 means reading the file anew.
    EXPECT_EQ(f.window_offset(), 0);
    EXPECT_EQ(drain(f), numbered_lines(100));
  }
}

TEST_F(TextFileTest, EmptyLinesInsideAWindowAreKept) {
  // Line 10 (the last of the first window) is empty: it must not be dropped as trailing.
  std::string text;
  for (int i = 1; i <= 30; ++i) text += (i == 10 ? "" : "l" + std::to_string(i)) + "\n";
  TempDir::write_file(path, text);
  TextFile f;
  ASSERT_TRUE(f.load(path.c_str(), 10));
  EXPECT_EQ(drain(f), text);
}

TEST_F(TextFileTest, EchoWritesEveryLineReached) {
  TempDir::write_file(path, "first\n\nthird\n");
  FILE* echo = tmpfile();
  TextFile f;
  // The echo is set before loading, so that it is in place when the first line is reached. Each
  // row is the line number, right-aligned in five places, then a bar, a blank and the text.
  f.set_echo(echo);
  ASSERT_TRUE(f.load(path.c_str(), 100));
  drain(f);
  char buffer[200] = {};
  rewind(echo);
  size_t n = fread(buffer, 1, sizeof buffer - 1, echo);
  fclose(echo);
  EXPECT_EQ(std::string(buffer, n), "    1| first\n    2| \n    3| third\n");
}

TEST_F(TextFileTest, LoadTextSplitsAtLineEnds) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A lone carriage return ends a line, and CR LF counts as one line end. Unlike load(), which
  // gives 0 lines for an empty file, load_text() gives one empty line for an empty text.
  const Case cases[] = {
      {"ab\n\ncd", {"ab", "", "cd"}},
      {"ab\r\n", {"ab"}},
      {"", {""}},
      {"a\rb\r\n\nc\n", {"a", "b", "", "c"}},
  };
  for (const Case& c : cases) {
    TextFile f;
    f.load_text(c.text.c_str());
    std::vector<std::string> got;
    for (int i = 1; i <= f.lines().length(); ++i) got.emplace_back(f.lines()[i].c_str());
    EXPECT_EQ(got, c.lines) << c.text;
    EXPECT_EQ(f.current_line(), 1);
  }
  // Far beyond 65,534 characters: positions do not wrap.
  std::string big;
  // 30000 lines of 4 characters make 120000.
  for (int i = 0; i < 30000; ++i) big += "xyz\n";
  TextFile f;
  f.load_text(big.c_str());
  EXPECT_EQ(f.lines().length(), 30000);
  EXPECT_EQ(drain(f), big);
}

TEST_F(TextFileTest, PushBackComesOutLastFirstAndShiftsTheLocation) {
  TextFile f;
  f.load_text("abcdef");
  EXPECT_EQ(f.get_char(), 'a');
  EXPECT_EQ(f.get_char(), 'b');
  EXPECT_EQ(f.get_char(), 'c');
  TextLoc at;
  f.get_location(at);
  EXPECT_EQ(at.file, &f);
  EXPECT_EQ(at.start_line, 1);
  // The location names the character to be delivered next, so after "abc" it is column 4.
  EXPECT_EQ(at.start_column, 4);
  f.unget('c');
  f.push_char('b');
  f.get_location(at);
  // Two characters given back move the column from 4 to 2. They come out in reverse order of
  // pushing, so c must go back before b to restore the text.
  EXPECT_EQ(at.start_column, 2);
  EXPECT_EQ(at.end_column, 2);
  EXPECT_EQ(f.get_char(), 'b');
  EXPECT_EQ(f.get_char(), 'c');
  EXPECT_EQ(f.get_char(), 'd');
  TextLoc range;
  f.mark_start(range);
  EXPECT_EQ(range.start_column, 5);
  EXPECT_EQ(range.start_line, 1);
}

TEST_F(TextFileTest, SeekAndLinesBeforeTheFirst) {
  BStringVector lines;
  lines.push_text("one");
  lines.push_text("two");
  TextFile f;
  f.load_lines("buffer.pde", lines);
  EXPECT_EQ(f.get_char(), 0);  // before the first line until rewound
  EXPECT_EQ(f.rewind(), 1);
  EXPECT_EQ(drain(f), "one\ntwo\n");
  f.seek(1, 2);
  EXPECT_EQ(f.get_char(), 'n');
  f.seek(2, 1);
  EXPECT_EQ(f.get_char(), 't');
  EXPECT_EQ(raised([&] { f.seek(0, 1); }), "SEEK outside buffer.");
  f.replace(2, BString("TWO"));
  BString text;
  f.extract(text, 2);
  EXPECT_STREQ(text.c_str(), "TWO");
}

TEST_F(TextFileTest, RangeTexts) {
  TextFile f;
  f.load_text("alpha beta\ngamma\ndelta");
  struct Case {
    int start_line, start_column, end_line, end_column;
    std::string text;
    int clamped_end;
  };
  // Both ends of a range are inclusive and count from 1: columns 7 to 10 of "alpha beta" are
  // "beta". An end before the start gives an empty text.
  const Case cases[] = {
      {1, 7, 1, 10, "beta", 1},
      {1, 1, 1, 1, "a", 1},
      {1, 7, 1, 15, "beta ", 1},          // past the end of the line: the rest and one blank
      {2, 1, 2, 6, "gamma ", 2},
      {1, 7, 3, 3, "beta gamma del", 3},  // lines joined with one blank
      {3, 2, 9, 3, "el", 3},              // the end line is clamped into the file
      {1, 5, 1, 3, "", 1},
  };
  for (const Case& c : cases) {
    TextLoc range(&f, c.start_line, c.start_column, c.end_line, c.end_column);
    BString text;
    range.text(text);
    EXPECT_EQ(std::string(text.c_str()), c.text);
    EXPECT_EQ(range.end_line, c.clamped_end);
  }
}

TEST_F(TextFileTest, SaveReplacesTheFileWhole) {
  TempDir::write_file(path, "old\n");
  // Sets a mode that the saved file must still have, so that a save which creates a new file has
  // to carry the permissions over.
  chmod(path.c_str(), 0640);
  TextFile f;
  ASSERT_TRUE(f.load(path.c_str(), 100));
  f.replace(1, BString("new"));
  f.lines().push_text("second");
  f.save();
  EXPECT_EQ(TempDir::read_file(path), "new\nsecond\n");
  struct stat facts;
  ASSERT_EQ(stat(path.c_str(), &facts), 0);
  EXPECT_EQ(facts.st_mode & 0777, 0640u);

  const std::string other = dir.file("copy.pde");
  f.save_as(other.c_str());
  EXPECT_EQ(TempDir::read_file(other), "new\nsecond\n");
  // save_as() also makes the new path the name of this text.
  EXPECT_STREQ(f.name().c_str(), other.c_str());
  // The exact listing shows that no ".save" file stays behind after a successful save.
  EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"copy.pde", "run.pde"}));
}

TEST_F(TextFileTest, FailedSaveRaisesAndLeavesTheOriginal) {
  TextFile f;
  f.load_text("text");
  const std::string nowhere = dir.file("missing/dir/x.pde");
  std::string message = raised([&] { f.save_as(nowhere.c_str()); });
  // Searching from position 0 makes this a prefix test, which leaves the end of the message open.
  // The name with ".save" shows that the text is first written to a neighbouring file, not over
  // the target.
  EXPECT_EQ(message.rfind("category 2: Create: " + nowhere + ".save", 0), 0u) << message;

  // A file that is only partly held would be cut short: refused.
  TempDir::write_file(path, numbered_lines(50));
  TextFile big;
  // Just 10 of the 50 lines are held, so writing them out would lose the others.
  ASSERT_TRUE(big.load(path.c_str(), 10));
  EXPECT_EQ(raised([&] { big.save(); }),
            "SAVE of " + path + " refused: the file is only partly held");
  EXPECT_EQ(TempDir::read_file(path), numbered_lines(50));
}

TEST_F(TextFileTest, TextLocMarksTheLastDeliveredCharacter) {
  TextFile f;
  f.load_text("ab cd");
  // The file pointer is needed even in an empty range, because mark_start() and mark_end() take no
  // argument to say where to read the position.
  TextLoc token(&f, 0, 0, 0, 0);
  f.get_char();
  token.mark_start();
  f.get_char();
  token.mark_end();
  // These marks name the character delivered last, so after "a" the start is 1. The file's own
  // mark_start(range) names the next one instead.
  EXPECT_EQ(token.start_column, 1);
  EXPECT_EQ(token.end_column, 2);
  BString text;
  token.text(text);
  EXPECT_STREQ(text.c_str(), "ab");

  TextFile other;
  other.load_text("zz");
  TextLoc foreign(&other, 1, 1, 1, 2);
  TextLoc joined(&f, 1, 1, 1, 1);
  joined.set_end(foreign);  // another file: unchanged
  EXPECT_EQ(joined.end_column, 1);
  TextLoc later(&f, 1, 4, 1, 5);
  // Extending the end from column 1 to 5 covers everything between, so the joined range gives the
  // whole line, blank included.
  joined.set_end(later);
  EXPECT_EQ(joined.end_column, 5);
  joined.text(text);
  EXPECT_STREQ(text.c_str(), "ab cd");
  TextLoc copy;
  // An empty range also takes over the file of the range it copies its start from.
  copy.set_start(later);
  EXPECT_EQ(copy.file, &f);
  EXPECT_EQ(copy.start_column, 4);
  copy.clear();
  EXPECT_EQ(copy.file, nullptr);
  // The string still holds "ab cd" here, so a range without a file must empty it, not leave it as
  // it was.
  copy.text(text);
  EXPECT_STREQ(text.c_str(), "");
}

}  // namespace
