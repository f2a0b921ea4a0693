// Tests of the layered build's pictures: the crossing report of two surfaces (texts with and
// without advice, shown on the layer's domain) and the status view of the sheets (the
// default 3D view copied, the eye placed around the current mesh's domain, the caption and
// the marker drawn).
#include "domain/DomainSpec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "draw/Drawing.h"
#include "draw/Viewpoint.h"
#include "mesh/CompMesh.h"
#include "problem/PDEData.h"
#include "support/DialogRecord.h"
#include "support/DrawTexts.h"
#include "support/PolygonDomain.h"

namespace {

TEST(CrossLayers, TheReportNamesBothSurfacesAndTheAdvice) {
  PDEData pde;
  pde.quiet = 0;
  pde.batch = 0;
  DomainSpec layers(&pde);
  // Layer 1's own domain (the layered domain owns it), a unit square.
  Domain& layer = layers.layerdomains[layers.layerdomains.add_domain(&pde)];
  layer.dimension = 2;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}) {
    layer.joints->add_joint({x, y, 0}, 0);
    layer.tolerances.bounds.include3(x, y, 0);
  }
  for (int j = 1; j <= 4; ++j) layer.edges->new_edge(j, j % 4 + 1, BString());
  paused_texts().clear();
  layers.cross_layers(1, {0.25, 0.5}, DomainSpec::are_crossed,
                    "You should split this region into merged and unmerged subregions");
  layers.cross_layers(1, {0.75, 0.5}, "merge mid-segment");
  // A layer with no domain to show has nothing to pause on.
  layers.cross_layers(2, {0.5, 0.5}, DomainSpec::are_crossed);
  EXPECT_EQ(paused_texts(),
            (std::vector<std::string>{
                "Surfaces 1 and 2 are crossed at (0.25,0.5)\nYou should split this region into merged and unmerged "
                "subregions\n",
                "Surfaces 1 and 2 merge mid-segment at (0.75,0.5)\n"}));
}

TEST(ShowSheets, TheStatusViewSeesTheCurrentDomainFromTheDefaultView) {
  for (const bool with_default : {true, false}) {
    PolygonDomain d;
    PDEData pde;
    d.domain.problem = &pde;
    d.polygon({{0, 0}, {4, 0}, {4, 2}, {0, 2}});
    d.fit(0);
    d.domain.tolerances.bounds.include3(0, 0, 1);
    CompMesh mesh(&pde);
    mesh.domain = &d.domain;
    pde.mesh = &mesh;
    if (with_default) {
      pde.default_viewpoint.reset(new Viewpoint);
      pde.default_viewpoint->set_angles(2.5, 30, 45);
    }
    Drawing drawing;
    pde.status_drawing = &drawing;
    DomainSpec::show_sheets(pde, {1.5, 0.5, 0});
    ASSERT_TRUE(pde.status_viewpoint);
    const Viewpoint& v = *pde.status_viewpoint;
    Viewpoint want;
    if (with_default)
      want.set_angles(2.5, 30, 45);
    else
      want.init();
    EXPECT_EQ(v.distance, want.distance);
    EXPECT_EQ(v.theta, want.theta);
    EXPECT_EQ(v.phi, want.phi);
    // The eye at the view distance times the box's 3D diagonal from its centre.
    const Bounds& b = d.domain.tolerances.bounds;
    const double e = want.distance * std::sqrt(4.0 * 4.0 + 2.0 * 2.0 + 1.0);
    EXPECT_NEAR(v.eye_x, b.centre.x + e * std::cos(want.phi), 1e-12);
    EXPECT_NEAR(v.eye_y, b.centre.y + e * std::sin(want.phi), 1e-12);
    EXPECT_NEAR(v.eye_z, b.centre.z + e * std::cos(want.theta), 1e-12);
    // The picture handed to the pane: the marker, then the caption.
    const std::vector<std::string> texts = shown_texts(*drawing.page->data_list);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], "X");
    EXPECT_EQ(texts.back(), "Domain");
    pde.status_drawing = nullptr;
    pde.mesh = nullptr;
  }
}

}  // namespace
