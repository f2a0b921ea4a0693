// Checks of a built plane domain before it is meshed: a region whose paths stop short of
// closing, a region that encloses no area or lies outside the sizes the mesher's arithmetic
// holds, and live edges that still cross between their joints after the edge surgery (spline
// and implicit curves, which the surgery does not cut). Each would otherwise mesh to a domain
// other than the script's, or to nothing, without a word.
#pragma once

#include <optional>
#include <string>

#include "text/TextLoc.h"

class Domain;

namespace DomainCheck {

struct Fault {
  std::string text;
  TextLoc where;
};

// "Region 3" or "Region 3('core')": region r as the faults name it.
std::string region_name(const Domain& domain, int r);
// A free end (a joint where just one of region r's edges meets) of a path of r, 0 when none:
// the far end of a path's last edge when that is one, so the joint named is the point where
// the path stops.
int open_end(const Domain& domain, int r);
// The first region (not a feature) with a path that stops short of closing, named at its
// open end.
std::optional<Fault> open_boundary(const Domain& domain);
// The first region whose extent or coordinates lie outside [1e-100, 1e100], or whose points
// all lie on one line (no area).
std::optional<Fault> degenerate_region(const Domain& domain);
// The first crossing of two live edges strictly between their joints.
std::optional<Fault> crossing(const Domain& domain);

inline constexpr double smallest_extent = 1e-100, largest_extent = 1e100;

}  // namespace DomainCheck
