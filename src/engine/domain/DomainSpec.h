// The layered domain's tables that the BOUNDARIES section fills while it reads regions and
// paths: in which layers and surfaces each region exists, its spacing controls, inactive and
// explicit variables, and the per-layer and per-surface BCs and spacing of every edge. Rows k
// are layer or surface numbers 1..S (row 0 unused), columns region or edge numbers. The 3D
// build reads them; a 1D or 2D problem has one row.
#pragma once

#include <cstdint>
#include <vector>

class CompMesh;
class Domain;
struct DPoint2;
struct DPoint3;
class PDEData;

struct DomainSpec {
  template <class T>
  using Rows = std::vector<std::vector<T>>;
  template <class T>
  using Lists = std::vector<std::vector<std::vector<T>>>;

  // Sizes every per-row table to rows 0..surfaces (nothing shrinks).
  void size_rows(int surfaces);
  // Grows the per-region tables of every row to regions 0..count.
  void size_regions(int count);
  // Grows the per-edge tables of every row to edges 0..count.
  void size_edges(int count);
  // Appends value to list unless it is there already.
  static void add_once(std::vector<int32_t>& list, int32_t value);

  int32_t rows = 0;
  // [region][k]: 1 when the region exists in layer k (layermap) or on surface k (sheetmap).
  Rows<uint8_t> layermap, sheetmap;
  // [region]: spacing controls, inactive and explicit variable numbers of the region.
  Rows<int32_t> regspaces, reginactive, regexplicit;
  // [k][region]: the same per layer or surface.
  Lists<int32_t> layerregspaces, sheetregspaces, layerreginactive, layerregexplicit;
  Rows<int32_t> sheetregbc;  // [surface][region]: BC set of the region's face there
  Rows<int32_t> layervoid, layermerge, layeralign;  // [layer]: region lists
  Rows<int32_t> layerspaces, sheetspaces;            // [k]: controls before the first region
  Lists<int32_t> layeredgespaces, sheetedgespaces;   // [k][edge]: spacing controls
  Rows<int32_t> layeredgebc, sheetedgebc;            // [k][edge]: BC sets
  Rows<uint8_t> bmerge;                              // [layer][edge]: merged there
  std::vector<int32_t> sheetbc;                      // [surface]: BC set of the whole sheet
  // [layer][region]: the RECONNECT passes of the region within a layer (one byte each).
  Rows<uint8_t> layerregswap, layerregsplit, layerreginsert, layerregpurge, layerregrecenter;
  // The table of a pass by its code (1 swap, 2 split, 3 insert, 4 purge, 5 recenter; the
  // problem's mesh-adjustment codes); null for any other code.
  Rows<uint8_t>* reconnect_table(int pass);
  uint8_t has_merges = 0;
  // [surface]: the surface meshes of the layered mesh build (not owned; 0 unused).
  std::vector<CompMesh*> sheetmeshes;
  // [layer]: the layer domains between surfaces k and k + 1 (not owned; 0 unused).
  std::vector<const Domain*> layerdomains;

  // Surfaces k and k + 1 meet wrongly at p ("are crossed", ...): the report
  // "Surfaces %d and %d %s at (%g,%g)\n" (with advice, "%s\n" more) in the thread's log and
  // on layer domain k with an "X" at p, whose pause lets the user stop; the build goes on.
  void cross_layers(int k, const DPoint2& p, const char* what, const char* advice = nullptr) const;
  static constexpr const char* crossing_report = "Surfaces %d and %d %s at (%g,%g)\n";
  static constexpr const char* are_crossed = "are crossed";

  // A sheet or layer domain D of the review sequence on the problem's domain drawing, framed,
  // coloured by region with edge labels and captioned "%s %d '%s' Domain" (title, n, name;
  // "%s %d Domain" without a name); the pane is enlarged, and with pause the run pauses with
  // the caption.
  static void show_dbdomain(const Domain& D, const char* title, int n, const char* name, bool pause);
  // The status view of the job's current mesh's domain, captioned "Domain" with an "X" at p:
  // seen from the script's default 3D view (the status viewpoint takes a copy) with the eye
  // placed around the domain's box.
  static void show_sheets(PDEData& job, const DPoint3& p);
  static constexpr const char* sheets_caption = "Domain";
};
