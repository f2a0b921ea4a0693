// Sizes a script asks for that no run could hold, refused at the value's place in the script
// before any work starts: a mesh density whose boundary nodes alone exceed the memory, a
// table whose rows exceed the free space of the output folder.
#pragma once

class PDEParserData;
class Plot;
class PlotBase;
class ParseValue;

namespace SizeRequests {

// Least bytes one mesh node takes (position, links, boundary and cell lists): a lower bound,
// so that only requests that surely fail are refused.
inline constexpr double node_bytes = 64;
// Least bytes of one table row: one value and its separator.
inline constexpr double row_bytes = 2;

// NGRID = n: the boundary around the largest extent alone holds at least 2 n nodes.
void check_grid_density(const ParseValue& item, int n);
// POINTS of a TABLE export: the rows its grid writes must fit the output folder.
void check_table_points(PDEParserData& d, const ParseValue& item, const Plot& plot,
                        const PlotBase& base);

}  // namespace SizeRequests
