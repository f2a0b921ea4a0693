// Where an item is evaluated: its compartments, and for surface, boundary and path items the
// domain faces or boundary edges it covers, read from the item's selector names (regions,
// layers, surfaces, paths, UPPER/LOWER) and its selector number. The analysis runs the routine
// that fits the item's operator once per parse.
#pragma once

class FitItem;
class PDEData;

class FitSelection {
public:
  // The routine the operator asks for, by dimension; items of other operators keep no sets
  // (they cover every region).
  static void select(FitItem& item, const PDEData& problem);

  // Volume items: the compartments of the named region (and layer in 3D), every one for none.
  static void region_selection(FitItem& item, const PDEData& problem);
  // 3D surface items: the domain faces on a surface, around a region or on a path's walls,
  // each with the compartment that evaluates it.
  static void face_selection(FitItem& item, const PDEData& problem);
  // 2D boundary items: the boundary edges of a path (every edge without one), bordering a
  // region when one is named; edges inside one region are marked for half weight.
  static void boundary_selection(FitItem& item, const PDEData& problem);
  // 3D path items: the edges of a path, optionally its copy on a surface and a region beside it.
  static void path_selection(FitItem& item, const PDEData& problem);

  // The lookups: each takes the first unconsumed selector name it accepts, marks it consumed
  // and returns its number; 0 when none is accepted.
  static int region_lookup(FitItem& item, const PDEData& problem);
  static int layer_lookup(FitItem& item, const PDEData& problem);
  static int surface_lookup(FitItem& item, const PDEData& problem);
  static int path_lookup(FitItem& item, const PDEData& problem);
  static int feature_lookup(FitItem& item, const PDEData& problem);
  // 1 for "UPPER" (consumed), -1 for "LOWER" (consumed too), 0 for neither.
  static int upper_lower_lookup(FitItem& item);

  static constexpr const char* no_regions_text = "No Evaluation Regions Found for %s";
  static constexpr const char* no_faces_text = "No Evaluation Faces Found for %s";
  static constexpr const char* undefined_text = "The Selector \"%s\" is Undefined";
  static constexpr const char* surface_3d_text = "Surface specification is legal only in 3D";
  static constexpr const char* layer_3d_text = "Layer specification is legal only in 3D";
  static constexpr const char* no_boundary_text = "No Boundary Specified for Boundary integral";
  static constexpr const char* no_layer_text = "Boundary Integral does not accept a Layer specification";
  static constexpr const char* no_region_text = "Can't find requested Region";
};
