// The preferences record: its file's exact text, the reading of each entry, corrupt and
// missing files, and the lock that two parsing jobs share.
#include "job/Config.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/DialogRecord.h"
#include "support/TempDir.h"

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// HOME set to a private folder for the test's length.
class ConfigFile : public ::testing::Test {
protected:
  // HOME belongs to the whole process, so the old value is put aside here for TearDown to restore.
  void SetUp() override {
    const char* old = getenv("HOME");
    had_home = old != nullptr;
    if (old) saved = old;
    setenv("HOME", home.path().c_str(), 1);
  }
  // rmdir removes only an empty folder, so the file and its backup go first. A test that left no
  // files behind just makes these calls fail, which is ignored.
  void TearDown() override {
    remove(ini().c_str());
    remove((ini() + ".bak").c_str());
    rmdir((home.path() + "/Varnoke8user").c_str());
    if (had_home) setenv("HOME", saved.c_str(), 1);
    else unsetenv("HOME");
  }
  std::string ini() const { return home.path() + "/Varnoke8user/varnoke8.ini"; }
  TempDir home;
  std::string saved;
  // Tells an unset HOME from an empty one, since saved is empty in both cases.
  bool had_home = false;
};

}  // namespace

// A fresh record writes nine entries. ATAN2, TRANSFERMESHTIME, EDITFONT, EDITCOLORS, DIR and FLAGS
// appear only once they are set. The 20 after RECENTFILES is not the number of names that follow:
// it is the same with none and with two.
TEST(ConfigTest, TheFileListsItsEntriesInTheirOrderAndRecentFilesOldestFirst) {
  Config c;
  EXPECT_EQ(c.text(),
            "[CONSOLIDATE_OUTPUT] 1\n[THREADS] 4\n[DEFAULTORDER] 3\n[REMEMBERWINDOW] 1\n[WINDOW] 0 0 200 200\n"
            "[AUTOLOADMESH] 1\n[AUTOTRANSFER] 1\n[AUTOBACKUP] 1\n[RECENTFILES] 20\n");
  c.ATAN2.value = 1;
  c.TRANSFERMESHTIME.value = 1;
  c.has_edit_font = 1;
  c.edit_font[0] = 12;
  c.edit_font[1] = 400;
  c.edit_font[2] = 1;
  c.edit_font_face = "Mono";
  c.has_edit_colors = 1;
  // Fifteen bytes make five rows of three; the largest, 14 * 10 = 140, still fits in a byte.
  for (int i = 0; i < 15; ++i) c.edit_colors[i] = static_cast<uint8_t>(i * 10);
  c.dir = "/data";
  c.push_recent("/a.pde");
  c.push_recent("/b.pde");
  c.flags = 6;
  const std::string expected =
      "[ATAN2]\n[TRANSFERMESHTIME]\n[CONSOLIDATE_OUTPUT] 1\n[EDITFONT] 12 400 1 \"Mono\"\n[EDITCOLORS]\n"
      "  0 10 20\n  30 40 50\n  60 70 80\n  90 100 110\n  120 130 140\n[THREADS] 4\n[DEFAULTORDER] 3\n"
      "[REMEMBERWINDOW] 1\n[WINDOW] 0 0 200 200\n[DIR] \"/data\"\n[AUTOLOADMESH] 1\n[AUTOTRANSFER] 1\n"
      "[AUTOBACKUP] 1\n[RECENTFILES] 20\n\"/a.pde\"\n\"/b.pde\"\n[FLAGS] 6\n";
  EXPECT_EQ(c.text(), expected);
  // Written, read and written again: the same bytes.
  Config again;
  ASSERT_EQ(again.parse(expected), 0);
  EXPECT_EQ(again.text(), expected);
}

// Values out of range are corrected or replaced by the default. A window of -5 10 100 50 becomes 0
// 10 200 200: the negative origin goes to 0 and sizes below 200 are raised to 200. Order 7 falls
// back to 3, and a thread count too large for an int falls back to 4. The count after RECENTFILES
// does not limit the names read, and a repeated name keeps only its last place, so a, b, a is
// written as b, a. Unknown entries and surplus values are skipped.
TEST(ConfigTest, EachEntryIsReadAsItsValuesSay) {
  struct Case {
    const char* text;
    // 0 when the whole text was read. A character that cannot stand there is returned as its code,
    // 0x3d for '='. The cases with a missing value, a fraction or a name without brackets give
    // 0xffff.
    int code;
    // Looked up as a substring of the whole text, so a piece that spans two lines also proves that
    // nothing was written between them.
    std::string written;  // a line the record then writes
  } cases[] = {
      {"[threads] 2", 0, "[THREADS] 2\n"},
      {"[Window] -5 10 100 50", 0, "[WINDOW] 0 10 200 200\n"},
      {"[WINDOW] 10 20 -1 300", 0, "[WINDOW] 10 20 200 300\n"},
      {"[RECENTFILES] 3 \"a\" \"b\" \"c\" \"d\" \"e\"", 0, "\"a\"\n\"b\"\n\"c\"\n\"d\"\n\"e\"\n"},
      {"[RECENTFILES] 2 \"a\" \"b\" \"a\"", 0, "[RECENTFILES] 20\n\"b\"\n\"a\"\n"},
      {"[EDITFONT] 0 1 2 \"x\"", 0, "[CONSOLIDATE_OUTPUT] 1\n[THREADS]"},  // no EDITFONT line
      {"[EDITCOLORS] 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", 0, "[EDITCOLORS]\n  1 2 3\n  4 5 6\n  7 8 9\n  10 11 12\n  13 14 15\n"},
      {"[NOSUCH] 1 2 \"three\" [THREADS] 3", 0, "[THREADS] 3\n"},
      {"[COLORS] 1 2 3 4 5 6 [FLAGS] 5 6 7", 0, "[FLAGS] 5\n"},
      {"{ a comment } // another\n! a third\n[DEFAULTORDER] 2", 0, "[DEFAULTORDER] 2\n"},
      {"[DEFAULTORDER] 7", 0, "[DEFAULTORDER] 3\n"},
      {"[THREADS] 99999999999", 0, "[THREADS] 4\n"},
      {"[AUTOLOADMESH] 5 [CONSOLIDATE_OUTPUT] 0", 0, "[CONSOLIDATE_OUTPUT] 0\n"},
      // Entries before an error keep their values.
      {"[THREADS] 6 [DEFAULTORDER] = 2", 0x3d, "[THREADS] 6\n[DEFAULTORDER] 3\n"},
      {"[THREADS] 6 [WINDOW] 1 2", 0xffff, "[THREADS] 6\n"},
      {"[THREADS] 2.5", 0xffff, "[THREADS] 4\n"},
      {"THREADS 2", 0xffff, "[THREADS] 4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new record for each case, so that entries the text does not set show their defaults.
    Config record;
    EXPECT_EQ(record.parse(c.text), c.code);
    EXPECT_NE(record.text().find(c.written), std::string::npos) << record.text();
  }
}

TEST_F(ConfigFile, AMissingFileKeepsTheDefaultsAndACorruptOneIsKeptAndRewritten) {
  Config missing;
  missing.read_config();
  EXPECT_EQ(missing.read_ok, 0);
  EXPECT_EQ(missing.threads, 4);
  // Reading must not create the file: a missing one stays missing.
  FILE* probe = fopen(ini().c_str(), "r");
  EXPECT_EQ(probe, nullptr);
  if (probe) fclose(probe);

  const std::string corrupt = "[THREADS] 2\n[DEFAULTORDER] = 1\n";
  // An ofstream creates no folders, so this write relies on the folder that the first read_config
  // left under HOME.
  std::ofstream(ini()) << corrupt;
  // The list of dialogs is shared, so it is emptied to count only the warning of the read below.
  dialog_texts().clear();
  Config record;
  record.read_config();
  // read_ok says that a file was found and read, not that it was free of errors. The thread count
  // of 2 stood before the error and is kept.
  EXPECT_EQ(record.read_ok, 1);
  EXPECT_EQ(record.threads, 2);
  ASSERT_EQ(dialog_texts().size(), 1u);
  EXPECT_EQ(dialog_texts()[0], "warning Error: Preference File \"" + ini() + "\" is Corrupt (err=3d).\nIt will be discarded.");
  // The backup holds the corrupt bytes unchanged, while the file itself is replaced by the text of
  // the record as read.
  EXPECT_EQ(read_file(ini() + ".bak"), corrupt);
  EXPECT_EQ(read_file(ini()), record.text());
  // Read once per process: a second call changes nothing.
  record.threads = 9;
  record.read_config();
  EXPECT_EQ(record.threads, 9);
}

// Each job sets only its own mark but writes the whole record. Whichever write comes last must
// therefore contain both marks, and no write may mix with another.
TEST_F(ConfigFile, TwoJobsSettingTheirMarksLeaveOneWholeFile) {
  Config record;
  record.read_config();
  std::vector<std::thread> jobs;
  for (int j = 0; j < 2; ++j)
    jobs.emplace_back([&record, j] {
      for (int i = 0; i < 20; ++i) {
        record.read_config();
        (j == 0 ? record.ATAN2 : record.TRANSFERMESHTIME).value = 1;
        record.write_config();
      }
    });
  for (std::thread& t : jobs) t.join();
  EXPECT_EQ(read_file(ini()), record.text());
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(read_file(ini()).rfind("[ATAN2]\n[TRANSFERMESHTIME]\n", 0), 0u);
}
