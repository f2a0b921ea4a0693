// IVector: 16-bit signed storage and arithmetic, the sign-extended hexadecimal print and the
// basis code listing.
#include "vector/IVector.h"

#include <gtest/gtest.h>

#include "vector/BasisCode.h"
#include "support/VectorTestSupport.h"

using namespace vector_test;

namespace {
using Values = std::vector<int64_t>;

IVector make(const Values& xs) { return vector_of<IVector>(xs); }
}  // namespace

TEST(IVector, SixteenBitSignedOperations) {
  run_cases<IVector, int64_t>({
      {"push 32768", {}, [](IVector& v) { return v.push(32768); }, 1, {-32768}},
      {"push 65537", {}, [](IVector& v) { return v.push(65537); }, 1, {1}},
      {"push_unique_nonzero 65536", {}, [](IVector& v) { return v.push_unique_nonzero(65536); }, 0, {}},
      {"pop sign-extends", {-5}, [](IVector& v) { return v.pop(); }, -5, {}},
      {"negate", {-32768, 1}, [](IVector& v) { v.negate(); return 0; }, 0, {-32768, -1}},
      {"abs", {-5, -32768}, [](IVector& v) { v.abs(); return 0; }, 0, {5, -32768}},
      {"div -32768 by -1", {-32768}, [](IVector& v) { v.div(make({-1})); return 0; }, 0, {-32768}},
      {"div truncates", {-7}, [](IVector& v) { v.div(make({2})); return 0; }, 0, {-3}},
      {"divc by the low 16 bits", {10}, [](IVector& v) { v.divc(65535); return 0; }, 0, {-10}},
      {"mulc wraps", {20000}, [](IVector& v) { v.mulc(2); return 0; }, 0, {-25536}},
      {"addw in 32 bits", {1}, [](IVector& v) { v.addw(70000, make({1})); return 0; }, 0, {4465}},
      {"sort signed", {3, -1, 2}, [](IVector& v) { v.sort(); return 0; }, 0, {-1, 2, 3}},
      {"copy_swapped 1", {}, [](IVector& v) { v.copy_swapped(make({1})); return 0; }, 0, {256}},
      {"copy_swapped 258", {}, [](IVector& v) { v.copy_swapped(make({258})); return 0; }, 0, {513}},
      {"find_magnitude of -32768", {32767, -32768}, [](IVector& v) { return v.find_magnitude(-32768); }, 2, {32767, -32768}},
      {"find_magnitude", {4, -9}, [](IVector& v) { return v.find_magnitude(9); }, 2, {4, -9}},
      {"bracket signed", {-20, -10, 5}, [](IVector& v) { return v.bracket(-15, 0, 0); }, 1, {-20, -10, 5}},
      {"fill_range", {}, [](IVector& v) { return v.fill_range(0, 3, 10); }, 5, {0, 3, 6, 9, 10}},
      {"fill_range down", {}, [](IVector& v) { return v.fill_range(10, 2, 4); }, 1, {4}},
      {"equal pairwise", {1, 2}, [](IVector& v) { return v.equal(make({2, 1})); }, 0, {1, 2}},
  });
}

TEST(IVector, HexadecimalPrintIsSignExtended) {
  const IVector v = make({-1, 16});
  EXPECT_EQ(captured([&](FILE* f) { v.print_hex_labelled(f, "", 0, 2); }), "ffffffffh10h\n");
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "", 4, 2); }), "\n        \n    1 |   -1  16\n");
}

TEST(IVector, PrintCodesWritesBasisCodes) {
  const IVector v = make({9, 1626, 0});
  EXPECT_EQ(captured([&](FILE* f) { v.print_codes(f, "codes", 99, 2); }),
            "\n        codes\n"
            "    1 | (N1,s0,o0) (S3,s1,o2)A\n"
            "    3 | (.0,s0,o0) \n");
  const IVector empty;
  EXPECT_EQ(captured([&](FILE* f) { empty.print_codes(f, "none", 0, 2); }), "\n        none\n");
}

TEST(IVector, BasisCodeLetters) {
  const struct {
    int16_t code;
    const char* text;
  } cases[] = {
      {0, "(.0,s0,o0) "},   {1, "(N0,s0,o0) "},  {2, "(S0,s0,o0) "},          {3, "(L0,s0,o0) "},
      {4, "(C0,s0,o0) "},   {63, "(?7,s0,o0) "}, {1024 + 3, "(L0,s0,o0)A"}, {960, "(.0,s3,o3) "},
      {-1, "(?7,s3,o3)A"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(captured([&](FILE* f) { print_basis_code(f, c.code); }), c.text) << c.code;
}
