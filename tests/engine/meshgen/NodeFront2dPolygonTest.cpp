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

// Polygons that once failed, kept: corners in line (a small loop closed into a cell of no
// area), and a spiky star whose link to a front node covered the tip of the next spike.
TEST(SimplePolygon, PolygonsThatOnceFailedMesh) {
  const struct Case {
    const char* name;
    double spacing;
    Points p;
  } cases[] = {
      {"three corners in line", 0.2, {
      {0.13333333333333333, 0.43333333333333335}, {0.066666666666666666, 0.40000000000000002},
      {0.23333333333333334, 0.40000000000000002}, {0.29999999999999999, 0.40000000000000002},
      {0.13333333333333333, 0.23333333333333334}, {0.29999999999999999, 0.33333333333333331},
      {0.26666666666666666, 0.033333333333333333}, {0.46666666666666667, 0.20000000000000001},
      {0.66666666666666663, 0.066666666666666666}, {0.69999999999999996, 0}, {0.76666666666666661, 0},
      {0.66666666666666663, 0.23333333333333334}, {0.73333333333333328, 0.13333333333333333},
      {0.76666666666666661, 0.16666666666666666}, {0.59999999999999998, 0.43333333333333335},
      {0.93333333333333335, 0.26666666666666666}, {0.90000000000000002, 0.29999999999999999},
      {0.8666666666666667, 0.33333333333333331}, {0.96666666666666667, 0.33333333333333331},
      {0.90000000000000002, 0.5}, {0.80000000000000004, 0.53333333333333333},
      {0.96666666666666667, 0.69999999999999996}, {0.6333333333333333, 0.56666666666666665},
      {0.93333333333333335, 0.76666666666666661}, {0.80000000000000004, 0.69999999999999996},
      {0.83333333333333337, 0.73333333333333328}, {0.80000000000000004, 0.73333333333333328},
      {0.80000000000000004, 0.90000000000000002}, {0.6333333333333333, 0.83333333333333337},
      {0.53333333333333333, 0.80000000000000004}, {0.53333333333333333, 0.8666666666666667},
      {0.5, 0.93333333333333335}, {0.26666666666666666, 0.93333333333333335},
      {0.43333333333333335, 0.56666666666666665}, {0.26666666666666666, 0.66666666666666663},
      {0.36666666666666664, 0.56666666666666665}, {0.066666666666666666, 0.53333333333333333},
      {0.43333333333333335, 0.5}}},
      {"a link past a spike", 0.3, {
      {0.51516806919750724, 0.005831646602179481}, {0.82104728318552789, 0.19243608617336813},
      {0.42211213629223393, 0.10843589833755983}, {0.53401619499310804, 0.1446042536253645},
      {0.63120137626132189, 0.25584654256143158}, {0.34248730525294035, 0.17677760404952086},
      {0.76769371074215476, 0.51910491253590851}, {0.73213818613022863, 0.51461894199217217},
      {0.18244089620492815, 0.16055178381889967}, {0.57149250757787828, 0.51557795176608523},
      {0.30107392413335782, 0.28045081504468633}, {0.3319422770604229, 0.58764225073623721},
      {0.05371910447234219, 0.18357003291857626}, {0.14999459369233067, 0.61713995615224881},
      {0.04934132095069016, 0.32208294497232692}, {0.012348318039580497, 0.15303659877854547},
      {-0.013673508650015464, 0.47679276542762578}, {-0.025823384434500309, 0.42352501663518438},
      {-0.026912686940589483, 0.41522925493423551}, {-0.19192544501825859, 0.91538111538213174},
      {-0.1599724067616374, 0.70156917605812297}, {-0.2444660052377389, 0.93331665111926165},
      {-0.29725575031025608, 0.48242725197784786}, {-0.24902244585738317, 0.22002029003866233},
      {-0.26335639347813622, 0.12280245243104464}, {-0.22458696439106274, 0.10291811661602492},
      {-0.5283618246313535, 0.17847190263920501}, {-0.77841140285626931, 0.22649615552536528},
      {-0.18265118931827787, 0.024010913229769167}, {-0.73741259715398655, -0.078219843532705599},
      {-0.37485442534355146, -0.04599971199215553}, {-0.22715222179716293, -0.042606882646431768},
      {-0.14139596885960054, -0.07591508099980368}, {-0.26617865529084539, -0.19310252093043856},
      {-0.26782794621793032, -0.67276847123016958}, {-0.21425637073632972, -0.74172151005980591},
      {-0.022616130629301255, -0.10416567996156716}, {-0.013369783392956924, -0.43014802776451366},
      {-0.009364507477689285, -0.33604993331880167}, {0.013228656342571291, -0.26908586842213283},
      {0.042539373668913354, -0.74816029468395573}, {0.075169187395565953, -0.6366830202340571},
      {0.057812224949329465, -0.24466914993903505}, {0.14726014955465933, -0.58869291516020761},
      {0.068712432092835271, -0.22201096586335453}, {0.23171055051268202, -0.53588482079937783},
      {0.10494874628972198, -0.21582688815003676}, {0.45049324370621496, -0.84060452325011448},
      {0.026053989289645359, -0.029739412344629856}, {0.3795729089849646, -0.33323409185880642},
      {0.66349852451030411, -0.35931415786085502}, {0.4050187750416358, -0.19098354008357574},
      {0.70702904553756774, -0.090169189390476648}, {0.58409140516789659, -0.020812925048047961}}},
  };
  for (const Case& c : cases) expect_meshes(c.p, c.spacing, c.name);
}

}  // namespace
