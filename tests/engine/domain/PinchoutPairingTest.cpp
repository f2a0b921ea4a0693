// Pairing a pinched region's bottom and top boundary nodes by position: in any number order,
// within the merge distance (left in place) or 5 % of both spacings (snapped), each once.
#include <gtest/gtest.h>

#include <vector>

#include "domain/PinchoutPairing.h"

TEST(PinchoutPairing, NodesPairByPositionNotByNumberOrder) {
  const std::vector<DPoint3> bottom{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  const std::vector<double> h{1, 1, 1};
  const double gridlock = 1e-6;
  const struct {
    const char* name;
    std::vector<DPoint3> top;
    std::vector<double> top_scale;
    std::vector<int> top_of;
    std::vector<bool> snap;
    int unpaired;
  } cases[] = {
      {"same order", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, h, {0, 1, 2}, {false, false, false}, 0},
      // Numbered the other way round: still each with the node at its place.
      {"reversed", {{2, 0, 0}, {1, 0, 0}, {0, 0, 0}}, h, {2, 1, 0}, {false, false, false}, 0},
      // 0.01 off: beyond the merge distance, within 5 % of both spacings: snapped.
      {"snapped", {{1, 0.01, 0}, {0, 0, 0}, {2, 0, 0}}, h, {1, 0, 2}, {false, true, false}, 0},
      // 0.01 off but the top spacing is 0.1: 5 % of it is 0.005, so no partner.
      {"too far for the fine side", {{0, 0, 0}, {1, 0.01, 0}, {2, 0, 0}}, {1, 0.1, 1}, {0, -1, 2},
       {false, false, false}, 1},
      // Two top nodes near one bottom node: the nearer is taken, the other has no place.
      {"each once", {{0, 0, 0}, {0.001, 0, 0}, {2, 0, 0}}, h, {0, -1, 2}, {false, false, false}, 1},
  };
  for (const auto& c : cases) {
    const PinchoutPairing p = pair_pinchout_nodes(bottom, h, c.top, c.top_scale, gridlock);
    EXPECT_EQ(p.top_of, c.top_of) << c.name;
    EXPECT_EQ(p.snap, c.snap) << c.name;
    EXPECT_EQ(p.unpaired, c.unpaired) << c.name;
    EXPECT_EQ(p.first_unpaired, c.unpaired ? 1 : -1) << c.name;
  }
}
