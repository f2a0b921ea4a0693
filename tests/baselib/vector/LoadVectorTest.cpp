// LoadVector: deferred stores recorded as field offsets, written into whichever settings
// record is current at load time, with their kinds, growth, print and the entry-0 check.
#include "vector/LoadVector.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "support/VectorTestSupport.h"

using namespace vector_test;

namespace {

// One field for each type a store can have. On the usual 64-bit layout they fill 24 bytes without
// padding, with limit at offset 4, error at 8 and big at 16.
struct Settings {
  uint8_t order = 0;
  bool smooth = false;
  int16_t level = 0;
  int32_t limit = 0;
  double error = 0;
  int64_t big = 0;
};

}  // namespace

TEST(LoadVector, StoresEveryKindInItsWidth) {
  Settings parsed;
  LoadVector stores;
  // The record is passed along with the field so that the store can keep the distance between them
  // instead of an address. push returns the entry number, counted from 1.
  EXPECT_EQ(stores.push(parsed, parsed.order, uint8_t{3}), 1);
  EXPECT_EQ(stores.push(parsed, parsed.smooth, true), 2);
  stores.push(parsed, parsed.level, int16_t{-2});
  stores.push(parsed, parsed.limit, 70000);
  stores.push(parsed, parsed.error, 1e-300);
  stores.push(parsed, parsed.big, int64_t{1} << 40);
  stores.push(parsed, parsed.limit, 5);  // a later store to the same field wins
  // The field's type picks the kind: 0 for uint8_t, 1 for int16_t, 2 for int32_t, 3 for bool and 4
  // for double. load relies on it to write the right number of bytes.
  EXPECT_EQ(stores.data[1].kind, 0);
  EXPECT_EQ(stores.data[2].kind, 3);
  EXPECT_EQ(stores.data[3].kind, 1);
  EXPECT_EQ(stores.data[4].kind, 2);
  EXPECT_EQ(stores.data[5].kind, 4);
  EXPECT_EQ(parsed.limit, 0);  // nothing is written before load

  // The settings record the stores were recorded against has gone; load writes into the
  // record that is current now.
  auto current = std::make_unique<Settings>();
  stores.load(*current);
  EXPECT_EQ(current->order, 3);
  EXPECT_TRUE(current->smooth);
  EXPECT_EQ(current->level, -2);
  EXPECT_EQ(current->limit, 5);
  EXPECT_EQ(current->error, 1e-300);  // all eight bytes
  // The only set bit of this value lies above the low 32, so a four-byte store would leave 0.
  EXPECT_EQ(current->big, int64_t{1} << 40);
}

TEST(LoadVector, SkipsUnknownKindsAndRefusesStoresOutsideTheRecord) {
  Settings s;
  LoadVector stores;
  // Neither 5 nor -1 is a kind that load writes or print shows, so the entries exist but have no
  // effect.
  stores.push_kind(LoadTarget::of(s, s.limit), 5);
  stores.push_kind(LoadTarget::of(s, s.limit), -1);
  // The 0x55 pattern makes any write visible, even one of zero, and the byte comparison covers the
  // whole record.
  memset(static_cast<void*>(&s), 0x55, sizeof s);
  const Settings before = s;
  stores.load(s);
  EXPECT_EQ(memcmp(&s, &before, sizeof s), 0);
  EXPECT_EQ(captured([&](FILE* f) { stores.print(f, "none"); }), "\n        none\n");

  int32_t outside = 0;
  // The distance to a separate local depends on the stack layout, so only the start of the message
  // is compared.
  EXPECT_EQ(raised([&] { LoadTarget::of(s, outside); }).rfind("LoadVector store at ", 0), 0u);
  LoadVector wide;
  // The store starts inside the record, at 24 - 4 = 20, but its eight bytes would end at 28. The
  // check has to include the width of the value, and it must come before any byte is written, as
  // limit keeping its 7 shows.
  wide.push(LoadTarget{sizeof(Settings) - 4}, 1.5);
  s.limit = 7;
  EXPECT_EQ(raised([&] { wide.load(s); }),
            "LoadVector store at 20 (8 bytes) outside its record of 24 bytes");
  EXPECT_EQ(s.limit, 7);
}

TEST(LoadVector, GrowsByAnEighth) {
  Settings s;
  LoadVector stores;
  const int64_t before = bytes_now();
  // The ninth push finds all 8 entries used and grows the array to 8 * 9 / 8 + 8 = 17.
  const int expected[] = {8, 8, 8, 8, 8, 8, 8, 8, 17, 17};
  for (int i = 0; i < 10; ++i) {
    stores.push(LoadTarget::of(s, s.limit), i);
    EXPECT_EQ(stores.limit(), expected[i]) << i;
  }
  for (int i = 10; i < 18; ++i) stores.push(LoadTarget::of(s, s.limit), i);
  EXPECT_EQ(stores.limit(), 27);  // 17*9/8 + 8
  // The tally counts 28 records, the 27 usable ones plus entry 0.
  EXPECT_EQ(bytes_now() - before, 28 * int64_t{sizeof(LoadRecord)});
  EXPECT_EQ(sizeof(LoadRecord), 24u);
  stores.release();
  EXPECT_EQ(bytes_now(), before);
  LoadVector sized;
  sized.Create(2, 4);
  sized.Resize(3, 9);
  EXPECT_EQ(sized.limit(), 9);
}

TEST(LoadVector, Print) {
  Settings s;
  LoadVector stores;
  stores.push(s, s.order, uint8_t{200});
  stores.push(s, s.level, int16_t{-1});
  stores.push(s, s.limit, -3);
  stores.push(s, s.error, 0.25);
  // print adds each offset to the record it is given, so the expected text is built from the real
  // field addresses. The int16_t -1 is shown as 65535, while the int32_t -3 keeps its sign.
  char a[32], b[32], c[32], d[32];
  snprintf(a, sizeof a, "%8p", static_cast<void*>(&s.order));
  snprintf(b, sizeof b, "%8p", static_cast<void*>(&s.level));
  snprintf(c, sizeof c, "%8p", static_cast<void*>(&s.limit));
  snprintf(d, sizeof d, "%8p", static_cast<void*>(&s.error));
  EXPECT_EQ(captured([&](FILE* f) { stores.print(f, "sel", &s); }),
            std::string("\n        sel\n") + "    1 | " + a + "      200 \n" + "    2 | " + b +
                "    65535 \n" + "    3 | " + c + "       -3 \n" + "    4 | " + d + "     0.25 \n");
}

TEST(LoadVector, WrittenEntryZeroIsRefused) {
  Settings s;
  LoadVector stores;
  stores.push(LoadTarget::of(s, s.limit), 1);
  // Entry 0 is never handed out by push, so a nonzero offset there means that something wrote
  // through index 0.
  stores.data[0].target.offset = 8;
  EXPECT_EQ(raised([&] { stores.release(); }), "LoadVector zero store!");
  // The refused release leaves the entries in place, and a second call then frees them without the
  // test having cleared entry 0.
  EXPECT_EQ(stores.length, 1);
  stores.release();
  EXPECT_EQ(stores.data, nullptr);
}
