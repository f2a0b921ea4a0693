// Script name records: the kind names messages use.
#include "problem/IDRecord.h"

#include <gtest/gtest.h>

namespace {

// Probes the kind-name lookup at chosen codes. 15 answers "Illegal" although 16 names a kind
// again, so the named codes have a gap below 16.
TEST(IDRecord, KindNames) {
  EXPECT_STREQ(IDRecord::kind_name(0), "Nullid");
  EXPECT_STREQ(IDRecord::kind_name(8), "Function Argument");
  EXPECT_STREQ(IDRecord::kind_name(15), "Illegal");
  EXPECT_STREQ(IDRecord::kind_name(16), "RepeatVariable");
  EXPECT_STREQ(IDRecord::kind_name(22), "VectorVariable");
  EXPECT_STREQ(IDRecord::kind_name(23), "Illegal");
  EXPECT_STREQ(IDRecord::kind_name(-1), "Illegal");
}

}  // namespace
