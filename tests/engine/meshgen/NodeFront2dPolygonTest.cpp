// Every sound plane domain meshes: seeded simple polygons (random lattice corners, lattice
// corners sorted around a centre, outlines of lattice cell clusters, star-shaped polygons of
// random radii) are each meshed by the 2D front and must give a sound mesh, with no stop.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "problem/PDEData.h"
#include "support/PolygonGenerate.h"
#include "support/PolygonMeshing.h"
#include "support/PolygonSound.h"
#include "support/Raised.h"

namespace {

using namespace polygon_meshing;
using polygon_generate::Lattice;

// Meshes the polygon at the spacing and checks it; the label names the case when it fails.
void expect_meshes(const Points& p, double spacing, const std::string& label) {
  Meshing s;
  s.pde.quiet = true;
  s.d.polygon(p);
  s.spacing = [spacing](double, double) { return spacing; };
  bool ok = false;
  const std::string text = raised([&] { ok = s.run(); });
  ASSERT_EQ(text, "") << label;
  ASSERT_TRUE(ok) << label;
  EXPECT_EQ(s.pde.stop_code.load(), 0) << label;
  expect_sound(s, area_of(p), 0, label.c_str());
}

std::string label_of(const char* family, int trial, const Points& p) {
  return std::string(family) + " trial " + std::to_string(trial) + ": " + polygon_generate::listed(p);
}

TEST(SimplePolygon, TheTestRefusesEveryMeeting) {
  struct Case {
    Lattice p;
    bool simple;
  } cases[] = {
      {{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true},
      {{{0, 0}, {2, 0}, {0, 2}, {2, 2}}, false},                   // sides cross
      {{{0, 0}, {2, 0}, {2, 2}, {1, 0}}, false},                   // a corner on another side
      {{{0, 0}, {2, 0}, {1, 0}, {1, 2}}, false},                   // a side runs back
      {{{0, 0}, {1, 0}, {2, 0}}, false},                           // no area
      {{{0, 0}, {4, 0}, {4, 2}, {2, 0}, {2, 2}, {0, 2}}, false},   // a corner on a side
      {{{0, 0}, {4, 0}, {4, 4}, {3, 4}, {3, 1}, {1, 1}, {1, 4}, {0, 4}}, true},
      {{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, false},           // a corner twice
      {{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {3, 2}, {3, 3}, {0, 3}}, true},
      {{{0, 0}, {3, 0}, {1, 0}, {1, 2}, {0, 2}}, false},           // overlapping in line
  };
  for (const Case& c : cases) EXPECT_EQ(polygon_generate::simple(c.p), c.simple) << polygon_generate::listed(polygon_generate::scaled_ccw(c.p, 1));
}

// Corners of the 20 x 20 lattice of step 0.05, in random order until the sides do not
// meet: sharp spikes, narrow channels and sides shorter than the spacing.
TEST(SimplePolygon, RandomLatticePolygonsMesh) {
  std::mt19937 rng(101);
  for (int trial = 0; trial < 150; ++trial) {
    const int corners = 3 + trial % 6;
    const Points p = polygon_generate::scaled_ccw(polygon_generate::random_lattice_polygon(rng, corners, 20), 0.05);
    expect_meshes(p, 0.05, label_of("lattice", trial, p));
  }
}

// Up to 24 lattice corners sorted by angle around the lattice's centre.
TEST(SimplePolygon, SortedLatticePolygonsMesh) {
  std::mt19937 rng(202);
  for (int trial = 0; trial < 100; ++trial) {
    const int corners = 4 + trial % 21;
    const Points p = polygon_generate::scaled_ccw(polygon_generate::sorted_lattice_polygon(rng, corners, 10), 0.05);
    expect_meshes(p, 0.05, label_of("sorted lattice", trial, p));
  }
}

// The outline of 5 to 60 unit cells grown at random, meshed at two spacings: at the
// lattice step (channels one cell wide) and at a third of it.
TEST(SimplePolygon, LatticeClusterOutlinesMesh) {
  std::mt19937 rng(303);
  for (int trial = 0; trial < 80; ++trial) {
    const int cells = 5 + trial % 56;
    const Points p = polygon_generate::scaled_ccw(polygon_generate::cluster_outline(rng, cells), 1);
    expect_meshes(p, trial % 2 ? 1.0 : 1.0 / 3, label_of("cluster", trial, p));
  }
}

// Star-shaped polygons of 3 to 40 corners at random angles, radii from a tenth to the whole.
TEST(SimplePolygon, StarShapedPolygonsMesh) {
  std::mt19937 rng(404);
  for (int trial = 0; trial < 150; ++trial) {
    const int corners = 3 + trial % 38;
    const Points p = polygon_generate::star_polygon(rng, corners, 0.1, 0.01);
    expect_meshes(p, trial % 3 == 0 ? 0.02 : 0.05, label_of("star", trial, p));
  }
}

}  // namespace
