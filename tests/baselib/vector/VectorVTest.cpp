// DVectorV and LVectorV: vectors of vector addresses: extension with new vectors, release of
// the vectors pointed at, copies into the slots, the list vocabulary on addresses and the
// nested prints over the vectors pointed at.
#include "vector/VectorV.h"

#include <gtest/gtest.h>

#include "vector/DVectorV.h"
#include "vector/LVectorV.h"
#include "support/VectorTestSupport.h"

using namespace vector_test;

namespace {

template <class VV>
class AddressFamily : public ::testing::Test {};
using AddressFamilies = ::testing::Types<DVectorV, LVectorV>;
// Each typed test below runs for both families, so the element type is derived from the address
// type of the slots.
TYPED_TEST_SUITE(AddressFamily, AddressFamilies);

}  // namespace

TYPED_TEST(AddressFamily, ExtendMakesEmptyVectors) {
  using VV = TypeParam;
  const int64_t before = bytes_now();
  VV v;
  v.extend(3);
  // An extension adds at least 8 slots, so asking for 3 gives limit 8, and the next one gives 8 *
  // 5 / 4 + 8 = 18. A larger request is used as it is: 22 + 40 = 62.
  EXPECT_EQ(v.limit(), 8);
  EXPECT_EQ(v.length, 0);
  EXPECT_EQ(bytes_now() - before, 9 * 8);  // the address array only
  for (int i = 1; i <= 8; ++i) {
    ASSERT_NE(v[i].p, nullptr);
    EXPECT_EQ(v[i]->length, 0);
  }
  EXPECT_EQ(v[0].p, nullptr);
  v[8]->push(5);
  auto* eighth = v[8].p;
  v.extend(3);
  EXPECT_EQ(v.limit(), 18);
  // Only the array of addresses is moved by an extension, so pointers to the vectors themselves
  // stay valid.
  EXPECT_EQ(v[8].p, eighth);  // vectors keep their address
  EXPECT_EQ((*v[8])[1], 5);
  v.extend(40);
  EXPECT_EQ(v.limit(), 18 * 5 / 4 + 40);
  // The tally returns to its start only if the storage of the eighth vector is given back along
  // with the address array.
  v.release_all(true);
  EXPECT_EQ(v.limit(), 0);
  EXPECT_EQ(bytes_now(), before);
}

TYPED_TEST(AddressFamily, FillLoadAndViews) {
  using VV = TypeParam;
  using V = std::remove_pointer_t<decltype(std::declval<VV>()[1].p)>;
  V model;
  model.push(1, 2);
  VV v;
  // Resize makes slots but no vectors, so both addresses are null until fill supplies them.
  v.resize(2, 0);
  v.fill(model);  // null slots get vectors
  EXPECT_EQ((*v[2])[2], 2);
  V other;
  other.push(9);
  V* sources[] = {&other, &model, &other};
  v.load(sources, 3);
  EXPECT_EQ(v.length, 3);
  EXPECT_EQ(values(*v[1]), values(other));
  EXPECT_EQ(values(*v[2]), values(model));
  // Load copies the elements into vectors of its own and does not keep the addresses given. This
  // matters because release_all below also releases the vectors pointed at, and the sources are
  // locals.
  EXPECT_NE(v[3].p, &other);

  VV base;
  base.resize(3, 0);
  VV view;
  view.set_view(base, 0, 3);
  const std::string family = VV::traits::family;
  EXPECT_EQ(raised([&] { view.resize(4, 0); }), "Illegal " + family + " Reference Resize");
  EXPECT_EQ(raised([&] { view.release(); }), "Illegal " + family + " Reference Release");
  view.clear_view();
  v.release_all(true);
}

TYPED_TEST(AddressFamily, PrintsSkipNullSlots) {
  using VV = TypeParam;
  VV v;
  v.resize(3, 0);
  // Slot 2 stays null and slot 3 points at an empty vector, so the prints meet both cases. The
  // full print skips only the null slot; in the compact one the two together leave a single line
  // of dots.
  v[1] = new std::remove_pointer_t<decltype(v[1].p)>();
  v[1]->push(4);
  v[3] = new std::remove_pointer_t<decltype(v[1].p)>();
  const std::string one = captured([&](FILE* f) { v[1]->print(f, "p[1]", 2, 4); });
  const std::string three = captured([&](FILE* f) { v[3]->print(f, "p[3]", 2, 4); });
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "p", 2, 4); }), "p(3)" + one + three);
  EXPECT_EQ(captured([&](FILE* f) { v.print_compact(f, "p", 2, 4); }),
            "p(3)\n" + captured([&](FILE* f) { v[1]->print_labelled(f, "p[1]", 2, 4); }) + "..\n");
  EXPECT_EQ(captured([&](FILE* f) { v.print_header(f, "h", ""); }),
            std::string("h ") + VV::traits::family + "(3,3," + pointer_text(v.data) + ")");
  v.release_all(true);
}

TEST(LVectorV, ListVocabularyOnAddresses) {
  LVector a, b, c;
  LVectorV v;
  // push_unique passes over null and addresses already present and returns the length or position,
  // while push stores null like any other address.
  EXPECT_EQ(v.push_unique(nullptr), 0);
  EXPECT_EQ(v.length, 0);
  EXPECT_EQ(v.push(&a, nullptr, &b), 3);
  EXPECT_EQ(v.push_unique(&b), 3);
  EXPECT_EQ(v.find(&c), 0);
  EXPECT_EQ(v.find(nullptr), 2);
  // The null in slot 2 is dropped and the rest keep their order, leaving &a and &b. The next call
  // then adds only &c.
  v.compact();
  EXPECT_EQ(v.length, 2);
  v.push_unique(&c, nullptr, &a);
  EXPECT_EQ(v.length, 3);
  v.remove_ordered(&a);
  EXPECT_EQ(v[1].p, &b);
  EXPECT_EQ(v.pop(), &c);
  EXPECT_EQ(v.pop_front(), &b);
  EXPECT_EQ(v.pop(), nullptr);

  // Address order is the order of the objects in one array.
  LVector block[4];
  LVectorV sorted;
  sorted.insert_sorted(&block[2]);
  sorted.insert_sorted(&block[0]);
  sorted.insert_sorted(&block[3]);
  // An address already present is not inserted again, so four calls leave three entries.
  sorted.insert_sorted(&block[0]);
  EXPECT_EQ(sorted.length, 3);
  EXPECT_EQ(sorted[1].p, &block[0]);
  EXPECT_EQ(sorted[3].p, &block[3]);
  EXPECT_EQ(sorted.bracket(&block[2], 0, 0), 2);
  int hint = 0;
  // &block[1] is not in the list; the answer is position 1, the last entry below it.
  EXPECT_EQ(sorted.locate(&block[1], &hint), 1);
  LVectorV other;
  other.push(&block[3], nullptr, &block[1]);
  LVectorV both;
  // The first operand is neither sorted nor free of nulls; only &block[3] is in both lists.
  EXPECT_EQ(both.intersect(other, sorted), 1);
  EXPECT_EQ(both[1].p, &block[3]);
}

TEST(LVectorV, BlockPrint) {
  LVectorV v;
  v.extend(1);
  // Extend has already put vectors into slots 1 to 8, so raising the length by hand exposes two
  // usable ones. The first stays empty and prints only its heading.
  v.length = 2;
  v[2]->push(3);
  EXPECT_EQ(captured([&](FILE* f) { v.print_blocks(f, "blocks"); }),
            "blocks\n\n        Block 1\n\n        Block 2\n    1 |       3\n");
  v.release_all(true);
}
