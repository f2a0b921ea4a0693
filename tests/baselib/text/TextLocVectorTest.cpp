// The list of source ranges: creation, growth by push, release and the range report.
#include "text/TextLocVector.h"

#include <string>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "base/RTException.h"
#include "text/TextFile.h"

namespace {

// The report goes to a FILE*, so it is caught in a temporary file and read back. One byte of the
// buffer is held back, which limits the text to 255 bytes.
std::string report_text(const TextLoc& loc) {
  FILE* f = tmpfile();
  TextLocVector::report(loc, f);
  char buffer[256] = {};
  // Repositioning is required between writing and reading the same stream; without it the read
  // would start behind the report.
  rewind(f);
  size_t n = fread(buffer, 1, sizeof buffer - 1, f);
  fclose(f);
  return std::string(buffer, n);
}

TEST(TextLocVector, CreatePushResizeRelease) {
  TextLocVector v;
  v.create(2, 3);
  EXPECT_EQ(v.length(), 2);
  EXPECT_EQ(v.limit(), 3);
  EXPECT_EQ(v[1].file, nullptr);
  TextFile f;
  f.load_text("x");
  EXPECT_EQ(v.push(TextLoc(&f, 1, 2, 3, 4)), 3);
  EXPECT_EQ(v.limit(), 3);
  EXPECT_EQ(v.push(TextLoc(&f, 5, 6, 7, 8)), 4);  // full: grows by 8
  EXPECT_EQ(v.limit(), 11);
  EXPECT_EQ(v[3].start_column, 2);
  EXPECT_EQ(v[3].start_line, 1);
  EXPECT_EQ(v[4].end_line, 7);
  {
    LogCapture log;
    try {
      v.create(1, 1);
      FAIL() << "no error";
    } catch (const RTException& e) {
      EXPECT_STREQ(e.message(), "VECTOR NOT EMPTY");
    }
    // Index 12 is one past the limit of 11. The check goes by the limit and not the length: v[4]
    // is still read below when the length is 2.
    EXPECT_THROW(v[12], RTException);
  }
  v.resize(2, 20);
  EXPECT_EQ(v.length(), 2);
  EXPECT_EQ(v.limit(), 20);
  EXPECT_EQ(v[4].end_column, 8);  // kept across the growth
  v.release();
  EXPECT_EQ(v.length(), 0);
  EXPECT_EQ(v.limit(), 0);
  // The requested limit of 0 is raised to the length, so one element has room and the push after
  // it must grow the storage.
  v.resize(1, 0);  // without storage: a create
  EXPECT_EQ(v.limit(), 1);
  EXPECT_EQ(v.push(TextLoc()), 2);
}

TEST(TextLocVector, ReportFormats) {
  TextFile f;
  f.create_empty("dir/run.pde");
  TextLoc loc(&f, 12, 3, 14, 7);
  char expected[200];
  snprintf(expected, sizeof expected, "TextFile=%p (L12,C3) to (L14,C7) dir/run.pde\n",
           static_cast<void*>(&f));
  EXPECT_EQ(report_text(loc), expected);
  snprintf(expected, sizeof expected, "TextFile=%p\n", static_cast<void*>(nullptr));
  EXPECT_EQ(report_text(TextLoc()), expected);
}

}  // namespace
