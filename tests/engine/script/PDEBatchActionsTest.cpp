// BATCH scripts: each listed name is found as a ".pde" script beside the batch script, else as
// written; backslashes are separators; a name found nowhere is a question (continue drops it);
// only strings name scripts; the list's end marks the record as a batch script.
#include "script/PDEBatchActions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "problem/PDEData.h"
#include "support/DialogRecord.h"
#include "support/ScriptRun.h"
#include "support/TempDir.h"

namespace {

struct BatchFolder {
  TempDir dir;
  BatchFolder() {
    mkdir(dir.file("sub").c_str(), 0700);
    TempDir::write_file(dir.file("a.pde"), "END\n");
    TempDir::write_file(dir.file("sub/b.pde"), "END\n");
  }
  ~BatchFolder() {
    unlink(dir.file("sub/b.pde").c_str());
    rmdir(dir.file("sub").c_str());
  }
  std::vector<std::string> listed(const std::string& text, std::string& message, PDEData*& out) {
    s.problem.script_folder.assign_text((dir.path() + "/").c_str());
    message = s.run(text);
    out = &s.problem;
    std::vector<std::string> names;
    for (const BString& b : s.problem.batch_list) names.push_back(b.c_str());
    return names;
  }
  ScriptRun s;
};

TEST(PDEBatchActions, NamesAreFoundBesideTheBatchScript) {
  const struct {
    const char* text;
    std::vector<std::string> found;  // below the folder
    size_t questions;
  } cases[] = {
      {"BATCH 'a', 'sub/b.txt' END", {"a.pde", "sub/b.pde"}, 0},
      {"BATCH 'a' 'sub\\b'", {"a.pde", "sub/b.pde"}, 0},
      {"BATCH 'a', 'none', 'sub/b' DELAY = 0 END", {"a.pde", "sub/b.pde"}, 1},
  };
  for (const auto& c : cases) {
    BatchFolder f;
    paused_texts().clear();
    std::string message;
    PDEData* p = nullptr;
    const std::vector<std::string> names = f.listed(c.text, message, p);
    ASSERT_EQ(message, "") << c.text;
    std::vector<std::string> expected;
    for (const std::string& n : c.found) expected.push_back(f.dir.path() + "/" + n);
    EXPECT_EQ(names, expected) << c.text;
    EXPECT_EQ(p->batch_script, 1) << c.text;
    EXPECT_EQ(p->DELAY, 1) << c.text;
    ASSERT_EQ(paused_texts().size(), c.questions) << c.text;
    if (c.questions) {
      EXPECT_EQ(paused_texts()[0], "Missing File:\nnone.pde") << c.text;
    }
  }
}

TEST(PDEBatchActions, OnlyStringsNameScripts) {
  BatchFolder f;
  std::string message;
  PDEData* p = nullptr;
  f.listed("BATCH 'a', b END", message, p);
  EXPECT_EQ(message, "category 100: Line 1 Col 12: Batch file name must be a string");
}

// A script given as written (an absolute path) is found there when it is not beside.
TEST(PDEBatchActions, ANameIsTriedAsWrittenAfterTheBatchFolder) {
  BatchFolder f;
  TempDir other;
  TempDir::write_file(other.file("c.pde"), "END\n");
  std::string message;
  PDEData* p = nullptr;
  const auto names = f.listed("BATCH '" + other.file("c") + "' END", message, p);
  ASSERT_EQ(message, "");
  EXPECT_EQ(names, std::vector<std::string>{other.file("c.pde")});
}

}  // namespace
