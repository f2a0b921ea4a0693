// The vector family contract, told on DVector (and LVector where integer prints make the
// layouts exact): storage and byte tallies, growth, views, reference guards and print layouts.
#include "vector/VectorHeader.h"

#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "base/BThread.h"
#include "vector/DVector.h"
#include "vector/LVector.h"
#include "support/LogCapture.h"
#include "support/VectorTestSupport.h"

namespace {

// Reads the tally of the calling thread, so a test must take both readings on the same thread. The
// tests compare differences, which keeps storage held elsewhere out of the result.
int64_t bytes_now() { return find_thread_record(-1)->bytes_in_use; }

// Expected texts format addresses with the same %p as the messages, because the look of a pointer,
// above all a null one, depends on the platform.
std::string pointer_text(const void* p) {
  char text[32];
  snprintf(text, sizeof text, "%p", p);
  return text;
}

// Element i holds i, so a printed value also tells its position. Growth by push leaves zeroed
// spare elements behind the length: three pushes give limit 8, and elements 4 to 8 read as 0.
LVector counting(int n) {
  LVector v;
  for (int i = 1; i <= n; ++i) v.push(i);
  return v;
}

}  // namespace

TEST(VectorHeader, CreateWithoutLimitHoldsNoStorage) {
  for (int length : {0, -1}) {
    const int64_t before = bytes_now();
    DVector v;
    // With limit 0 the length is stored as given, even -1, and nothing is allocated. A length
    // above 0 would raise the limit, as the next test shows.
    v.create(length, 0);
    EXPECT_EQ(v.data, nullptr);
    EXPECT_EQ(v.length, length);
    EXPECT_EQ(v.limit(), 0);
    EXPECT_EQ(bytes_now(), before);
  }
}

TEST(VectorHeader, CreateZeroesLimitPlusOneElementsAndCountsThem) {
  const int64_t before = bytes_now();
  {
    DVector v;
    // The limit asked for is below the length, so the length wins and the limit becomes 5.
    // Elements 0 to 5 are allocated, which is 6 doubles or 48 bytes.
    v.create(5, 3);
    EXPECT_EQ(v.length, 5);
    EXPECT_EQ(v.limit(), 5);
    EXPECT_EQ(v.view_mark(), 0);
    EXPECT_EQ(v.owner, find_thread_record(-1)->index);
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(v[i], 0.0) << i;
    EXPECT_EQ(bytes_now() - before, 48);
  }
  // Leaving the block destroys the vector, and its destructor must take the same 48 bytes off the
  // tally.
  EXPECT_EQ(bytes_now(), before);
}

// A full vector grows to limit * 5 / 4 + 8 in integer arithmetic: 0 gives 8, 8 gives 18, 18 gives
// 22 + 8 = 30, 30 gives 37 + 8 = 45, 45 gives 56 + 8 = 64 and 64 gives 80 + 8 = 88. Push returns
// the new length.
TEST(VectorHeader, PushGrowsByFiveQuartersPlusEight) {
  const int64_t before = bytes_now();
  DVector v;
  const int expected_limits[] = {8, 18, 30, 45, 64, 88};
  int next = 0;
  int last_limit = 0;
  for (int i = 1; i <= 88; ++i) {
    EXPECT_EQ(v.push(i), i);
    if (v.limit() != last_limit) {
      ASSERT_LT(next, 6);
      EXPECT_EQ(v.limit(), expected_limits[next++]) << "push " << i;
      last_limit = v.limit();
    }
    if (i == 1) {
      // Limit 8 means 9 doubles, 72 bytes. The ninth push moves to limit 18, and 19 doubles are
      // 152 bytes, so the old block must already be off the tally.
      EXPECT_EQ(bytes_now() - before, 72);
    } else if (i == 9) {
      EXPECT_EQ(bytes_now() - before, 152);
    }
  }
  EXPECT_EQ(next, 6);
  for (int i = 1; i <= 88; ++i) ASSERT_EQ(v[i], i);
  v.release();
  EXPECT_EQ(bytes_now(), before);
}

TEST(VectorHeader, ResizeWithinLimitOnlySetsTheLength) {
  DVector v(6, 10);
  for (int i = 1; i <= 6; ++i) v[i] = i;
  const int64_t before = bytes_now();
  v.resize(3, 0);
  EXPECT_EQ(v.length, 3);
  EXPECT_EQ(v.limit(), 10);
  // Growing back within the limit neither clears nor moves anything, so elements 4 to 6 still hold
  // what they had before the shrink. Code that needs zeros there has to write them.
  v.resize(6, 0);
  EXPECT_EQ(v[4], 4.0);
  EXPECT_EQ(v[6], 6.0);
  EXPECT_EQ(bytes_now(), before);
}

TEST(VectorHeader, ResizeBeyondLimitCopiesEverythingAndZeroesTheRest) {
  DVector v(10, 10);
  for (int i = 0; i <= 10; ++i) v[i] = 100 + i;  // element 0 and the spare ones move too
  // The shorter length puts elements 5 to 10 outside the vector. They must survive the move all
  // the same, because the copy goes by the old limit and not by the length.
  v.length = 4;
  const int64_t before = bytes_now();
  v.resize(12, 0);
  EXPECT_EQ(v.limit(), 12);
  EXPECT_EQ(v.length, 12);
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(v[i], 100 + i) << i;
  EXPECT_EQ(v[11], 0.0);
  EXPECT_EQ(v[12], 0.0);
  // The limit rises from 10 to 12, so the tally grows by two doubles, 16 bytes.
  EXPECT_EQ(bytes_now() - before, 16);
}

TEST(VectorHeader, ReleaseTwiceAndReleaseOfEmptyAreHarmless) {
  const int64_t before = bytes_now();
  DVector v(4);
  // The first release sets data, length and limit to zero, which is what lets the second one find
  // nothing to give back and leave the tally alone.
  v.release();
  v.release();
  DVector empty;
  empty.release();
  EXPECT_EQ(v.data, nullptr);
  EXPECT_EQ(v.length, 0);
  EXPECT_EQ(v.limit(), 0);
  EXPECT_EQ(bytes_now(), before);
}

TEST(VectorHeader, StorageIsCountedAgainstTheCallingThread) {
  const int64_t main_before = bytes_now();
  int64_t counted = -1, after_release = -1;
  // The worker reports through references to locals of the test, so those must outlive it and may
  // be read only after wait() has returned.
  class Worker : public BThread {
  public:
    Worker(int64_t& counted, int64_t& after) : BThread(stdout, stdout), counted_(counted), after_(after) {}

  protected:
    void run() override {
      // The record has to be looked up inside run(), on the worker itself; looked up in the
      // constructor it would be the record of the creating thread.
      ThreadRecord* r = find_thread_record(-1);
      const int64_t start = r->bytes_in_use;
      LVector v(9, "worker");
      counted_ = r->bytes_in_use - start;
      v.release();
      after_ = r->bytes_in_use - start;
    }

  private:
    int64_t& counted_;
    int64_t& after_;
  };
  {
    Worker w(counted, after_release);
    ASSERT_EQ(w.start(), 0);
    w.wait();
  }
  // Limit 9 means ten 4-byte elements, 40 bytes, all booked on the worker while the main thread's
  // tally stays as it was.
  EXPECT_EQ(counted, 40);
  EXPECT_EQ(after_release, 0);
  EXPECT_EQ(bytes_now(), main_before);
}

TEST(VectorHeader, ViewsReadAndWriteTheBaseAndRefuseStorageChanges) {
  DVector base(6);
  for (int i = 1; i <= 6; ++i) base[i] = i;
  const int64_t before = bytes_now();
  DVector view("part");
  // The offset counts elements to skip: with offset 2, view[1] is base[3] and view[3] is base[5].
  // Element 0 of the view is therefore base[2], which is why its data pointer is base.data + 2.
  view.set_view(base, 2, 3);
  EXPECT_EQ(view.view_mark(), 1);
  EXPECT_EQ(view.length, 3);
  EXPECT_EQ(view.limit(), 3);
  EXPECT_EQ(view[1], 3.0);
  view[3] = 50;
  EXPECT_EQ(base[5], 50.0);

  std::string log;
  EXPECT_EQ(raised([&] { view.resize(4, 0); }, &log), "Illegal DVector Reference Resize");
  char line[200];
  // The log line gives the view's own address, its name, the length and limit asked for, then the
  // state before the call. It is built here because it holds two addresses that change from run to
  // run.
  snprintf(line, sizeof line, "RESIZE %p part(4,0) was (3,3,%p) REF=1\n", static_cast<void*>(&view),
           static_cast<void*>(base.data + 2));
  EXPECT_NE(log.find(line), std::string::npos) << log;
  EXPECT_NE(log.find("TRAP: Illegal DVector Reference Resize\n"), std::string::npos) << log;
  EXPECT_EQ(raised([&] { view.release(); }), "Illegal DVector Reference Release");
  // A refused call must leave the view untouched, since the raise comes before any field or tally
  // changes.
  EXPECT_EQ(view.data, base.data + 2);
  EXPECT_EQ(view.length, 3);
  EXPECT_EQ(view.limit(), 3);
  EXPECT_EQ(bytes_now(), before);

  // A view too short for a copy raises there; a long enough one writes into the base.
  DVector source(2);
  source[1] = -1;
  source[2] = -2;
  // Two elements fit the view's limit of 3, so the copy needs no new storage and goes through to
  // base[3] and base[4]. The five elements of the longer vector would need a resize, which a view
  // refuses.
  view.copy(source);
  EXPECT_EQ(base[3], -1.0);
  EXPECT_EQ(base[4], -2.0);
  DVector longer(5);
  EXPECT_EQ(raised([&] { view.copy(longer); }), "Illegal DVector Reference Resize");

  // Clearing the view takes off the mark, and from then on release and resize are accepted again.
  // The base keeps its own storage throughout.
  view.clear_view();
  EXPECT_EQ(view.view_mark(), 0);
  EXPECT_NO_THROW(view.release());
  EXPECT_NO_THROW(view.resize(0, 0));
}

TEST(VectorHeader, MarkedButUnaimedViewRefusesResize) {
  DVector view;
  // The mark alone is enough for the refusal; the view has no data yet and its limit is 0.
  view.mark_view();
  EXPECT_EQ(raised([&] { view.resize(2, 2); }), "Illegal DVector Reference Resize");
  EXPECT_EQ(raised([&] { view.release(); }), "Illegal DVector Reference Release");
  view.clear_view();
}

TEST(VectorHeader, MoveHandsOverStorageAndMark) {
  DVector base(4);
  DVector view;
  view.set_view(base, 0, 4);
  DVector receiver;
  // The receiver takes pointer, length and mark together, so it is now the view. The source ends
  // with limit_word 0, that is with neither limit nor mark.
  receiver.move(view);
  EXPECT_EQ(receiver.view_mark(), 1);
  EXPECT_EQ(receiver.data, base.data);
  EXPECT_EQ(view.data, nullptr);
  EXPECT_EQ(view.length, 0);
  EXPECT_EQ(view.limit_word, 0);

  // Moving into a view that holds storage raises the release error.
  DVector owned(3);
  // Move first releases what the receiver holds, and a view refuses that. The raise comes before
  // the source is touched, so it still owns its three elements.
  EXPECT_EQ(raised([&] { receiver.move(owned); }), "Illegal DVector Reference Release");
  EXPECT_EQ(owned.length, 3);
  receiver.clear_view();

  // Owned storage moves without being recounted.
  const int64_t before = bytes_now();
  DVector taker(1);
  const int64_t with_taker = bytes_now();
  taker.move(owned);
  // The taker gives up its own two doubles, 16 bytes. The storage it receives was already counted
  // and is not added again.
  EXPECT_EQ(bytes_now(), with_taker - 16);
  EXPECT_EQ(taker.length, 3);
  EXPECT_EQ(owned.data, nullptr);
  taker.release();
  // The first reading included the four doubles of the moved vector, so releasing them ends 32
  // bytes below it.
  EXPECT_EQ(bytes_now(), before - 32);
}

TEST(VectorHeader, CopyKeepsALargerLimitAndTakesTheSourcesOtherwise) {
  DVector source(3, 7);
  for (int i = 1; i <= 3; ++i) source[i] = i * 1.5;
  DVector large(1, 20);
  // Limit 20 has room for three elements and is kept. Limit 2 has not, so the small vector takes
  // the source's limit of 7 and not just its length of 3.
  large.copy(source);
  EXPECT_EQ(large.limit(), 20);
  EXPECT_EQ(large.length, 3);
  EXPECT_EQ(large[3], 4.5);
  DVector small(1, 2);
  small.copy(source);
  EXPECT_EQ(small.limit(), 7);
  EXPECT_EQ(small.length, 3);
  EXPECT_EQ(small[2], 3.0);
  // Copying a vector onto itself must leave it as it is.
  small.copy(small);
  EXPECT_EQ(small.length, 3);
}

TEST(VectorHeader, LoadResizesToTheCount) {
  const double values[] = {2.5, -1, 7};
  DVector v(1);
  // The C array counts from 0 and the vector from 1, so values[0] lands in v[1].
  v.load(values, 3);
  EXPECT_EQ(v.length, 3);
  EXPECT_EQ(v[1], 2.5);
  EXPECT_EQ(v[3], 7.0);
}

TEST(VectorHeader, ReferenceFormGuardsRaiseTheirTexts) {
  DVector v(2, 5);
  const std::string p = pointer_text(v.data);
  // These guards raise even on a vector that owns its storage. The text repeats the arguments
  // unchanged, -1 included, followed by length, limit and address.
  EXPECT_EQ(raised([&] { v.ref_create(3, 4); }), "CREATE DVECTORREF(3,4) was(2,5," + p + ")");
  EXPECT_EQ(raised([&] { v.ref_resize(6, -1); }), "RESIZE DVECTORREF(6,-1) was(2,5," + p + ")");
  EXPECT_EQ(raised([&] { v.ref_release(); }), "RELEASE DVECTORREF was(2,5," + p + ")");
  EXPECT_EQ(v.length, 2);
}

TEST(VectorHeader, FamilyTextsCarryTheFamilyName) {
  LVector base(3);
  LVector view;
  view.set_view(base, 0, 3);
  EXPECT_EQ(raised([&] { view.resize(5, 5); }), "Illegal LVector Reference Resize");
  EXPECT_EQ(raised([&] { view.release(); }), "Illegal LVector Reference Release");
  view.clear_view();
}

// Mends of the contract: a second create would lose the first storage uncounted, and a
// limit of 2^27 or more does not fit the limit word.
TEST(VectorHeader, CreateOnHeldStorageAndOversizedLimitsRaise) {
  DVector v(2);
  const std::string p = pointer_text(v.data);
  EXPECT_EQ(raised([&] { v.create(4, 4); }), "DVector::create on held storage (2,2," + p + ")");
  EXPECT_EQ(v.length, 2);

  const int64_t before = bytes_now();
  // 1 << 27 is 134217728, one more than the largest limit. The check comes before any allocation,
  // so the old storage and the tally stay as they were.
  EXPECT_EQ(raised([&] { v.resize(1 << 27, 0); }), "DVector::resize limit 134217728 exceeds 134217727");
  EXPECT_EQ(v.limit(), 2);
  DVector fresh;
  EXPECT_EQ(raised([&] { fresh.create(0, 1 << 28); }), "DVector::create limit 268435456 exceeds 134217727");
  EXPECT_EQ(fresh.data, nullptr);
  EXPECT_EQ(bytes_now(), before);

  DVector owner(3);
  EXPECT_EQ(raised([&] { owner.set_view(v, 0, 1); }),
            "DVector::set_view on held storage (3,3," + pointer_text(owner.data) + ")");
}

TEST(VectorHeader, PrintHeaderShowsOwningAndViewForms) {
  DVector empty;
  // The caller passes the ending, so the header can close a line or be continued on it. A view
  // differs by the /Ref/ in front of the bracket.
  EXPECT_EQ(captured([&](FILE* f) { empty.print_header(f, "v", "\n"); }), "v(0,0," + pointer_text(nullptr) + ")\n");
  DVector base(4);
  DVector view;
  view.set_view(base, 1, 2);
  EXPECT_EQ(captured([&](FILE* f) { view.print_header(f, "w", ";"); }),
            "w/Ref/(2,2," + pointer_text(base.data + 1) + ");");
  view.clear_view();
}

// One print call and its whole expected output. The vector comes from counting(count), and what
// names the case when a comparison fails.
struct LayoutCase {
  const char* what;
  std::function<void(const LVector&, FILE*)> print;
  int count;
  const char* text;
};

TEST(VectorHeader, PrintLayouts) {
  // The last two numbers of a print call are the column width and the elements per row. The range
  // prints end a line only when the row is full: 3 to 7 in twos stops after 7 without a newline, 3
  // to 6 ends with one. A range past the length shows the zeroed spare elements, and a row size of
  // 0 counts as 1.
  const LayoutCase cases[] = {
      {"print", [](const LVector& v, FILE* f) { v.print(f, "Title", 4, 5); }, 12,
       "\n        Title\n"
       "    1 |    1   2   3   4   5\n"
       "    6 |    6   7   8   9  10\n"
       "   11 |   11  12\n"},
      {"print empty", [](const LVector& v, FILE* f) { v.print(f, "T", 4, 5); }, 0, "\n        T\n"},
      {"print_labelled", [](const LVector& v, FILE* f) { v.print_labelled(f, "ab:", 3, 2); }, 5,
       "ab:  1  2\n   |   3  4\n   |   5\n"},
      {"print_labelled empty", [](const LVector& v, FILE* f) { v.print_labelled(f, "ab:", 3, 2); }, 0,
       "ab:\n"},
      {"print_range partial", [](const LVector& v, FILE* f) { v.print_range(f, 3, 7, "R", 2, 2); }, 9,
       "\n        R\n    3 |  3 4\n    5 |  5 6\n    7 |  7"},
      {"print_range full", [](const LVector& v, FILE* f) { v.print_range(f, 3, 6, "R", 2, 2); }, 9,
       "\n        R\n    3 |  3 4\n    5 |  5 6\n"},
      {"print_range beyond length", [](const LVector& v, FILE* f) { v.print_range(f, 2, 4, "R", 2, 5); }, 3,
       "\n        R\n    2 |  2 3 0"},
      {"print_range empty", [](const LVector& v, FILE* f) { v.print_range(f, 4, 3, "R", 2, 2); }, 9,
       "\n        R\n"},
      {"print_range_labelled", [](const LVector& v, FILE* f) { v.print_range_labelled(f, 2, 6, "xy", 2, 2); }, 9,
       "xy  |  2 3\n  |  4 5\n  |  6"},
      {"print_range_labelled empty", [](const LVector& v, FILE* f) { v.print_range_labelled(f, 6, 2, "xy", 2, 2); }, 9,
       ""},
      {"print_rows", [](const LVector& v, FILE* f) { v.print_rows(f, 3, 2); }, 3, "  1  2\n  3\n"},
      {"print_rows empty", [](const LVector& v, FILE* f) { v.print_rows(f, 3, 2); }, 0, ""},
      {"print_hex_labelled", [](const LVector& v, FILE* f) { v.print_hex_labelled(f, "h=", 3, 4); }, 5,
       "h=  1h  2h  3h  4h\n  |   5h\n"},
      {"rows of at least one", [](const LVector& v, FILE* f) { v.print_rows(f, 2, 0); }, 2, " 1\n 2\n"},
  };
  for (const LayoutCase& c : cases) {
    LVector v = counting(c.count);
    EXPECT_EQ(captured([&](FILE* f) { c.print(v, f); }), c.text) << c.what;
  }
}

TEST(VectorHeader, PrintRangeBeyondTheStorageRaises) {
  LVector v = counting(3);
  // The bound is the limit and not the length: three pushes give limit 8, so index 9 is the first
  // to raise.
  EXPECT_EQ(raised([&] { captured([&](FILE* f) { v.print_range(f, 2, v.limit() + 1, "R", 2, 2); }); }),
            "Index Error [9] of 8 in LVector (null)");
}

TEST(VectorHeader, DoublePrintsUseSignificantDigits) {
  DVector v;
  v.push(1.5, -2, 1234.5);
  // Seven significant digits are shown with trailing zeros kept, so the decimals shrink as the
  // number grows: 1.500000 but 1234.500.
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "D", 8, 2); }),
            "\n        D\n    1 |   1.500000 -2.000000\n    3 |   1234.500\n");
  // Hexadecimal prints show the bit pattern of the double.
  DVector one;
  one.push(1.0);
  EXPECT_EQ(captured([&](FILE* f) { one.print_hex_labelled(f, "x", 17, 1); }), "x 3ff0000000000000h\n");
}
