// Labelled curves (candidate rule with a seeded generator), masked pieces, length errors and
// the contour legend's rows, letters and common scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "draw/Drawing.h"
#include "support/DrawTexts.h"
#include "support/DrawWords.h"
#include "support/Raised.h"

namespace {

// Vectors here are indexed from 1, so the first point of the list becomes v[1].
DPoint2Vector points_of(std::initializer_list<DPoint2> list) {
  DPoint2Vector v;
  for (const DPoint2& p : list) v.push(p);
  return v;
}

// The candidate point t (1-based) drawn from a generator seeded like the drawing's.
DPoint2 candidate(uint32_t seed, int t, const DPoint2Vector& P) {
  // Repeats the label's random choice independently of the drawing. One generator value is used
  // per candidate, so the t-th candidate needs t draws.
  std::mt19937 g(seed);
  uint32_t r = 0;
  for (int i = 0; i < t; ++i) r = g();
  // The low 15 bits choose the segment's end point k from 2 to P.length; four points give 2, 3 or
  // 4. P needs at least two points, since one point would make the modulus zero.
  const int k = static_cast<int>((r & 0x7fff) % uint32_t(P.length - 1)) + 2;
  // The next three bits choose one of eight positions at the middle of an eighth: the value 3
  // gives 3.5 * 0.125 = 0.4375. This is the weight of P[k - 1], so a larger s lies nearer the
  // segment's start.
  const double s = (((r >> 15) & 7) + 0.5) * 0.125;
  return {s * P[k - 1].x + (1 - s) * P[k].x, s * P[k - 1].y + (1 - s) * P[k].y};
}

TEST(DrawingLegend, FirstLabelTakesTheFirstCandidateOnItsSegment) {
  Drawing d;
  d.seed_labels(11);
  d.x_text_unit = d.y_text_unit = 1;
  const DPoint2Vector P = points_of({{0, 0}, {1, 0}});
  DPoint2Vector placed;
  // With no label placed yet there is nothing to keep a distance from, so the first candidate is
  // accepted.
  d.labelled_curve(P, placed, "u");
  ASSERT_EQ(placed.length, 1);
  const DPoint2 c = candidate(11, 1, P);
  EXPECT_EQ(placed[1].x, c.x);
  EXPECT_EQ(placed[1].y, 0);
  // One of the eight positions 1/16 .. 15/16 from point 2 towards point 1.
  const double s = 1 - c.x;
  // The possible values of s are odd sixteenths, which binary floating point holds exactly, so s *
  // 16 is an odd integer and the comparison can be exact.
  EXPECT_EQ(std::fmod(s * 16, 2), 1);
  EXPECT_EQ(op_codes(load_ops(*d.page->data_list)), (std::vector<int>{DLpoly, DLtxcenter, DLmove, DLprint}));
}

TEST(DrawingLegend, CrowdedLabelsTakeTheTenthCandidate) {
  Drawing d;
  d.seed_labels(5);
  // Huge text units: every candidate is closer than two units to the placed label.
  d.x_text_unit = d.y_text_unit = 1e6;
  const DPoint2Vector P = points_of({{0, 0}, {1, 0}, {2, 1}, {3, 0}});
  // This label is already at index 1, so the new one must be appended at index 2 and leave it in
  // place.
  DPoint2Vector placed = points_of({{1, 0}});
  d.labelled_curve(P, placed, "v");
  ASSERT_EQ(placed.length, 2);
  // After nine rejected candidates the tenth is taken although it is also too close, so the search
  // ends even on a hopelessly crowded plot.
  const DPoint2 c = candidate(5, 10, P);
  EXPECT_EQ(placed[2].x, c.x);
  EXPECT_EQ(placed[2].y, c.y);
}

TEST(DrawingLegend, MaskedPiecesAndOnePointPieces) {
  Drawing d;
  DPoint2Vector P;
  for (int i = 1; i <= 7; ++i) P.push({double(i), 0});
  BVector mask;
  // Mask 0 leaves its point out, and mask 3 ends the piece after its own point. Points 1 to 7
  // therefore give the pieces 1-2, 4-5 and 6-7, with no line from 5 to 6.
  for (int m : {1, 1, 0, 1, 3, 1, 1}) mask.push(uint8_t(m));
  DPoint2Vector placed;
  d.curve_pieces(P, placed, nullptr, mask);
  const auto ops = load_ops(*d.page->data_list);
  ASSERT_EQ(op_codes(ops), (std::vector<int>{DLpoly, DLpoly, DLpoly}));
  const float starts[3][2] = {{1, 2}, {4, 5}, {6, 7}};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(ops[i].args.size(), 4u);
    EXPECT_EQ(ops[i].f(0), starts[i][0]);
    EXPECT_EQ(ops[i].f(2), starts[i][1]);
  }
  Drawing e;
  BVector lone;
  // Point 2 is the only one kept and ends its own piece. One point makes no line, and the label
  // "x" is not written either.
  for (int m : {0, 3, 0, 0, 0, 0, 0}) lone.push(uint8_t(m));
  e.curve_pieces(P, placed, "x", lone);
  EXPECT_TRUE(load_ops(*e.page->data_list).empty());
}

TEST(DrawingLegend, LengthErrors) {
  Drawing d;
  DVector x(3), y(2);
  DPoint2Vector placed, out;
  BVector mask(3);
  // The log form reports both lengths and the masked form only the error. In both cases the check
  // comes before any output, so the list stays empty.
  EXPECT_EQ(raised([&] { d.to_log_points(out, x, y); }), "LENGTH ERROR (3,2)");
  EXPECT_EQ(raised([&] { d.curve_pieces_xy(x, y, placed, nullptr, mask); }), "LENGTH ERROR");
  EXPECT_TRUE(load_ops(*d.page->data_list).empty());
}

std::vector<std::string> legend_texts(const DVector& L, bool range, bool free_format, bool bars,
                                      const BStringVector& headers, double vmin, double vmax, int c) {
  // The drawing holds a pointer to the style, so the style is declared first and is destroyed
  // after it.
  PlotStyle style;
  style.init(0, 0, 0, 0);
  Drawing d(nullptr, &style);
  d.select_list(list_label);
  d.contour_legend(L, range, free_format, bars, headers, vmin, vmax, c);
  return printed_texts(*d.page->label_list);
}

// The text must contain a character other than a blank: for a blank or empty string the search
// gives npos, and substr then throws.
std::string trimmed(const std::string& s) { return s.substr(s.find_first_not_of(' ')); }

TEST(DrawingLegend, CommonScaleLine) {
  DVector L(11);
  // The levels run from 0 to 50000 in steps of 5000. With the common scale E4 the top one is
  // printed as 5.
  for (int i = 1; i <= 11; ++i) L[i] = 5000.0 * (i - 1);
  BStringVector headers;
  headers.push_text("u");
  const auto texts = legend_texts(L, true, false, true, headers, 0, 50000, 0);
  EXPECT_EQ(texts.front(), "u");
  EXPECT_EQ(texts[1], "max");
  EXPECT_EQ(std::stod(texts[2]), 5);
  EXPECT_EQ(std::stod(texts[3]), 5);    // top bar value, 50000 scaled
  EXPECT_EQ(std::stod(texts[13]), 0);   // lowest bar value
  EXPECT_EQ(texts[14], "min");
  EXPECT_EQ(texts.back(), "Scale = E4");
  // Levels up to 100 need no scale line.
  DVector M(11);
  for (int i = 1; i <= 11; ++i) M[i] = 10.0 * (i - 1);
  const auto plain = legend_texts(M, false, false, true, headers, 0, 100, 0);
  EXPECT_EQ(std::count(plain.begin(), plain.end(), std::string("Scale = E0")), 0);
  // Without the range rows there is no "max" and its value, so the top bar value directly follows
  // the header.
  EXPECT_EQ(std::stod(plain[1]), 100);
}

TEST(DrawingLegend, LettersAndHeaderRows) {
  // One more level than the 52 letters, so that the lettering has to wrap round.
  DVector L(53);
  for (int i = 1; i <= 53; ++i) L[i] = i;
  BStringVector headers;
  headers.push_text("title");
  const auto texts = legend_texts(L, false, false, false, headers, 0, 0, 0);
  EXPECT_EQ(texts[0], "title");
  // From level 53 down: 'a' for 53, 'A' for 27, 'a' again for 1.
  EXPECT_EQ(texts[1], "a :");
  // The header is text 0 and each level then takes two texts, letter and value, from the top down.
  // Level n has its letter at 1 + 2 * (53 - n): level 27 at 53, level 1 at 105.
  EXPECT_EQ(texts[1 + 2 * (53 - 27)], "A :");
  EXPECT_EQ(texts[1 + 2 * 52], "a :");
  // Number prefix 2: the header rows stay empty, names carry the number.
  const auto prefixed = legend_texts(L, false, false, false, headers, 0, 0, 2);
  EXPECT_EQ(prefixed[0], "2a :");
  EXPECT_EQ(std::count(prefixed.begin(), prefixed.end(), std::string("title")), 0);
  // With no header printed the first value is already text 1. It is padded with blanks on the
  // left, which are removed before comparing.
  EXPECT_EQ(trimmed(prefixed[1]).substr(0, 2), "53");
}

}  // namespace
