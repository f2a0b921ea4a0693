// The command line of both programs: the switch table on byte words (console) and on wide
// words converted by the locale (desktop), the console's presets, -param lists, plot-file
// names.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "base/GlobalData.h"

namespace {

// Parses words (the program name first) into a fresh record; returns the file name.
std::string parse(GlobalData& g, std::vector<std::string> words) {
  // The words arrive by value, so this insert and the writable pointers below touch only a copy.
  words.insert(words.begin(), "Varnoke8n");
  std::vector<char*> argv;
  // Pointers are taken only after the insert, which may move the strings, and by reference, so
  // that they point into the vector's own elements.
  for (std::string& w : words) argv.push_back(w.data());
  // The closing null is not counted: get_params receives words.size(), as main would.
  argv.push_back(nullptr);
  BString file;
  g.get_params(file, static_cast<int>(words.size()), argv.data());
  return file.c_str();
}

// The wchar_t pointers select the wide overload of get_params; the file name still comes back as
// bytes.
std::string parse_wide(GlobalData& g, std::vector<std::wstring> words) {
  words.insert(words.begin(), L"Varnoke8");
  std::vector<wchar_t*> argv;
  for (std::wstring& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  BString file;
  g.get_params(file, static_cast<int>(words.size()), argv.data());
  return file.c_str();
}

// A last word that is no switch becomes the file even after -PARAM, so "a=1" alone there defines
// nothing. A bare -U and -U0 both give 4. Only a name ending in .pg and a digit sets view_mode:
// run.PG7 gives version 7, run.pg none.
TEST(ProgramParams, SwitchTable) {
  struct Case {
    std::vector<std::string> words;
    std::string file;
    // file_named can be 1 while the file is empty, as the -R row shows.
    int threads, tab_width, parse_only, view_mode, pg_version, file_named, params;
  } cases[] = {
      {{"-t4"}, "", 4, 0, 0, 0, 0, 0, 0},
      {{"-T12"}, "", 12, 0, 0, 0, 0, 0, 0},
      {{"-T"}, "", 0, 0, 0, 0, 0, 0, 0},
      {{"-U"}, "", 0, 4, 0, 0, 0, 0, 0},
      {{"-U0"}, "", 0, 4, 0, 0, 0, 0, 0},
      {{"-U8"}, "", 0, 8, 0, 0, 0, 0, 0},
      {{"-P"}, "", 0, 0, 1, 0, 0, 0, 0},
      {{"-PARAM", "a=1"}, "a=1", 0, 0, 0, 0, 0, 1, 0},
      {{"-param", "a=1", "b=2", "s.pde"}, "s.pde", 0, 0, 0, 0, 0, 1, 2},
      {{"-param", "a=1", "-T3"}, "", 3, 0, 0, 0, 0, 0, 1},
      {{"run.PG7"}, "run.PG7", 0, 0, 0, 1, 7, 1, 0},
      {{"run.pg"}, "run.pg", 0, 0, 0, 0, 0, 1, 0},
      {{"dir.pg6/run.pde"}, "dir.pg6/run.pde", 0, 0, 0, 0, 0, 1, 0},
      {{"a.pde", "b.pde"}, "b.pde", 0, 0, 0, 0, 0, 1, 0},
      {{"-R"}, "", 0, 0, 0, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    // A new record per row keeps one row's settings out of the next.
    GlobalData g;
    const std::string label = c.words.front() + (c.words.size() > 1 ? " " + c.words[1] : "");
    EXPECT_EQ(parse(g, c.words), c.file) << label;
    EXPECT_EQ(g.threads, c.threads) << label;
    EXPECT_EQ(g.tab_width, c.tab_width) << label;
    EXPECT_EQ(g.parse_only, c.parse_only) << label;
    EXPECT_EQ(g.view_mode, c.view_mode) << label;
    EXPECT_EQ(g.pg_version, c.pg_version) << label;
    EXPECT_EQ(g.file_named, c.file_named) << label;
    EXPECT_EQ(static_cast<int>(g.param_defs.size()), c.params) << label;
  }
}

TEST(ProgramParams, ParameterWordsKeepTheirNames) {
  GlobalData g;
  parse(g, {"-param", "a=1", "width=2.5e-3", "s.pde"});
  // Stops the test here on a wrong count, since index 1 is read below.
  ASSERT_EQ(g.param_names.size(), 2u);
  EXPECT_STREQ(g.param_defs[1].c_str(), "width=2.5e-3");
  EXPECT_STREQ(g.param_names[1].c_str(), "width");
}

TEST(ProgramParams, OnlyTheConsoleFormPresetsItsRun) {
  GlobalData console, desktop;
  parse(console, {"s.pde"});
  parse_wide(desktop, {L"s.pde"});
  // The sum is 3 when each of the three flags is 1.
  EXPECT_EQ(console.quit_when_done + console.run_on_start + console.minimized, 3);
  EXPECT_EQ(desktop.quit_when_done + desktop.run_on_start + desktop.minimized, 0);
  GlobalData quiet;
  // In the wide form -S sets quit_when_done as well as quiet.
  parse_wide(quiet, {L"-S", L"-param", L"p=3", L"x.pde"});
  EXPECT_EQ(quiet.quiet, 1);
  EXPECT_EQ(quiet.quit_when_done, 1);
  ASSERT_EQ(quiet.param_defs.size(), 1u);
  EXPECT_STREQ(quiet.param_defs[0].c_str(), "p=3");
}

// A name outside Latin-1 reaches the file system as typed (UTF-8 here), not cut to bytes.
TEST(ProgramParams, WideNamesAreConvertedByTheLocale) {
  // Copied because a later setlocale call may overwrite the returned text.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  GlobalData g;
  const std::string file = parse_wide(g, {L"\u0394\u0438\u0444\u0444.pde"});
  // Restored before the checks, so a failing one cannot leave the locale changed for later tests.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(file, "\xCE\x94\xD0\xB8\xD1\x84\xD1\x84.pde");
  EXPECT_EQ(g.file_named, 1);
}

}  // namespace
