// Qualifiers of plot statements (flags, formats, log axes, numbers, levels, grid points,
// ranges, ZOOM and FRAME windows, views, ON forms), the export modifiers and statements, and
// the SELECT section's default view. Each writes the current plot or its plot base.
#include "script/PDEPlotQualifiers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "domain/Domain.h"
#include "domain/Loop.h"
#include "domain/Region.h"
#include "draw/Viewpoint.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "plot/PlotKinds.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEItemValues.h"
#include "script/PDEParserData.h"
#include "script/SizeRequests.h"
#include "symbolic/Modifier.h"

namespace {

using PDEParserActions::Routine;
using PDEItemValues::from_and_on_text;
using PDEItemValues::take;
using PDEItemValues::text_between;
using PDEItemValues::text_of;
using PDEItemValues::value_of;

constexpr const char illegal_name_blank_text[] = "Illegal Name ";
constexpr const char illegal_name_text[] = "Illegal Name";
constexpr const char bad_region_text[] = "Bad REGION number.";
constexpr const char unknown_region_text[] = "Unknown REGION name.";
constexpr const char illegal_qualifier_text[] = "Illegal PLOT Qualifier";
constexpr const char bad_layer_text[] = "Bad LAYER number.";
constexpr const char unknown_layer_text[] = "Unknown LAYER name.";
constexpr const char bad_surface_text[] = "Bad SURFACE number.";
constexpr const char unknown_surface_text[] = "Unknown SURFACE name.";
constexpr const char conflicting_names_text[] = "Conflicting Boundary Names";
constexpr const char unknown_name_format[] = "Unknown Name: %s";
constexpr const char no_export_text[] = "No EXPORT has been specified";
constexpr const char unrecognized_control_text[] = "Unrecognized plot control";
// The size a page or bitmap format takes when it is named without one.
constexpr int default_format_size = 2048;
// The distance (in box diagonals) of VIEWANGLE given two angles.
constexpr double default_view_distance = 3;
// Stands in for an unbounded z range when a FRAME is given in x and y alone.
constexpr double big = 1e300;

// Compares without regard to case, and the whole name must match: "png" is PNG, but TRANSFER6 is
// not TRANSFER.
bool is(const BString& name, const char* text) { return name.compare_nocase_text(text) == 0; }

// The cast cuts the fraction off toward zero, so 2.9 gives 2.
int integer_of(PDEParserData& d, ParseValue& item) {
  return static_cast<int>(value_of(d, item));
}

// An angle in degrees: a value marked RADIANS is converted.
double degrees_of(PDEParserData& d, ParseValue& item) {
  // The mark sits on the tree, so it is read before value_of is given the item; the test then does
  // not depend on what value_of leaves there.
  const bool radians = item.tree && (item.tree->bitflags & RADIANS);
  const double value = value_of(d, item);
  // A marked value of pi/2 gives 90; an unmarked 90 stays 90.
  return radians ? value * 180 / M_PI : value;
}

// Does not return, so callers can end a chain of name tests with it and need no result for an
// unknown name.
[[noreturn]] void illegal_name(const ParseValue& name, const char* message) {
  Parse_Error(name.location, message, "\n", name.text.c_str());
}

// The plot base a qualifier writes: a plot without one (an unlisted SUMMARY, EXPORT RESTART)
// takes no domain qualifier.
PlotBase& base_of(PDEParserData& d, const ParseValue& at) {
  // Parse_Error does not come back, which is what makes the dereference below valid. Qualifiers
  // call this before they write any domain field, so a plot without a base is refused and not
  // partly changed.
  if (!d.plot_base) Parse_Error(at.location, illegal_qualifier_text);
  return *d.plot_base;
}

// Extends the newest caption, or starts the first one when the plot has none. A header action that
// pushes "ON REGION " followed by an item action that appends "2" leaves the single caption "ON
// REGION 2".
void append_caption(PDEParserData& d, const BString& text) {
  Plot& p = *d.plot;
  if (p.titles.length() == 0) {
    p.titles.push(text);
    return;
  }
  // The title list counts from 1, so its length is also the index of the last entry.
  BString& last = p.titles[p.titles.length()];
  // The joined text is built in a separate string first, because the caption being assigned is
  // also one of the sources.
  const std::string joined = std::string(last.c_str()) + text.c_str();
  last.assign_text(joined.c_str());
}

// A tree the plot base names without owning it: the problem keeps it.
Tree* kept(PDEData& p, Tree* tree) {
  if (tree) p.plot_trees.push(tree);
  return tree;
}

// ---- Bare qualifiers.

void set_log(Plot& p) { p.logscale = p.kind == kind_elevation || p.kind == kind_history ? 2 : 4; }

struct LogName {
  const char* name;
  uint8_t code;
};
// The codes are sums of one bit per axis: 1 for the first, 2 for the second, 4 for the third.
// LOGLINLOG is 1 + 4 = 5. The two-word LOGLOG sets all three bits, the same as LOGLOGLOG. LINLOG
// is absent because bare_qualifier sends it to set_log, which picks the bit from the plot's kind.
constexpr LogName log_names[] = {
    {"LINLIN", 0},    {"LINLINLIN", 0}, {"LOGLIN", 1},    {"LOGLINLIN", 1}, {"LINLOGLIN", 2},
    {"LOGLOGLIN", 3}, {"LINLINLOG", 4}, {"LOGLINLOG", 5}, {"LINLOGLOG", 6}, {"LOGLOG", 7},
    {"LOGLOGLOG", 7},
};

// Handles qualifiers written as a single word. As in the other actions here, d.values[base] is the
// first item of the matched form and base + k the k-th item after it. The name is tested against
// the flags first, then the log axis table, and an error ends the chain.
void bare_qualifier(PDEParserData& d, int base, int) {
  const ParseValue& item = d.values[base];
  const BString& n = item.text;
  Plot& p = *d.plot;
  const int kind = p.kind;
  if (is(n, "INTEGRATE")) p.integrate = 1;
  else if (is(n, "MONO") || is(n, "GRAY")) p.style.set_palette_kind(palette_grey);
  else if (is(n, "BLACK")) p.style.set_palette_kind(palette_two_greys);
  else if (is(n, "MESH")) p.mesh = 1;
  else if (is(n, "NORM")) p.norm = 1;
  else if (is(n, "DROPOUT")) p.dropout = 1;
  else if (is(n, "LABELNODES")) p.labelnodes = 1;
  else if (is(n, "LABELCELLS")) p.labelcells = 1;
  else if (is(n, "NOTIPS")) p.notips = 1;
  else if (is(n, "PAINTED") || is(n, "PAINT")) p.painted = 1;
  else if (is(n, "NOLINES")) p.nolines = 1;
  else if (is(n, "NOPAINT")) p.painted = 0;
  else if (is(n, "STAGES")) p.stages = 1;
  else if (is(n, "PAINTREGIONS") || is(n, "PAINTMATERIALS")) {
    // For other kinds of plot both words are accepted and have no effect. The base is asked for
    // inside the test, so those plots raise no error even when they have none.
    if (kind == kind_grid2 || kind == kind_grid3_3d || kind == kind_glmesh) {
      const uint8_t regions = is(n, "PAINTREGIONS") ? 1 : 0;
      // One word serves both settings: PAINTREGIONS stores 1 and PAINTMATERIALS 0, in the base and
      // in the plot alike, so the two fields must be kept equal.
      base_of(d, item).byregion = regions;
      p.painted = 1;
      p.paint_regions = regions;
    }
  } else if (is(n, "EMF")) p.emf_size = default_format_size;
  else if (is(n, "EPS")) p.eps_size = default_format_size;
  else if (is(n, "SVG")) p.svg_size = default_format_size;
  else if (is(n, "PNG")) p.png_size = default_format_size;
  else if (is(n, "JPEG") || is(n, "JPG")) p.jpg_size = default_format_size;
  else if (is(n, "MERGE")) p.merge = 1;
  else if (is(n, "NOMERGE")) p.merge = 0;
  else if (is(n, "NOHEADER")) p.noheader = 1;
  else if (is(n, "NOMINMAX")) p.minmax = 0;
  else if (is(n, "NOTAGS")) p.notags = 1;
  else if (is(n, "AREA_INTEGRATE") || is(n, "LINE_INTEGRATE")) {
    p.integrate = 1;
    // The four explicit forms also choose the kind of integral, 0 here and 1 for SURF_INTEGRATE
    // and VOL_INTEGRATE. Plain INTEGRATE leaves integral_surface as it was.
    p.integral_surface = 0;
  } else if (is(n, "SURF_INTEGRATE") || is(n, "VOL_INTEGRATE")) {
    p.integrate = 1;
    p.integral_surface = 1;
  } else if (is(n, "LOG") || is(n, "LINLOG")) set_log(p);
  else if (is(n, "TRACE") || is(n, "TRACES")) p.traces = 1;
  else if (is(n, "FLUX_SPACING")) p.flux_spacing = 1;
  else {
    // LOG and LINLOG have been taken by the tests above, so only names that spell out their axes
    // are looked up here.
    for (const LogName& l : log_names)
      if (is(n, l.name)) {
        p.logscale = l.code;
        return;
      }
    illegal_name(item, illegal_name_blank_text);
  }
}

// ---- Qualifiers with values.

void one_value(PDEParserData& d, int base, int) {
  const ParseValue& name = d.values[base];
  const double v = value_of(d, d.values[base + 2]);
  // LOG with a value is handled before exportmods, which knows only the picture formats and would
  // reject it. The value is a count of decades, and the axis is chosen as for a bare LOG.
  if (is(name.text, "LOG")) {
    set_log(*d.plot);
    d.plot->log_decades = static_cast<int16_t>(v);
    return;
  }
  // A picture format given one number gets it as the size and 1 as the pen: PNG with 1024 stores
  // png_size 1024 and png_pen 1. A nonzero result means the name is no format.
  if (d.exportmods(name, v, 1)) illegal_name(name, illegal_name_text);
}

// As one_value, but the second number, the item right after the first, becomes the pen. LOG has no
// form with two values and ends as an illegal name.
void two_values(PDEParserData& d, int base, int) {
  const ParseValue& name = d.values[base];
  const double v = value_of(d, d.values[base + 2]);
  const int w = integer_of(d, d.values[base + 3]);
  if (d.exportmods(name, v, w)) illegal_name(name, illegal_name_text);
}

// The value is evaluated and narrowed to 16 bits once, before the name decides which field
// receives it.
void named_value(PDEParserData& d, int base, int) {
  const ParseValue& name = d.values[base];
  const auto v = static_cast<int16_t>(integer_of(d, d.values[base + 2]));
  Plot& p = *d.plot;
  const BString& n = name.text;
  if (is(n, "CONTOURS") || is(n, "LEVELS")) p.contours = v;
  else if (is(n, "FIELDLINES")) p.fieldlines = v;
  else if (is(n, "PENWIDTH")) p.penwidth = v;
  else if (is(n, "FLUX_SPACING")) p.flux_spacing = static_cast<uint8_t>(v);
  else if (is(n, "FONT")) p.font = v;
  else illegal_name(name, illegal_name_text);
}

// FLUX_SPACING is the one name with an on/off form. The state arrives in the item's integer, and
// any nonzero value is stored as 1.
void named_onoff(PDEParserData& d, int base, int) {
  const ParseValue& name = d.values[base];
  if (!is(name.text, "FLUX_SPACING")) illegal_name(name, illegal_name_text);
  d.plot->flux_spacing = d.values[base + 2].integer ? 1 : 0;
}

// Offset is the place of the value within the matched form. Each call adds one level to the end of
// the list, so levels stay in the order in which the parser runs the actions.
template <int Offset>
void level(PDEParserData& d, int base, int) {
  d.plot->level_list.push(value_of(d, d.values[base + Offset]));
}

// POINTS = n, (n), (n, m), (n, m, k): the grid density of the plot base.
template <int First, int Count>
void points(PDEParserData& d, int base, int) {
  PlotBase& b = base_of(d, d.values[base]);
  int32_t* fields[3] = {&b.npointx, &b.npointy, &b.npointz};
  // Only the first Count densities are written. With (n, m) npointz keeps its earlier value, and
  // with a single n both npointy and npointz do.
  for (int k = 0; k < Count; ++k) *fields[k] = integer_of(d, d.values[base + First + k]);
  // The counts, the name and its place are all stored before the check, because check_table_points
  // is handed the plot base and not the numbers.
  b.npoint_name = "POINTS";
  b.npoint_where = d.values[base].location;
  SizeRequests::check_table_points(d, d.values[base], *d.plot, b);
}

// RANGE (a, b) and its forms; FIXED RANGE also fixes it.
template <int First, bool Fixed>
void range(PDEParserData& d, int base, int) {
  Plot& p = *d.plot;
  // The trees of an earlier RANGE on the same plot are freed first, so a repeated qualifier
  // replaces them without a leak. The new ones are taken out of the parse items, which leaves the
  // plot as their owner.
  Free_Tree(&p.range_min);
  Free_Tree(&p.range_max);
  p.range_min = take(d.values[base + First]);
  p.range_max = take(d.values[base + First + 1]);
  // The flag is set and never cleared here: a plain RANGE after a FIXED one changes the limits and
  // leaves them fixed.
  if (Fixed) p.fixed_range = 1;
}

// ---- ZOOM and FRAME.

void zoom_fit(PDEParserData& d, int base, int) {
  PlotBase& b = base_of(d, d.values[base]);
  b.zoomed = 1;
  b.zoomfit = 1;
}

// ZOOM (x, y, s), (x, y, w, h), (x, y, z, dx, dy, dz): the window's corner and extents.
template <int Count>
void zoom_box(PDEParserData& d, int base, int count) {
  PlotBase& b = base_of(d, d.values[base]);
  PDEData& p = *d.problem;
  Tree* t[Count];
  // The window stays as expressions and is not evaluated here. The base holds plain pointers to
  // trees that the problem owns, so a second ZOOM overwrites these pointers without freeing
  // anything.
  for (int k = 0; k < Count; ++k) t[k] = kept(p, take(d.values[base + 2 + k]));
  if (Count == 6) {
    b.zxtree = t[0], b.zytree = t[1], b.zztree = t[2];
    b.zdxtree = t[3], b.zdytree = t[4], b.zdztree = t[5];
  } else {
    // The z fields are cleared so that nothing remains from an earlier six-value ZOOM.
    b.zxtree = t[0], b.zytree = t[1], b.zztree = nullptr;
    b.zdxtree = t[2];
    // With three values the one size serves both directions: (0, 1, 2) is the corner (0, 1) with
    // width 2 and height 2. The height gets its own copy, so the two extents are separate trees,
    // each held once by the problem.
    b.zdytree = Count == 4 ? t[3] : kept(p, Tree::copy_tree(t[2]));
    b.zdztree = nullptr;
  }
  b.zoomed = 1;
  b.fullgrid = 0;
  b.zoomwhere = d.values[base].location;
  // The blank separates the window's text from the caption already there, since append_caption
  // adds no space of its own.
  append_caption(d, BString(" "));
  append_caption(d, text_between(d, base, base + count));
}

template <int Count>
void frame(PDEParserData& d, int base, int) {
  PlotBase& b = base_of(d, d.values[base]);
  double v[6];
  // Unlike ZOOM, the values become numbers at once, so the frame is fixed when the statement is
  // read.
  for (int k = 0; k < Count; ++k) v[k] = value_of(d, d.values[base + 2 + k]);
  DRect3& f = b.framebox;
  if (Count == 4) {
    // Corner and extents are turned into minimum and maximum. The values (1, 2, 3, 4) give x from
    // 1 to 4 and y from 2 to 6, with z left open.
    f.xmin = v[0], f.ymin = v[1], f.zmin = -big;
    f.xmax = v[0] + v[2], f.ymax = v[1] + v[3], f.zmax = big;
  } else {
    f.xmin = v[0], f.ymin = v[1], f.zmin = v[2];
    f.xmax = v[0] + v[3], f.ymax = v[1] + v[4], f.zmax = v[2] + v[5];
  }
  b.framed = 1;
}

// ---- Views: of the plot, or (in SELECT) the problem's default.

Viewpoint& view_of(PDEParserData& d, bool select) {
  if (!select) return d.plot->viewpoint;
  PDEData& p = *d.problem;
  // The default view is created the first time SELECT names one. Later items change the same
  // object, so VIEWPOINT and VIEWANGLE in one SELECT section both act on it.
  if (!p.default_viewpoint) p.default_viewpoint.reset(new Viewpoint);
  return *p.default_viewpoint;
}

// The Select form has one more item ahead of its values, hence the offset of 3 in place of 2. Two
// plain coordinates come first, then an angle that may be marked RADIANS.
template <bool Select>
void viewpoint(PDEParserData& d, int base, int) {
  const int first = base + (Select ? 3 : 2);
  const double x = value_of(d, d.values[first]);
  const double y = value_of(d, d.values[first + 1]);
  const double a = degrees_of(d, d.values[first + 2]);
  view_of(d, Select).set_eye(x, y, a);
}

template <bool Select, int Count>
void viewangle(PDEParserData& d, int base, int) {
  // With Count 3 the first value is the distance and the angles follow it. For base 10 the plot
  // form with two angles reads items 12 and 13 and uses the default distance; the SELECT form with
  // three values reads the distance from 13 and the angles from 14 and 15.
  const int first = base + (Select ? 3 : 2);
  const double distance = Count == 3 ? value_of(d, d.values[first]) : default_view_distance;
  const int angles = first + (Count == 3 ? 1 : 0);
  const double a = degrees_of(d, d.values[angles]);
  const double b = degrees_of(d, d.values[angles + 1]);
  view_of(d, Select).set_angles(distance, a, b);
}

// ---- ON forms.

// ON name: a boundary loop, a region, then (3D) a surface or a layer.
void on_name(PDEParserData& d, int base, int) {
  const ParseValue& item = d.values[base + 1];
  const BString& name = item.text;
  PlotBase& b = base_of(d, item);
  // The caption is pushed before the name is looked up, so every kind of name gets the same "ON
  // name" text.
  d.plot->titles.push(BString((std::string("ON ") + name.c_str()).c_str()));
  d.path_name = name;
  const Domain* domain = d.problem->domain;
  if (domain) {
    // The order of the lookups decides what a shared name means: a loop hides a region, which
    // hides a surface, which hides a layer. Each lookup returns 0 for a name it does not know, so
    // valid indexes start at 1.
    if (const int loop = domain->loops ? domain->loops->find_loop_name(name) : 0) {
      // The base has room for one loop, so a second loop name is an error. Regions and layers go
      // into lists and may be named repeatedly.
      if (b.onloop) Parse_Error(item.location, conflicting_names_text);
      b.onloop = loop;
      return;
    }
    if (const int region = domain->find_region_name(name)) {
      b.OnRegion.push(region);
      return;
    }
    // In one or two dimensions surface and layer names are not looked up, and such a name ends in
    // the unknown name message.
    if (d.problem->dimension == 3) {
      if (const int surface = domain->find_sheet_name(name)) {
        // The surface is stored before flatplot is called, as in on_surface_name.
        b.onsurface = surface;
        d.flatplot();
        return;
      }
      if (const int layer = domain->find_layer_name(name)) {
        b.OnLayer.push(layer);
        return;
      }
    }
  }
  // The name may be long: the message is cut at 255 bytes.
  char text[256];
  snprintf(text, sizeof text, unknown_name_format, name.c_str());
  Parse_Error(item.location, text);
}

// ON e = f: the cut plane e - f and its normal.
template <int First>
void on_plane(PDEParserData& d, int base, int) {
  PlotBase& b = base_of(d, d.values[base]);
  ParseValue& e = d.values[base + First];
  // The second side lies two items after the first, with the equals sign between them.
  ParseValue& f = d.values[base + First + 2];
  // The plane is where this difference is zero: ON x = 2 builds x - 2.
  Tree* difference = Tree::make(static_cast<int>(treeop::subop), f.location);
  difference->left = take(e);
  difference->right = take(f);
  Tree* function = nullptr;
  Tree* normal = nullptr;
  d.modifier->plane_function(function, normal, difference);
  // The two results have different owners. The base owns the cut plane function, so the old one is
  // freed before it is replaced; the normal is merely named by the base and is handed to the
  // problem through kept.
  Free_Tree(&b.cutplanetree);
  b.cutplanetree = function;
  b.cutplanenormal = kept(*d.problem, normal);
  b.oncutplane = 1;
  b.fullgrid = 0;
  append_caption(d, BString(" "));
  append_caption(d, text_between(d, base, base + First + 2));
}

// ON GRID (x, y [, z]): the plot is drawn on the deformed grid.
template <int Count>
void on_grid(PDEParserData& d, int base, int count) {
  PlotBase& b = base_of(d, d.values[base]);
  Tree** trees[3] = {&b.gonxtree, &b.gonytree, &b.gonztree};
  // The coordinates sit two items apart because of the commas, at base + 3, 5 and 7. With Count 2
  // gonztree is left untouched.
  for (int k = 0; k < Count; ++k) {
    Free_Tree(trees[k]);
    *trees[k] = take(d.values[base + 3 + 2 * k]);
  }
  append_caption(d, BString(" "));
  append_caption(d, text_between(d, base, base + count));
}

// ON REGION, ON LAYER (and their plurals): a new caption of the header and a blank.
void on_list_header(PDEParserData& d, int base, int) {
  // The trailing blank is needed because the item actions that follow append their text directly
  // to this caption.
  const BString text = text_between(d, base, base + 1);
  d.plot->titles.push(BString((std::string(text.c_str()) + " ").c_str()));
}

void on_region_number(PDEParserData& d, int base, int) {
  ParseValue& item = d.values[base + 1];
  PlotBase& b = base_of(d, item);
  // The text is fetched before the item is evaluated, so the caption shows the number as it was
  // written and not its value.
  const BString text = text_of(item);
  const int n = integer_of(d, item);
  const Domain* domain = d.problem->domain;
  // The written number is a tag, which the domain turns into a region index. Without a domain both
  // the index and the count are 0, so the test below fails and the code after it can use domain
  // and its regions freely.
  const int region = domain ? domain->find_region_tag(nullptr, n) : 0;
  const int regions = domain && domain->regions ? domain->regions->count : 0;
  if (region < 1 || region > regions) Parse_Error(item.location, bad_region_text);
  if (b.fromto) Parse_Error(item.location, from_and_on_text);
  b.OnRegion.push(region);
  // The region's box, stored as three minimum and maximum pairs, becomes the zoom box. Each
  // numbered region overwrites the one before, so the last one written stands.
  const double* box = (*domain->regions)[region].box;
  b.zoombox = DRect3{box[0], box[1], box[2], box[3], box[4], box[5]};
  append_caption(d, text);
}

void on_region_name(PDEParserData& d, int base, int) {
  ParseValue& item = d.values[base + 1];
  PlotBase& b = base_of(d, item);
  // A plot that already has a from and to path cannot also be restricted to a region;
  // on_region_number keeps the same rule.
  if (b.fromto) Parse_Error(item.location, from_and_on_text);
  const Domain* domain = d.problem->domain;
  const int region = domain ? domain->find_region_name(item.text) : 0;
  if (region == 0) Parse_Error(item.location, unknown_region_text);
  b.OnRegion.push(region);
  append_caption(d, item.text);
}

// The domain's own count is used once it is positive. Until then the count held by the parser is
// the limit for layer and surface numbers.
int surface_count(PDEParserData& d) {
  const Domain* domain = d.problem->domain;
  return domain && domain->sheetcount > 0 ? domain->sheetcount : d.surface_count;
}

void on_layer_number(PDEParserData& d, int base, int) {
  ParseValue& item = d.values[base + 1];
  PlotBase& b = base_of(d, item);
  if (d.problem->dimension != 3) Parse_Error(item.location, illegal_qualifier_text);
  const BString text = text_of(item);
  const int n = integer_of(d, item);
  // Layers lie between neighbouring surfaces, so there is one fewer of them: with 4 surfaces the
  // valid layers are 1 to 3. Surface numbers, checked in on_surface_number, may equal the count.
  if (!(n > 0 && n < surface_count(d))) Parse_Error(item.location, bad_layer_text);
  b.OnLayer.push(n);
  append_caption(d, text);
}

void on_layer_name(PDEParserData& d, int base, int) {
  ParseValue& item = d.values[base + 1];
  PlotBase& b = base_of(d, item);
  append_caption(d, item.text);
  if (d.problem->dimension != 3) Parse_Error(item.location, illegal_qualifier_text);
  const Domain* domain = d.problem->domain;
  const int layer = domain ? domain->find_layer_name(item.text) : 0;
  if (layer == 0) Parse_Error(item.location, unknown_layer_text);
  b.OnLayer.push(layer);
}

// The name is the third item here, after ON and SURFACE. This form starts a caption of its own and
// does not rely on on_list_header, which serves the region and layer lists.
void on_surface_name(PDEParserData& d, int base, int) {
  ParseValue& item = d.values[base + 2];
  PlotBase& b = base_of(d, item);
  d.plot->titles.push(BString((std::string("ON SURFACE ") + item.text.c_str()).c_str()));
  const Domain* domain = d.problem->domain;
  const int surface = domain ? domain->find_sheet_name(item.text) : 0;
  if (surface == 0) Parse_Error(item.location, unknown_surface_text);
  b.onsurface = surface;
  d.flatplot();
}

void on_surface_number(PDEParserData& d, int base, int) {
  ParseValue& item = d.values[base + 2];
  PlotBase& b = base_of(d, item);
  // Taken from the source before the number is evaluated, but pushed as a caption only after the
  // range check has passed.
  const BString text = text_between(d, base, base + 2);
  const int n = integer_of(d, item);
  if (n < 1 || n > surface_count(d)) Parse_Error(item.location, bad_surface_text);
  b.onsurface = n;
  d.plot->titles.push(text);
}

// ---- Export modifiers.

void print_only(PDEParserData& d, int, int) { d.plot->print_only = 1; }

void export_tag(PDEParserData& d, int, int) { d.plot->export_ = 1; }

// One number gives a square grid, so 50 means 50 by 50; two numbers are read from items base + 2
// and base + 4, around the comma. The third count is set to 0 in both forms.
template <int Count>
void export_grid(PDEParserData& d, int base, int) {
  Plot& p = *d.plot;
  p.export_ = 1;
  const int n = integer_of(d, d.values[base + 2]);
  const int m = Count == 2 ? integer_of(d, d.values[base + 4]) : n;
  p.export_points[0] = static_cast<int16_t>(n);
  p.export_points[1] = static_cast<int16_t>(m);
  p.export_points[2] = 0;
}

// EXPORT ONLY (t, ...): exports at these times only; each is also a critical time.
void export_only(PDEParserData& d, int base, int) {
  ParseValue& list = d.values[base + 3];
  std::vector<double>& critical = d.problem->critical_times;
  auto add = [&](Tree* tree) {
    const double t = d.constize(tree, list.location, false);
    d.plot->plot_times.push(t);
    // critical_times must stay sorted, since the binary search depends on it, and this insertion
    // keeps it free of repeats. Adding 2 to {1, 3} gives {1, 2, 3}; adding 3 changes nothing.
    // plot_times takes each time as it comes, repeats included.
    auto at = std::lower_bound(critical.begin(), critical.end(), t);
    if (at == critical.end() || *at != t) critical.insert(at, t);
  };
  // A single time may arrive in the item's own tree with an empty list, so this case is tested
  // before the loop, which would otherwise do nothing.
  if (list.trees.length == 0 && list.tree) {
    add(take(list));
    return;
  }
  for (int i = 1; i <= list.trees.length; ++i) {
    Tree* tree = list.trees[i];
    // The slot is emptied before the tree is passed on, so the list no longer refers to it if
    // constize raises an error.
    list.trees[i] = nullptr;
    add(tree);
  }
}

void file_name(PDEParserData& d, int base, int) {
  Plot& p = *d.plot;
  // The test sees what has been set so far. On an ordinary plot FILE must therefore come after
  // EXPORT or a picture format.
  const bool format_given =
      p.png_size || p.svg_size || p.jpg_size || p.emf_size || p.eps_size;
  // This is a range test on the kind codes, so the export kinds must stay together from kind_cdf
  // to kind_restart when kinds are added.
  const bool export_kind = p.kind >= kind_cdf && p.kind <= kind_restart;
  if (!p.export_ && !format_given && !export_kind) {
    TextLoc range = d.values[base].location;
    range.set_end(d.values[base + 1].location);
    Parse_Error(range, no_export_text);
  }
  // The name as written; the output file is named from it when the item is drawn or exported.
  p.file_spec = d.values[base + 1].text;
}

void format_string(PDEParserData& d, int base, int) {
  Plot& p = *d.plot;
  p.format = d.values[base + 1].text;
  p.has_format = 1;
  p.format_position = d.values[base].location;
}

void merge(PDEParserData& d, int, int) { d.plot->merge = 1; }

void title_as(PDEParserData& d, int base, int) {
  Plot& p = *d.plot;
  const BString& text = d.values[base + 1].text;
  // Only the first caption is replaced. Captions pushed later by ON forms remain, so the order of
  // qualifiers matters: on a plot with no caption yet, the text becomes the first one.
  if (p.titles.length() == 0)
    p.titles.push(text);
  else
    p.titles[1] = text;
}

// ---- Export statements.

struct ExportHeader {
  const char* name;
  int kind;
  uint8_t merge;  // 2: left as it is
  uint8_t version;
};
// Names may share a kind. ACUMESH is a TECPLOT export that begin_export marks with a flag, and
// TRANSFER6 is a TRANSFER export with version 6.
constexpr ExportHeader export_headers[] = {
    {"CDF", kind_cdf, 2, program_major_version},
    {"TECPLOT", kind_tecplot, 1, program_major_version},
    {"ACUMESH", kind_tecplot, 1, program_major_version},
    {"VTK", kind_vtk, 0, program_major_version},
    {"VTKLIN", kind_vtklin, 0, program_major_version},
    {"TABLE", kind_table, 2, program_major_version},
    {"TRANSFER", kind_transfer, 2, program_major_version},
    {"TRANSFER6", kind_transfer, 2, 6},
};

// A new export of the header's kind, listed, with its plot base.
void begin_export(PDEParserData& d, const ParseValue& header) {
  const ExportHeader* h = nullptr;
  for (const ExportHeader& e : export_headers)
    if (is(header.text, e.name)) h = &e;
  if (!h) Parse_Error(header.location, unrecognized_control_text);
  PDEData& p = *d.problem;
  Plot* plot = Plot::make_plot(h->kind, &p);
  d.plot = plot;
  // The previous plot's base is dropped at once, so nothing below can write to it before
  // new_plotbase supplies one for this export.
  d.plot_base = nullptr;
  if (h->merge != 2) plot->merge = h->merge;
  if (is(header.text, "ACUMESH")) plot->acumesh = 1;
  plot->transfer_version = h->version;
  d.list_plot(plot, header.location);
  const SelectorSettings& s = p.settings;
  // The grid setting depends on the kind: CDFGRID for CDF, CONTOURGRID for TABLE and TRANSFER. The
  // remaining kinds pass 0.
  int grid = 0;
  if (h->kind == kind_cdf) grid = s.CDFGRID;
  if (h->kind == kind_table || h->kind == kind_transfer) grid = s.CONTOURGRID;
  d.new_plotbase(grid, 0, header.location);
}

// The export must exist before its first expression is recorded, as the caption goes to the new
// d.plot. The text of this expression serves as both caption and label.
void export_first(PDEParserData& d, int base, int) {
  begin_export(d, d.values[base]);
  ParseValue& e = d.values[base + 2];
  BString text = text_of(e);
  d.plot->titles.push(text);
  d.plot_expressions.push(take(e));
  d.plot_labels.push(text);
}

// Expressions and labels are pushed in pairs, here and in export_first, so that equal positions in
// the two lists belong together. Later expressions add no caption.
void export_next(PDEParserData& d, int base, int) {
  ParseValue& e = d.values[base + 2];
  BString text = text_of(e);
  d.plot_expressions.push(take(e));
  d.plot_labels.push(text);
}

// header ( ): only TRANSFER may name no data.
void export_empty(PDEParserData& d, int base, int) {
  const ParseValue& header = d.values[base];
  // Checked before begin_export, so a refused header creates and lists no plot. TRANSFER6 is
  // refused too, because the whole name has to match.
  if (!is(header.text, "TRANSFER")) Parse_Error(header.location, unrecognized_control_text);
  begin_export(d, header);
}

// EXPORT RESTART, alone or after another plot item (item EXPORT RESTART): that item's
// statement ends here, as it would before a statement of its own, and the restart export
// becomes the current plot.
void export_restart(PDEParserData& d, int base, int count) {
  PDEData& p = *d.problem;
  if (count == 2) {
    // The earlier statement has to be closed while d.plot still points to its plot; the assignment
    // further down replaces it.
    if (d.plot && d.plot->kind == kind_history) d.end_history_statement();
    else d.end_plot_statement();
    // The export's range is its own: from EXPORT to RESTART.
    d.values[base].location = d.values[base + 1].location;
  }
  Plot* plot = Plot::make_plot(kind_restart, &p);
  d.plot = plot;
  // The restart export gets no plot base, so a domain qualifier such as ZOOM written after it is
  // refused by base_of.
  d.plot_base = nullptr;
  // Its file is named when written: by a FILE qualifier, else by its place among the exports.
  d.list_plot(plot, d.values[base].location);
}

// Pairs each action code with its routine. The template arguments describe the item layout of that
// form, so a change to a form's items needs matching offsets and counts here.
constexpr std::pair<int, Routine> table[] = {
    {30, &viewpoint<true>},
    {31, &viewangle<true, 2>},
    {32, &viewangle<true, 3>},
    {333, &export_restart},
    {334, &export_first},
    {335, &export_empty},
    {336, &export_next},
    {337, &export_only},
    {338, &file_name},
    {339, &format_string},
    {340, &merge},
    {341, &title_as},
    {342, &export_tag},
    {343, &export_grid<1>},
    {344, &export_grid<2>},
    {345, &print_only},
    {346, &zoom_fit},
    {347, &zoom_box<3>},
    {348, &zoom_box<4>},
    {349, &zoom_box<6>},
    {350, &viewpoint<false>},
    {351, &viewangle<false, 2>},
    {352, &viewangle<false, 3>},
    {353, &bare_qualifier},
    {354, &one_value},
    {355, &two_values},
    {356, &named_value},
    {357, &named_onoff},
    {358, &on_name},
    {359, &on_plane<1>},
    {360, &on_grid<2>},
    {361, &on_grid<3>},
    {362, &frame<4>},
    {363, &frame<6>},
    {364, &on_region_number},
    {365, &on_region_name},
    {366, &on_list_header},
    {367, &on_layer_number},
    {368, &on_layer_name},
    {369, &on_surface_name},
    {370, &on_surface_number},
    {371, &on_plane<2>},
    {372, &level<1>},
    {373, &level<1>},
    {374, &points<2, 1>},
    {375, &points<3, 1>},
    {376, &points<3, 2>},
    {377, &points<3, 3>},
    {378, &range<2, false>},
    {379, &range<3, false>},
    {380, &range<3, true>},
    {381, &range<4, true>},
};

}  // namespace

// Stores a picture format's size and pen in the current plot and returns 0. For any other name it
// returns 1 with nothing written, and the caller raises the error. PNG with 1024 and 2 sets
// png_size to 1024 and png_pen to 2.
int PDEParserData::exportmods(const ParseValue& name, double size, int second) {
  Plot& p = *plot;
  int16_t* fields[2] = {nullptr, nullptr};
  const BString& n = name.text;
  if (is(n, "PNG")) fields[0] = &p.png_size, fields[1] = &p.png_pen;
  else if (is(n, "SVG")) fields[0] = &p.svg_size, fields[1] = &p.svg_pen;
  else if (is(n, "JPG") || is(n, "JPEG")) fields[0] = &p.jpg_size, fields[1] = &p.jpg_pen;
  else if (is(n, "EMF")) fields[0] = &p.emf_size, fields[1] = &p.emf_pen;
  else if (is(n, "EPS")) fields[0] = &p.eps_size, fields[1] = &p.eps_pen;
  else return 1;
  *fields[0] = static_cast<int16_t>(size);
  *fields[1] = static_cast<int16_t>(second);
  return 0;
}

// The span refers to the constant table without copying it, and the table lasts as long as the
// program.
std::span<const std::pair<int, Routine>> PDEPlotQualifiers::routines() { return table; }
