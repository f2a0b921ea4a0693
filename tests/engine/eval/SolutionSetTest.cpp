// Solution sets and their lists: set-up, resizing, copies with and without rates and
// threads, and repeated destruction.
#include "eval/SolutionSet.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/ServiceThreadVector.h"

namespace {
// Values follow from the 1-based index, so expectations can be worked out by hand: fill(v, 4, 0)
// leaves v[4] at 4, and fill(v, 2, 9) leaves v[2] at 11.
void fill(DVector& v, int n, double base) {
  v.resize(n, n);
  for (int i = 1; i <= n; ++i) v[i] = base + i;
}
}  // namespace

TEST(SolutionSetTest, SetupKeepsWhatIsThere) {
  SolutionSet s;
  s.setup(2, 3, false, nullptr);
  EXPECT_EQ(s.nodal.length, 2);
  EXPECT_EQ(s.global_values.length, 3);
  EXPECT_EQ(s.nodal_rates.length, 0);
  fill(s.nodal[1], 4, 0);
  s.global_values[2] = 7;
  LVector layout(2);
  // A second setup goes from two element vectors to three and turns rates on. It must not start
  // afresh: the 0 passed for the globals means "leave them alone", so the three entries and the 7
  // stored above stay.
  s.setup_named(3, 0, true, &layout, "uset");
  EXPECT_EQ(s.global_values.length, 3) << "nglobal 0 keeps the globals";
  EXPECT_EQ(s.global_values[2], 7);
  EXPECT_EQ(s.nodal[1][4], 4) << "present element vectors are kept";
  EXPECT_EQ(s.nodal_rates.length, 3);
  EXPECT_EQ(s.layout, &layout);
  EXPECT_STREQ(s.name, "uset");
  // The first argument becomes the length and the second a lower bound on the capacity. Element 1
  // grows from 4 entries to 6, keeping entry 4 and reading zero in the new entry 6.
  s.resize_nodes(6, 10);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(s.nodal[k].length, 6);
    EXPECT_GE(s.nodal[k].limit(), 10);
    EXPECT_EQ(s.nodal_rates[k].length, 6);
  }
  EXPECT_EQ(s.nodal[1][4], 4);
  EXPECT_EQ(s.nodal[1][6], 0);
}

TEST(SolutionSetTest, CopiesThreadedAndSerialAgreeAndKeepRates) {
  SolutionSet from(2, 2, false);
  fill(from.nodal[1], 1000, 0.125);
  fill(from.nodal[2], 777, -3.5);
  fill(from.global_values, 2, 9);
  SolutionSet serial(2, 2, true), threaded(2, 2, true);
  // The rates hold 101 to 103 before the copy. The source has none, so copy_from has nothing to
  // put there and 103 must survive.
  fill(serial.nodal_rates[1], 3, 100);
  serial.copy_from(from, nullptr);
  EXPECT_EQ(serial.nodal_rates[1][3], 103) << "a set without rates leaves the rates";
  ServiceThreadVector team(3, stdout, stdout);
  threaded.copy_from(from, &team);
  for (int k = 1; k <= 2; ++k) {
    // Lengths are asserted before the byte comparison below, which would read past the end of a
    // shorter vector.
    ASSERT_EQ(serial.nodal[k].length, from.nodal[k].length);
    ASSERT_EQ(threaded.nodal[k].length, from.nodal[k].length);
    EXPECT_EQ(std::memcmp(&serial.nodal[k][1], &threaded.nodal[k][1], sizeof(double) * from.nodal[k].length), 0);
  }
  EXPECT_EQ(threaded.global_values[2], 11);
}

TEST(SolutionSetTest, ListsCreateAndDestroyHarmlessly) {
  SolutionSetList never;
  never.destroy();
  EXPECT_EQ(never.count, 0);
  SolutionSetList empty;
  empty.create(0);
  EXPECT_EQ(empty.count, 0);
  empty.destroy();
  empty.destroy();
  SolutionSetList modes;
  modes.create(3);
  modes.setup_all_named(2, 1, false, nullptr, "eigu");
  modes.resize_nodes_all(5, 0);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_STREQ(modes[i].name, "eigu");
    EXPECT_EQ(modes[i].nodal[2].length, 5);
  }
  // Two explicit calls are followed by the object's own destructor at the end of the scope, so
  // releasing must leave a state that can be released again.
  SolutionSet s(1, 1, true);
  s.destruct();
  s.destruct();
  EXPECT_EQ(s.nodal.length, 0);
}
