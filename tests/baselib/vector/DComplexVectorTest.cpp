// DComplexVector: complex storage and list operations, complex arithmetic without
// conjugation against known identities, the root-modulus norms and the conjugated norms,
// orderings by modulus with their tie rules, the refused square root, byte swapping, threaded
// forms on real teams and the "(%s,%s)" prints.
#include "vector/DComplexVector.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ArithmeticForms.h"
#include "support/VectorTestKit.h"

using namespace vector_test;

namespace {

using Values = std::vector<DComplex>;

constexpr auto make = &vector_of<DComplexVector, DComplex>;

// Repeatable test data: the same n and seed give the same elements, and different seeds give
// operands that differ.
DComplexVector mixed(int n, unsigned seed) {
  DComplexVector v(n, n);
  unsigned s = seed;
  auto next = [&s] {
    // Unsigned arithmetic wraps modulo 2^32, which is well defined. Dropping the low 8 bits leaves
    // 24, so dividing by 2^24 and subtracting 0.5 gives a value from -0.5 up to but not including
    // 0.5.
    s = s * 1664525u + 1013904223u;
    return static_cast<double>(s >> 8) / 16777216.0 - 0.5;
  };
  for (int i = 1; i <= n; ++i) {
    // Two numbers are drawn per element, the real part first; changing that order would change the
    // data.
    const double re = next();
    // Every 13th imaginary part reaches up to about 5e8 while the others stay within 1.5. Such
    // mixed sizes make sums sensitive to the order of addition, which the threaded tests rely on.
    v[i] = {re * 10, next() * (i % 13 == 0 ? 1e9 : 3)};
  }
  return v;
}

using DComplexVectorTeams = WorkerTeamTest;

}  // namespace

TEST(DComplexVector, StorageAndListOperations) {
  const int64_t before = bytes_now();
  {
    DComplexVector v;
    // Two doubles make one complex element, and the new length is returned. The longer calls below
    // therefore add four and five elements.
    EXPECT_EQ(v.push(1, 2), 1);
    EXPECT_EQ(v.limit(), 8);
    // The tally covers limit + 1 elements of 16 bytes: 9 * 16 = 144 here, and 19 * 16 = 304 once
    // the limit is 18.
    EXPECT_EQ(bytes_now() - before, 144);
    EXPECT_EQ(v.push(3, 4, 5, 6, 7, 8, 9, 10), 5);
    EXPECT_EQ(v.push(0, 1, 0, 2, 0, 3, 0, 4, 0, 5), 10);
    EXPECT_EQ(v.limit(), 18);
    EXPECT_EQ(bytes_now() - before, 304);
    EXPECT_EQ(v.pop(), (DComplex{0, 5}));
    // Taking the front element moves the rest down, so 3 + 4i becomes element 1 and 8 of the 10
    // elements remain.
    EXPECT_EQ(v.pop_front(), (DComplex{1, 2}));
    EXPECT_EQ(v.length, 8);
    EXPECT_EQ(v[1], (DComplex{3, 4}));
    DComplexVector w;
    EXPECT_EQ(w.append(v), 8);
    // The return value is the number of elements appended, not the new length: 0 here although w
    // holds 8.
    EXPECT_EQ(w.append(DComplexVector()), 0);
    EXPECT_EQ(values(w), values(v));
    w.fill(-1, 0.5);
    EXPECT_EQ(w[8], (DComplex{-1, 0.5}));
  }
  EXPECT_EQ(bytes_now(), before);

  DComplexVector empty;
  // An empty vector yields 0 + 0i and keeps length 0 instead of raising an error.
  EXPECT_EQ(empty.pop(), (DComplex{0, 0}));
  EXPECT_EQ(empty.pop_front(), (DComplex{0, 0}));
  EXPECT_EQ(empty.length, 0);

  const double pairs[] = {1, -1, 2, -2};
  DComplexVector loaded;
  // The count is in complex elements, so 2 reads four doubles, taken as real and imaginary pairs.
  loaded.load(pairs, 2);
  EXPECT_EQ(values(loaded), (Values{{1, -1}, {2, -2}}));
}

TEST(DComplexVector, ViewsAndReferenceGuardsRaiseTheirTexts) {
  DComplexVector base(4, 4), view;
  // The view refers to the storage of base, so it may neither resize nor release it; both calls
  // raise.
  view.set_view(base, 1, 2);
  std::string log;
  EXPECT_EQ(raised([&] { view.resize(3, 0); }, &log), "Illegal DComplexVector Reference Resize");
  EXPECT_NE(log.find("RESIZE " + pointer_text(&view) + " (null)(3,0) was (2,2,"), std::string::npos)
      << log;
  EXPECT_EQ(raised([&] { view.release(); }), "Illegal DComplexVector Reference Release");
  // Detaches the view from base while base still exists, before either goes out of scope.
  view.clear_view();

  DComplexVector v(2, 5);
  // Taken once for all three texts. They repeat the same length, limit and address, which also
  // shows that a refused call leaves the vector unchanged.
  const std::string p = pointer_text(v.data);
  EXPECT_EQ(raised([&] { v.ref_create(3, 4); }),
            "CREATE DComplexVectorREF(3,4) was(2,5," + p + ")");
  EXPECT_EQ(raised([&] { v.ref_resize(6, -1); }),
            "RESIZE DComplexVectorREF(6,-1) was(2,5," + p + ")");
  EXPECT_EQ(raised([&] { v.ref_release(); }), "RELEASE DComplexVectorREF was(2,5," + p + ")");
}

TEST(DComplexVector, ComplexArithmeticKnownAnswers) {
  const DComplexVector p = make({{3, 4}}), q = make({{1, 2}}), i = make({{0, 1}});
  // A row gives the name, the starting elements, the operation and the expected elements. The
  // operands are p = 3 + 4i, q = 1 + 2i and i. Values are compared exactly, which works because
  // these small whole numbers have exact results.
  const struct {
    const char* what;
    Values start;
    std::function<void(DComplexVector&)> op;
    Values end;
  } cases[] = {
      {"mul", {{1, 2}}, [&](DComplexVector& v) { v.mul(p); }, {{-5, 10}}},
      {"div", {{-5, 10}}, [&](DComplexVector& v) { v.div(p); }, {{1, 2}}},
      {"abs", {{3, 4}, {-1, 0}}, [&](DComplexVector& v) { v.abs(); }, {{5, 0}, {1, 0}}},
      {"abs of v", {}, [&](DComplexVector& v) { v.abs(p); }, {{5, 0}}},
      {"addw",
       {{1, 1}},
       [&](DComplexVector& v) {
         // Adds the weighted operand: i * (1 + 2i) = -2 + i, and 1 + i plus that is -1 + 2i.
         v.addw(q, {0, 1});
       },
       {{-1, 2}}},
      {"subw",
       {{1, 1}},
       [&](DComplexVector& v) {
         v.subw(q, {0, 1});
       },
       {{3, 0}}},
      {"addc",
       {{1, 1}},
       [&](DComplexVector& v) {
         v.addc({2, -3});
       },
       {{3, -2}}},
      {"subc",
       {{1, 1}},
       [&](DComplexVector& v) {
         v.subc({2, -3});
       },
       {{-1, 4}}},
      {"mulc",
       {{1, 2}},
       [&](DComplexVector& v) {
         v.mulc({3, 4});
       },
       {{-5, 10}}},
      {"divc",
       {{-5, 10}},
       [&](DComplexVector& v) {
         v.divc({3, 4});
       },
       {{1, 2}}},
      {"rsubc",
       {{1, 2}},
       [&](DComplexVector& v) {
         // Reversed subtraction, constant minus element: 5i - (1 + 2i) = -1 + 3i.
         v.rsubc({0, 5});
       },
       {{-1, 3}}},
      {"mulc of v",
       {{9, 9}},
       [&](DComplexVector& v) {
         // This form reads its elements from q and overwrites the old 9 + 9i.
         v.mulc({0, 1}, q);
       },
       {{-2, 1}}},
      {"prod", {}, [&](DComplexVector& v) { v.prod(q, p); }, {{-5, 10}}},
      {"quot",
       {},
       [&](DComplexVector& v) {
         v.quot(make({{-5, 10}}), p);
       },
       {{1, 2}}},
      {"twosum",
       {},
       [&](DComplexVector& v) {
         // Here the single factor scales the second operand: q + i * i = 1 + 2i - 1 = 2i. The
         // nested vectors' form with one factor scales the first operand instead, so the argument
         // order must not be carried over.
         v.twosum(q, i, {0, 1});
       },
       {{0, 2}}},
      {"twosum wa wb",
       {},
       [&](DComplexVector& v) {
         // One factor per operand: i * q + 2 * i = (-2 + i) + 2i = -2 + 3i.
         v.twosum(q, i, {0, 1}, {2, 0});
       },
       {{-2, 3}}},
      {"threesum",
       {},
       [&](DComplexVector& v) {
         // The first operand has no factor: q + i * i + 1 * p = (1 + 2i) - 1 + (3 + 4i) = 3 + 6i.
         v.threesum(q, i, p, {0, 1}, {1, 0});
       },
       {{3, 6}}},
      {"threesum w0 w1 w2",
       {},
       [&](DComplexVector& v) {
         // Three factors: 2q = 2 + 4i, i * i = -1 and -i * p = 4 - 3i add up to 5 + i.
         v.threesum(q, i, p, {2, 0}, {0, 1}, {0, -1});
       },
       {{5, 1}}},
  };
  for (const auto& c : cases) {
    // A new vector per row keeps the cases independent. Rows with an empty start also show that
    // the operation sizes its target itself.
    DComplexVector v = make(c.start);
    c.op(v);
    EXPECT_EQ(values(v), c.end) << c.what;
  }

  // No conjugation in dot and selfdot.
  EXPECT_EQ(make({{1, 1}}).dot(make({{1, -1}}), 0), (DComplex{2, 0}));
  EXPECT_EQ(i.selfdot(0), (DComplex{-1, 0}));
  // The plain square, (3 + 4i)^2 = 9 - 16 + 24i; a conjugated product would give 25.
  EXPECT_EQ(p.selfdot(0), (DComplex{-7, 24}));
  EXPECT_EQ(DComplexVector().selfdot(0), (DComplex{0, 0}));

  DComplexVector z = make({{0, 0}});
  z.negate();
  // The sign bits are read because -0.0 == 0.0 is true, so a comparison could not show that zero
  // was negated.
  EXPECT_TRUE(std::signbit(z[1].re) && std::signbit(z[1].im));
  DComplexVector y = make({{1, 2}});
  y.div(make({{0, 0}}));  // not detected: IEEE non-finite parts
  EXPECT_FALSE(std::isfinite(y[1].re));
  EXPECT_FALSE(std::isfinite(y[1].im));
}

// The Part's norms are roots of unconjugated sums, kept for their callers; the conjugated
// forms are the true norms.
TEST(DComplexVector, RootModulusNormsAndTrueNorms) {
  // Starting at -1 makes an output that was not written visible.
  DComplex n1{-1, -1}, n2{-1, -1};
  DComplexVector x;
  // x = 3 + 1 * 4 = 7. The first output is the norm of the result, the second that of the unscaled
  // second operand, 4.
  x.twosum(n1, n2, make({{3, 0}}), make({{4, 0}}), {1, 0});
  EXPECT_EQ(values(x), (Values{{7, 0}}));
  EXPECT_EQ(n1, (DComplex{7, 0}));
  EXPECT_EQ(n2, (DComplex{4, 0}));

  // For [1, i] the unconjugated sum of squares is 0: the root-modulus norm of a nonzero
  // vector vanishes, while the true norm is sqrt(2).
  const DComplexVector a = make({{1, 0}, {0, 1}}), none = make({{0, 0}, {0, 0}});
  x.twosum(n1, n2, a, none, {1, 0});
  EXPECT_EQ(n1, (DComplex{0, 0}));
  double t1 = -1, t2 = -1;
  x.zaxpy_modulus(t1, t2, a, none, {1, 0});
  // Summing |1|^2 + |i|^2 = 2 keeps the norm from vanishing, unlike the sum 1 + i^2 = 0 above.
  EXPECT_EQ(t1, std::sqrt(2.0));
  EXPECT_EQ(t2, 0);
  EXPECT_EQ(a.modulus_norm(0), std::sqrt(2.0));
  EXPECT_EQ(make({{3, 4}}).modulus_norm(0), 5);
  EXPECT_EQ(a.selfdot(0), (DComplex{0, 0}));
  EXPECT_EQ(make({{1, 1}}).hermitian_dot(make({{1, 1}}), 0), (DComplex{2, 0}));
  // Conjugation applies to the left operand: conj(i) * 1 = -i. Conjugating the right one would
  // give +i.
  EXPECT_EQ(make({{0, 1}}).hermitian_dot(make({{1, 0}}), 0), (DComplex{0, -1}));

  DComplexVector r;
  EXPECT_EQ(raised([&] {
              r.zaxpy_modulus(t1, t2, a, make({{1, 1}}), {1, 0});
            }),
            "Length Error 2:1 in DComplexVector::zaxpy_modulus");
}

TEST(DComplexVector, SquareRootIsAlwaysRefused) {
  DComplexVector v = make({{4, 0}}), w = make({{9, 0}});
  EXPECT_EQ(raised([&] { v.vsqrt(w); }), "DComplexVector::vsqrt");
  // Refused in place as well, and the check below shows that v keeps its element.
  EXPECT_EQ(raised([&] { v.vsqrt(v); }), "DComplexVector::vsqrt");
  EXPECT_EQ(values(v), (Values{{4, 0}}));
}

TEST(DComplexVector, OrderingByModulus) {
  DComplexVector s = make({{3, 4}, {1, 0}, {0, -2}}), companion = make({{1, 0}, {2, 0}, {3, 0}});
  // The moduli 5, 1 and 2 are put in ascending order, and the companion goes through the same
  // exchanges, so 1, 2, 3 becomes 2, 3, 1.
  s.sort_with(companion);
  EXPECT_EQ(values(s), (Values{{1, 0}, {0, -2}, {3, 4}}));
  EXPECT_EQ(values(companion), (Values{{2, 0}, {3, 0}, {1, 0}}));

  // Rows hold keys, two tie-breakers and the expected order as positions counted from 1. The
  // tie-breakers matter only where keys are identical: keys 2, 2 with tie1 5, 1 give the order 2,
  // 1. When tie1 is equal too, tie2 decides: moduli 1 and 3 give 1, 2. Moduli 3, 1, 2 give 2, 3, 1
  // without a tie.
  const struct {
    Values keys, tie1, tie2;
    std::vector<int32_t> index;
  } cases[] = {
      {{{1, 0}, {0, 1}}, {}, {}, {2, 1}},  // equal moduli, different values: no tie consulted
      {{{2, 0}, {2, 0}}, {{5, 0}, {1, 0}}, {}, {2, 1}},
      {{{2, 0}, {2, 0}}, {{1, 0}, {5, 0}}, {}, {1, 2}},
      {{{1, 0}, {0, 1}}, {{1, 0}, {5, 0}}, {}, {2, 1}},  // not identical: tie1 not consulted
      {{{2, 0}, {2, 0}}, {{1, 0}, {1, 0}}, {{1, 0}, {0, 3}}, {1, 2}},
      {{{3, 0}, {0, 1}, {-2, 0}}, {}, {}, {2, 3, 1}},
  };
  for (const auto& c : cases) {
    const DComplexVector keys = make(c.keys), tie1 = make(c.tie1), tie2 = make(c.tie2);
    LVector index;
    sort_index_with(keys, index, tie1, tie2);
    EXPECT_EQ(values(index), c.index);
  }

  // Both elements have modulus 1, so lo starts above them and hi below, and a result left at its
  // starting value would be noticed.
  DComplex lo{10, 0}, hi{0, 0};
  make({{1, 0}, {0, 1}}).minmax(lo, hi);  // ties go to the later element
  EXPECT_EQ(lo, (DComplex{0, 1}));
  EXPECT_EQ(hi, (DComplex{0, 1}));
}

// Each double of an element is byte-reversed in place, so the parts stay where they were.
TEST(DComplexVector, ByteSwappedCopyReversesEachPart) {
  const DComplexVector v = make({{1, 0}, {1, 2}});
  DComplexVector s;
  s.copy_swapped(v);
  // The swapped parts are compared as 64-bit patterns copied out with memcpy, since a
  // byte-reversed double has no useful numeric value.
  uint64_t one, two, re, im;
  double x = 1, y = 2;
  memcpy(&one, &x, 8);
  memcpy(&two, &y, 8);
  memcpy(&re, &s[1].re, 8);
  memcpy(&im, &s[1].im, 8);
  EXPECT_EQ(re, __builtin_bswap64(one));
  // An imaginary zero stays zero when its bytes are reversed. Had the whole 16-byte element been
  // reversed, the bytes of the real 1 would be here.
  EXPECT_EQ(im, 0u);
  memcpy(&im, &s[2].im, 8);
  EXPECT_EQ(im, __builtin_bswap64(two));
  DComplexVector back;
  // Reversing twice restores the original values.
  back.copy_swapped(s);
  EXPECT_EQ(values(back), values(v));
}

TEST_F(DComplexVectorTeams, SerialRangeAndThreadedFormsAgreeElementForElement) {
  // An odd length cannot be split evenly among an even number of workers, so chunks of unequal
  // size are covered.
  const int n = 777;
  const DComplexVector a = mixed(n, 1), b = mixed(n, 2), c = mixed(n, 3), start = mixed(n, 4);
  expect_forms_agree<DComplexVector>(a, b, c, start, 300, {0.3, -0.2}, {-1.7, 0.5}, {1.1, 2});
}

TEST_F(DComplexVectorTeams, ThreadedSumsAddDoublePartialsInWorkerOrder) {
  const int n = 777;
  const DComplexVector a = mixed(n, 5), b = mixed(n, 6);
  // The product of the two true norms bounds the modulus of the dot product. Tolerances are taken
  // from it because large terms may cancel, leaving a sum far smaller than its rounding error
  // would suggest.
  const double scale = a.modulus_norm(0) * b.modulus_norm(0);
  for (int w : WorkerTeams::sizes) {
    ServiceThreadVector* team = WorkerTeams::of(w);
    DComplex dot, self, herm;
    double squares = 0;
    // Repeats the team's work serially: one partial sum per chunk, added in worker order.
    // Floating-point addition is not associative, so the exact comparisons below hold only with
    // the same chunks and the same order.
    for (auto [first, last] : service_chunks(n, w)) {
      dot += DComplexVector::dot(a, b, first, last);
      self += a.selfdot(first, last);
      herm += DComplexVector::hermitian_dot(a, b, first, last);
      squares += a.modulus_sum(first, last);
    }
    EXPECT_EQ(a.dot(b, 0, team), dot) << w;
    EXPECT_EQ(a.selfdot(0, team), self) << w;
    EXPECT_EQ(a.hermitian_dot(b, 0, team), herm) << w;
    // The partial sums of squares are added first and the root is taken once at the end; roots of
    // the parts could not simply be added.
    EXPECT_EQ(a.modulus_norm(0, team), std::sqrt(squares)) << w;
    const DComplex serial = a.dot(b, 0);
    // The serial sum adds the terms in a different order, so this comparison needs a tolerance.
    EXPECT_NEAR(a.dot(b, 0, team).re, serial.re, 1e-13 * scale);
    EXPECT_NEAR(a.dot(b, 0, team).im, serial.im, 1e-13 * scale);
  }

  // The norm-returning forms on every team: the result of the serial form and norms within
  // the last bits.
  DComplexVector serial;
  DComplex sz, sxb;
  serial.twosum(sz, sxb, a, b, {0.25, -1});
  double tz, txb;
  DComplexVector modulus;
  modulus.zaxpy_modulus(tz, txb, a, b, {0.25, -1});
  // Both methods compute the same vector and differ only in the norms they return.
  EXPECT_TRUE(same_elements(modulus, serial));
  for (int w : WorkerTeams::sizes) {
    DComplexVector threaded(n, n);
    DComplex z, xb;
    threaded.zaxpy(z, xb, a, b, {0.25, -1}, WorkerTeams::of(w));
    // Elements must match exactly, since they are computed independently; the norms are sums over
    // chunks and may differ in the last bits.
    EXPECT_TRUE(same_elements(threaded, serial)) << w;
    EXPECT_NEAR(z.re, sz.re, 1e-14 * sz.re) << w;
    EXPECT_NEAR(xb.re, sxb.re, 1e-14 * sxb.re) << w;
    // The norm is a modulus, so it is real although it is returned as a complex number.
    EXPECT_EQ(z.im, 0);
    DComplexVector conj(n, n);
    double cz, cxb;
    conj.zaxpy_modulus(cz, cxb, a, b, {0.25, -1}, WorkerTeams::of(w));
    EXPECT_TRUE(same_elements(conj, serial)) << w;
    EXPECT_NEAR(cz, tz, 1e-14 * tz) << w;
    EXPECT_NEAR(cxb, txb, 1e-14 * txb) << w;
  }
}

TEST(DComplexVector, Prints) {
  const DComplexVector v = make({{1, 0}, {2, -1.5}, {3, 0}});
  // The last argument is the number of elements per row, and the row label is the index of its
  // first element, so the second row starts with 3.
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "c", 4, 2); }),
            "\n        c\n    1 | ( 1.00, 0.00)( 2.00,-1.50)\n    3 | ( 3.00, 0.00)\n");
  EXPECT_EQ(captured([&](FILE* f) { v.print_labelled(f, "z", 3, 2); }),
            "z( 1.0, 0.0)( 2.0,-1.5)\n | ( 3.0, 0.0)\n");
  // Row labels keep the positions in the whole vector, so the range 2 to 3 starts at 2. This form
  // ends without a line break.
  EXPECT_EQ(captured([&](FILE* f) { v.print_range(f, 2, 3, "r", 3, 5); }),
            "\n        r\n    2 | ( 2.0,-1.5)( 3.0, 0.0)");
  // The header shows length 3, limit 8 and the storage address.
  EXPECT_EQ(captured([&](FILE* f) { v.print_header(f, "v", "\n"); }),
            "v(3,8," + pointer_text(v.data) + ")\n");
}
