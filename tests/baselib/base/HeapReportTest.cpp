// Heap-report hooks: the dump writes the routine chain, the summary nothing.
#include "base/HeapReport.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"

TEST(HeapReport, DumpWritesTheChainAndSummaryNothing) {
  LogCapture capture;
  EXPECT_EQ(gHeapSummary(nullptr, "label"), 1);
  EXPECT_EQ(capture.text(), "");
  EXPECT_EQ(gHeapDump(nullptr, nullptr), 0);
  const std::string text = capture.text();
  EXPECT_EQ(text.rfind("<-gHeapDump ", 0), 0u) << text;
  EXPECT_EQ(text.back(), '\n');
}
