// The random-number table: seeding, uniform draws in [0, 1), advancing state, and its print.
#include "math/RANTABLE.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

TEST(RANTABLE, SeedSetsTheKnownGeneratorStates) {
  RANTABLE t;
  t.seed(1);
  // Worked out by hand from the three generators for seed 1.
  EXPECT_EQ(t.ix1, 125261);
  EXPECT_EQ(t.ix2, 42576);
  EXPECT_EQ(t.ix3, 14437);
  EXPECT_EQ(t.rm1, 1.0 / 259200);
  EXPECT_EQ(t.rm2, 1.0 / 134456);
  EXPECT_DOUBLE_EQ(t.table[0], 0.952891350431221);
  // The first draw takes entry 18 and advances every generator one step.
  EXPECT_DOUBLE_EQ(t.ranf(), 0.25233513463627);
  EXPECT_EQ(t.ix1, 44373);
  EXPECT_EQ(t.ix2, 101731);
  EXPECT_EQ(t.ix3, 45506);
  EXPECT_DOUBLE_EQ(t.table[18], (44373 + 101731 / 134456.0) / 259200);
}

// Worked out by hand for seed 0 (these catch an increment of 54773 or a narrower integer), and
// for the largest seed, whose offset by the first increment wraps around in 32 bits.
TEST(RANTABLE, SeedZeroAndTheLargestSeed) {
  RANTABLE t;
  t.seed(0);
  EXPECT_EQ(t.ix1, 228400);
  EXPECT_EQ(t.ix2, 29835);
  EXPECT_EQ(t.ix3, 82956);
  const double first[] = {0.018782754932633892, 0.1614057919356059, 0.622316701389348};
  for (double x : first) EXPECT_DOUBLE_EQ(t.ranf(), x);
  t.seed(4294967295u);
  EXPECT_EQ(t.ix1, 72339);
  EXPECT_EQ(t.ix2, 17094);
  EXPECT_EQ(t.ix3, 151475);
}

TEST(RANTABLE, DrawsAreUniformInTheUnitIntervalAndRepeatForASeed) {
  RANTABLE a, b;
  a.seed(2024);
  b.seed(2024);
  const int n = 100000;
  int bins[10] = {};
  double previous = -1;
  int repeats = 0;
  for (int i = 0; i < n; ++i) {
    const double x = a.ranf();
    ASSERT_EQ(x, b.ranf());
    ASSERT_GE(x, 0.0);
    ASSERT_LT(x, 1.0);
    ++bins[static_cast<int>(x * 10)];
    if (x == previous) ++repeats;
    previous = x;
  }
  for (int count : bins) EXPECT_NEAR(count, n / 10, n / 100);  // within 10% of flat
  EXPECT_EQ(repeats, 0);
  RANTABLE c;
  c.seed(2025);
  a.seed(2024);
  int same = 0;
  for (int i = 0; i < 100; ++i) same += a.ranf() == c.ranf();
  EXPECT_LT(same, 3);
}

TEST(RANTABLE, ConcurrentDrawsKeepTheStateConsistent) {
  RANTABLE t;
  t.seed(5);
  std::vector<std::thread> threads;
  bool in_range[4] = {true, true, true, true};
  for (int k = 0; k < 4; ++k)
    threads.emplace_back([&t, &in_range, k] {
      for (int i = 0; i < 20000; ++i) {
        const double x = t.ranf();
        if (!(x >= 0 && x < 1)) in_range[k] = false;
      }
    });
  for (auto& th : threads) th.join();
  for (bool ok : in_range) EXPECT_TRUE(ok);
  // 80000 draws in any interleaving leave the generators where 80000 serial draws do.
  RANTABLE serial;
  serial.seed(5);
  for (int i = 0; i < 80000; ++i) serial.ranf();
  EXPECT_EQ(t.ix1, serial.ix1);
  EXPECT_EQ(t.ix2, serial.ix2);
  EXPECT_EQ(t.ix3, serial.ix3);
}

TEST(RANTABLE, PrintShowsStatesAndTable) {
  RANTABLE t;
  t.seed(1);
  FILE* f = tmpfile();
  t.print(f);
  fflush(f);
  std::string out(static_cast<size_t>(ftell(f)), '\0');
  rewind(f);
  ASSERT_EQ(fread(out.data(), 1, out.size(), f), out.size());
  fclose(f);
  char head[128];
  snprintf(head, sizeof head, "RANTABLE @%p IX(125261,42576,14437) RM(3.85802e-06,7.43738e-06)\nTABLE:\n[0] 0.952891\n",
           static_cast<void*>(&t));
  EXPECT_EQ(out.substr(0, strlen(head)), head);
  EXPECT_NE(out.find("\n[96] "), std::string::npos);
  EXPECT_EQ(out.find("[97]"), std::string::npos);
}
