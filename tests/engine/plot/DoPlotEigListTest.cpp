// The eigenvalue page without a summary: "Eigenvalues:" and one "Mode %3d: " line per mode
// from the top down, a second column half a page across once the first is full, and complex
// eigenvalues as "(re,im)" at the job's digits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "draw/DrawList.h"
#include "draw/PageList.h"
#include "plot/DoPlot.h"
#include "plot/Plot.h"
#include "problem/PDEData.h"
#include "support/DrawTexts.h"

namespace {

std::string mode_head(int k) {
  char head[32];
  std::snprintf(head, sizeof head, "Mode %3d: ", k);
  return head;
}

// The page's texts; L is the page's window (its title size).
std::vector<PlacedText> page_texts(PDEData& problem, double& L) {
  DoPlot::eig_list(problem, 0);
  Plot& page = *problem.eigen_canvas;
  L = page.style.title_size;
  return placed_texts(*page.drawing.page->data_list, L);
}

// 40 modes on a page of 35 lines: 1-32 down the first column from y = 32, 33-40 at x = 18.5;
// each line reads its eigenvalue. The page lists MODES lines, not the whole subspace.
TEST(DoPlotEigList, FortyModesFillTwoColumns) {
  PDEData problem;
  problem.eigenvalue_problem = 1;
  problem.settings.MODES = 40;
  problem.eigen_real.assign(1, 0.0);
  for (int k = 1; k <= 44; ++k) problem.eigen_real.push_back(k * k + 0.25);
  double L = 0;
  const std::vector<PlacedText> texts = page_texts(problem, L);
  ASSERT_EQ(L, 35);
  ASSERT_EQ(texts.size(), 41u);
  EXPECT_EQ(texts[0].text, "Eigenvalues:");
  EXPECT_NEAR(texts[0].x, 1, 1e-4);
  EXPECT_NEAR(texts[0].y, 33, 1e-4);
  for (int k = 1; k <= 40; ++k) {
    const PlacedText& t = texts[static_cast<size_t>(k)];
    const std::string head = mode_head(k);
    ASSERT_EQ(t.text.substr(0, head.size()), head) << t.text;
    EXPECT_DOUBLE_EQ(std::strtod(t.text.c_str() + head.size(), nullptr), k * k + 0.25) << t.text;
    const bool first = k <= 32;
    EXPECT_NEAR(t.x, first ? 1 : 18.5, 1e-4) << "mode " << k;
    EXPECT_NEAR(t.y, first ? 33 - k : 32 - (k - 33), 1e-4) << "mode " << k;
  }
}

// Complex eigenvalues as "(re,im)", each part by the number formatter at the job's DIGITS (a
// width that keeps one place for the sign); fewer found than MODES lists those found.
TEST(DoPlotEigList, ComplexEigenvaluesAsPairsAtTheJobsDigits) {
  struct Case {
    int digits;
    double re, im;
    const char* text;
  } cases[] = {
      {8, 2.5, -0.75, "( 2.500000,-0.750000)"},
      {4, 1.234567, 98.7654, "( 1.23, 98.8)"},
  };
  for (const Case& c : cases) {
    PDEData problem;
    problem.eigenvalue_problem = 1;
    problem.complex_eigenvalues = 1;
    problem.settings.MODES = 4;
    problem.DIGITS = c.digits;
    problem.eigen_real = {0, c.re, 2 * c.re};
    problem.eigen_imag = {0, c.im, -c.im};
    double L = 0;
    const std::vector<PlacedText> texts = page_texts(problem, L);
    ASSERT_EQ(texts.size(), 3u) << c.text;
    EXPECT_EQ(texts[1].text, mode_head(1) + c.text);
    const std::string second = texts[2].text.substr(mode_head(2).size());
    double re = 0, im = 0;
    ASSERT_EQ(std::sscanf(second.c_str(), "(%lf,%lf)", &re, &im), 2) << second;
    EXPECT_NEAR(re, 2 * c.re, 5e-3 * std::abs(c.re)) << second;
    EXPECT_NEAR(im, -c.im, 5e-3 * std::abs(c.im)) << second;
  }
}

}  // namespace
