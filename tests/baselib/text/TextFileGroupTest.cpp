// Include nesting: entering and leaving files, reuse by name, failed entries, the echo of the
// main file, and refusal of a file that includes itself or of too many files.
#include "text/TextFileGroup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "base/RTException.h"
#include "support/TempDir.h"

namespace {

// Reads the current file character by character; at a line "INCLUDE name" enters that file
// (from the group's folder) and at the end of an included file returns to the including one,
// as the script lexer does.
std::string read_all(TextFileGroup& g, const TempDir& dir) {
  std::string out, line;
  for (int guard = 0; guard < 100000; ++guard) {
    int c = g.current()->get_char();
    if (c == 0) {
      if (!g.pop_file()) break;
      continue;
    }
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    if (line.rfind("INCLUDE ", 0) == 0) {
      std::string name = dir.file(line.substr(8));
      line.clear();
      if (!g.nest_file(name.c_str())) out += "[missing]\n";
      continue;
    }
    out += line + "\n";
    line.clear();
  }
  return out;
}

std::string message_of(const std::function<void()>& body) {
  try {
    body();
  } catch (const RTException& e) {
    return e.message() ? e.message() : "(null)";
  }
  return "(no error)";
}

TEST(TextFileGroup, IncludesAreEnteredAndReadingResumesAfterThem) {
  TempDir dir;
  TempDir::write_file(dir.file("main.pde"), "a\nINCLUDE inc.pde\nb\nINCLUDE inc.pde\nc\nINCLUDE none.pde\nd\n");
  TempDir::write_file(dir.file("inc.pde"), "i1\nINCLUDE deep.pde\ni2\n");
  TempDir::write_file(dir.file("deep.pde"), "x\n");
  TextFileGroup g;
  ASSERT_TRUE(g.nest_file(dir.file("main.pde").c_str()));
  g.reset(nullptr);
  EXPECT_EQ(g.depth(), 1);
  EXPECT_EQ(read_all(g, dir), "a\ni1\nx\ni2\nb\ni1\nx\ni2\nc\n[missing]\nd\n");
  EXPECT_EQ(g.file_count(), 3);  // the second INCLUDE reused the loaded file, rewound
  EXPECT_EQ(g.depth(), 0);
  EXPECT_FALSE(g.pop_file());
  EXPECT_EQ(g.depth(), 0);

  // A later parse reuses the loaded files and starts the main file again.
  FILE* echo = tmpfile();
  g.reset(echo);
  EXPECT_EQ(g.current(), g.file(1));
  EXPECT_EQ(read_all(g, dir), "a\ni1\nx\ni2\nb\ni1\nx\ni2\nc\n[missing]\nd\n");
  char buffer[512] = {};
  rewind(echo);
  size_t n = fread(buffer, 1, sizeof buffer - 1, echo);
  fclose(echo);
  EXPECT_EQ(std::string(buffer, n),
            "    1| a\n    2| INCLUDE inc.pde\n    3| b\n    4| INCLUDE inc.pde\n    5| c\n"
            "    6| INCLUDE none.pde\n    7| d\n");
  g.destruct();
  EXPECT_EQ(g.file_count(), 0);
  EXPECT_EQ(g.current(), nullptr);
}

TEST(TextFileGroup, FailedEntryChangesNothing) {
  TempDir dir;
  TempDir::write_file(dir.file("main.pde"), "m\n");
  TempDir::write_file(dir.file("b.pde"), "b\n");
  TextFileGroup g;
  ASSERT_TRUE(g.nest_file(dir.file("main.pde").c_str()));
  g.reset(nullptr);
  TextFile* main = g.current();
  EXPECT_FALSE(g.nest_file(dir.file("nowhere/b.pde").c_str()));
  EXPECT_EQ(g.depth(), 1);
  EXPECT_EQ(g.current(), main);
  EXPECT_EQ(g.file_count(), 1);
  EXPECT_TRUE(g.nest_file(dir.file("b.pde").c_str()));  // second path: nests exactly once
  EXPECT_EQ(g.depth(), 2);
  EXPECT_TRUE(g.pop_file());
  EXPECT_EQ(g.current(), main);
  EXPECT_FALSE(g.pop_file());
}

// What cannot be read as a file is refused at once with the system's reason after the name:
// a named pipe without a writer and the zero device would otherwise hang or never end.
TEST(TextFileGroup, OnlyRegularFilesAreEntered) {
  TempDir dir;
  TempDir::write_file(dir.file("main.pde"), "m\n");
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0700), 0);
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir.file("pipe"), "Not a regular file"},
      {"/dev/zero", "Not a regular file"},
      {dir.file("folder"), "Is a directory"},
      {dir.file("nowhere/b.pde"), "No such file or directory"},
  };
  TextFileGroup g;
  ASSERT_TRUE(g.nest_file(dir.file("main.pde").c_str()));
  EXPECT_EQ(g.error_text().length(), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_FALSE(g.nest_file(c.path.c_str()));
    EXPECT_EQ(std::string(g.error_text().c_str()), c.path + ": " + c.reason);
    EXPECT_EQ(g.depth(), 1);
    EXPECT_EQ(g.file_count(), 1);
  }
  rmdir(dir.file("folder").c_str());
}

TEST(TextFileGroup, EditorLinesStayBeforeTheFirstLineUntilReset) {
  BStringVector lines;
  lines.push_text("from the editor");
  TextFileGroup g;
  ASSERT_TRUE(g.nest_file("page.pde", &lines));
  EXPECT_EQ(g.current()->get_char(), 0);
  g.reset(nullptr);
  EXPECT_EQ(g.current()->get_char(), 'f');
}

TEST(TextFileGroup, SelfInclusionIsRefused) {
  TempDir dir;
  TempDir::write_file(dir.file("a.pde"), "INCLUDE b.pde\n");
  TempDir::write_file(dir.file("b.pde"), "INCLUDE a.pde\n");
  TempDir::write_file(dir.file("self.pde"), "INCLUDE self.pde\n");
  LogCapture log;
  for (const char* main : {"a.pde", "self.pde"}) {
    TextFileGroup g;
    ASSERT_TRUE(g.nest_file(dir.file(main).c_str()));
    g.reset(nullptr);
    std::string again = dir.file(main);
    EXPECT_EQ(message_of([&] { read_all(g, dir); }), "Recursive INCLUDE of \"" + again + "\"");
    EXPECT_LE(g.depth(), 2);
  }
}

TEST(TextFileGroup, AtMostOneHundredFiles) {
  TempDir dir;
  std::string chain;
  for (int i = 1; i <= 101; ++i) {
    TempDir::write_file(dir.file("f" + std::to_string(i)), "INCLUDE f" + std::to_string(i + 1) + "\n");
  }
  LogCapture log;
  TextFileGroup g;
  ASSERT_TRUE(g.nest_file(dir.file("f1").c_str()));
  g.reset(nullptr);
  EXPECT_EQ(message_of([&] { read_all(g, dir); }), "Too many INCLUDE files (more than 100)");
  EXPECT_EQ(g.file_count(), 100);
  EXPECT_EQ(g.depth(), 100);
}

}  // namespace
