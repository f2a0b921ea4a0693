// The 3D picture of a layered domain: the unit square extruded in two layers (z = 0, 0.5, 1)
// before meshing shows every surface's four edges by their 3D numbers in three surface
// colours and no vertical edge; with the surfaces meshed it adds the eight vertical edges,
// and every 3D joint is named once.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "domain/Edge.h"
#include "draw/Drawing.h"
#include "draw/DrawList.h"
#include "draw/DrawOps.h"
#include "draw/PlotStyle.h"
#include "draw/Viewpoint.h"
#include "support/DrawTexts.h"
#include "support/LayeredBuild.h"

namespace {

const char* slab =
    "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, 0.5, 1\n"
    "BOUNDARIES\nREGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND";

struct Picture {
  std::multiset<std::string> edges, joints;
  std::set<int> pens;
  std::multiset<std::string> other;
};

Picture draw(const DomainSpec& spec) {
  Drawing d;
  Viewpoint view;
  d.select_list(list_data);
  spec.draw_surfaces3d(d, view);
  Picture p;
  for (const DrawOpWords& o : load_ops(*d.current_list)) {
    if (o.op == DLpencolorop) p.pens.insert(o.i(0));
    if (o.op != DLprint) continue;
    const std::string t = print_text(o);
    if (t.size() > 1 && t[0] == 'e' && std::isdigit(static_cast<unsigned char>(t[1])))
      p.edges.insert(t);
    else if (t.size() > 1 && t[0] == 'j' && std::isdigit(static_cast<unsigned char>(t[1])))
      p.joints.insert(t);
    else
      p.other.insert(t);
  }
  return p;
}

std::multiset<std::string> names(const char* form, const std::set<int>& numbers) {
  std::multiset<std::string> out;
  for (const int n : numbers) out.insert(form + std::to_string(n));
  return out;
}

}  // namespace

TEST(DomainSpecDraw3D, BeforeMeshingEachSurfaceShowsItsEdgesByTheirNumbersInItsColour) {
  LayeredBuild b(slab);
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  DomainSpec& spec = b.spec();
  ASSERT_EQ(spec.sheetdomains.count, 3);
  const Picture p = draw(spec);
  // The twelve horizontal edges of the 3D domain, each labelled once; no vertical edge yet.
  std::set<int> horizontal;
  for (int s = 1; s <= 3; ++s)
    for (int k = 1; k <= spec.sheetdomains[s].edges->count; ++k)
      if ((*spec.sheetdomains[s].edges)[k].alive()) horizontal.insert(spec.sheetedgemap[static_cast<size_t>(s)][static_cast<size_t>(k)]);
  ASSERT_EQ(horizontal.size(), 12u);
  EXPECT_EQ(p.edges, names("e", horizontal));
  EXPECT_TRUE(p.joints.empty());
  for (int s = 1; s <= 3; ++s) EXPECT_EQ(p.pens.count(PlotStyle::level_colour(nullptr, s, 3)), 1u) << s;
  // The box carries the script's coordinate names.
  for (int k = 1; k <= 3; ++k) {
    const std::string axis = b.problem().coordinate_names[k].c_str();
    EXPECT_GE(p.other.count(axis), 1u) << axis;
  }
}

TEST(DomainSpecDraw3D, MeshedSurfacesAddTheVerticalEdgesAndNameEveryJointOnce) {
  LayeredBuild b(slab);
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.drive_sheets(), "");
  DomainSpec& spec = b.spec();
  Domain& D3 = b.d3();
  for (int s = 1; s <= 3; ++s) ASSERT_NE(spec.sheetmeshes[static_cast<size_t>(s)], nullptr) << s;
  const Picture p = draw(spec);
  std::set<int> live_edges, joints;
  for (int e = 1; e <= D3.edges->count; ++e)
    if ((*D3.edges)[e].alive()) live_edges.insert(e);
  for (int j = 1; j <= D3.joints->count; ++j) joints.insert(j);
  ASSERT_EQ(live_edges.size(), 20u);
  ASSERT_EQ(joints.size(), 12u);
  // Every 3D edge once (twelve on the surfaces, eight vertical), every joint once: the
  // first joint of each vertical edge, and the top ones of the last layer.
  EXPECT_EQ(p.edges, names("e", live_edges));
  EXPECT_EQ(p.joints, names("j", joints));
}
