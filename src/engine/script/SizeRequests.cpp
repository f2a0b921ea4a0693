// Parse-time refusal of mesh densities and table grids beyond what the run can hold.
#include "script/SizeRequests.h"

#include <cstdio>

#include "base/RunCapacity.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"

namespace SizeRequests {

namespace {
constexpr const char* grid_refused =
    "NGRID=%d asks for a mesh of at least %.3g nodes, more than the memory of this run can hold";
constexpr const char* table_refused =
    "POINTS=%d asks for a table of %.3g rows, more than the free space of the output folder can hold";
}  // namespace

void check_grid_density(const ParseValue& item, int n) {
  // The product is formed in double, so a huge n cannot overflow an int. At 64 bytes a node, n =
  // 1000000 means 2000000 nodes and needs 128000000 bytes. A zero or negative n passes here.
  const double nodes = 2.0 * n;
  if (nodes * node_bytes <= static_cast<double>(RunCapacity::memory_bytes())) return;
  char text[256];
  snprintf(text, sizeof text, grid_refused, n, nodes);
  Parse_Error(item.location, text);
}

void check_table_points(PDEParserData& d, const ParseValue& item, const Plot& plot,
                        const PlotBase& base) {
  if (plot.kind != kind_table) return;
  const int dim = d.problem->dimension;
  const double nx = base.npointx;
  // A count of 0 in y or z means that none was given and the x count is used; a direction the
  // problem lacks counts as 1. In three dimensions, 200 points in x alone give 8000000 rows, at
  // least 16000000 bytes.
  const double ny = dim >= 2 ? (base.npointy ? base.npointy : nx) : 1;
  const double nz = dim >= 3 ? (base.npointz ? base.npointz : nx) : 1;
  // At least one line per grid point, whatever the layout.
  const double rows = nx * ny * nz;
  const double room = static_cast<double>(RunCapacity::free_disk_bytes(d.problem->outdir.c_str()));
  if (rows * row_bytes <= room) return;
  char text[256];
  // The message quotes the x count, even where y or z has a count of its own.
  snprintf(text, sizeof text, table_refused, base.npointx, rows);
  Parse_Error(item.location, text);
}

}  // namespace SizeRequests
