// The edges' x-y boxes dropped into the cells of a uniform grid (cells about twice the mean
// box size, only occupied cells kept), so that the edges whose boxes come near a small window
// are found without a pass over every edge; boxes far larger than the cells are kept aside
// and offered to every query.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class EdgeBoxGrid {
public:
  // The boxes (xmin, ymin, xmax, ymax) by edge number; entry 0 is unused.
  explicit EdgeBoxGrid(const std::vector<std::array<double, 4>>& boxes);
  // Calls visit(k) once for every edge k whose box may meet the window, and for no other
  // whose box lies wholly outside it.
  template <class Visit>
  void near(double xmin, double ymin, double xmax, double ymax, Visit visit);

private:
  int64_t column(double x) const;
  int64_t row(double y) const;
  const std::vector<std::array<double, 4>>& boxes;
  double x0 = 0, y0 = 0, w = 1;
  int64_t columns = 1, rows = 1;
  std::unordered_map<int64_t, std::vector<int>> cells;
  std::vector<int> large;
  std::vector<int> stamp;  // by edge: the query that last visited it
  int query = 0;
};

template <class Visit>
void EdgeBoxGrid::near(double xmin, double ymin, double xmax, double ymax, Visit visit) {
  ++query;
  auto offer = [&](int k) {
    if (stamp[static_cast<std::size_t>(k)] == query) return;
    stamp[static_cast<std::size_t>(k)] = query;
    const std::array<double, 4>& b = boxes[static_cast<std::size_t>(k)];
    if (b[0] > xmax || b[2] < xmin || b[1] > ymax || b[3] < ymin) return;
    visit(k);
  };
  for (int k : large) offer(k);
  const int64_t i0 = column(xmin), i1 = column(xmax), j0 = row(ymin), j1 = row(ymax);
  // A window wider than the occupied cells are many: the cells' own lists are shorter.
  if ((i1 - i0 + 1) * (j1 - j0 + 1) > static_cast<int64_t>(cells.size())) {
    for (const auto& [cell, list] : cells)
      for (int k : list) offer(k);
    return;
  }
  for (int64_t j = j0; j <= j1; ++j)
    for (int64_t i = i0; i <= i1; ++i) {
      const auto it = cells.find(j * columns + i);
      if (it != cells.end())
        for (int k : it->second) offer(k);
    }
}
