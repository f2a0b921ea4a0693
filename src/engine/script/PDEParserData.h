// The state of one script parse: the parser's value stack, the script lexer with its source
// files, the built-in names, the link to the problem record being filled, and the flags the
// driver and its error report read. Every semantic action reaches the problem through it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/BString.h"
#include "geometry/DPoint.h"
#include "problem/IDRecord.h"
#include "script/PDESymTable.h"
#include "script/PDEToken.h"
#include "script/ParseValueStack.h"
#include "text/BStringVector.h"
#include "text/TextFileGroup.h"
#include "vector/LVector.h"
#include "vector/UVector.h"

class BCTable;
class Domain;
struct DomainRecords;
class DomainSpec;
class FitList;
class Formulas;
class Metric;
class Modifier;
class Plot;
class PlotBase;
class Table;
class TableParserData;
class Transfer;
class Tree;
class PDEData;
class PDEParser;
class symtab;

class PDEParserData {
public:
  // Binds the record to its problem (which holds the symbol scopes) and fills the built-in
  // names.
  explicit PDEParserData(PDEData* problem);
  ~PDEParserData();
  PDEParserData(const PDEParserData&) = delete;
  PDEParserData& operator=(const PDEParserData&) = delete;

  // Prepares a parse of the script at path (or of text, named path, when given): keyword
  // hashes, an empty source group holding only the script. False when it cannot be opened;
  // the source group is then empty.
  bool initialize(const char* path, const char* text = nullptr);

  // Reads the next token into value-stack item position and returns its terminal; with
  // reclassify set, re-classifies the name already held by an <identifier> item.
  int readsymbol(int position, int reclassify);
  // Reads the file name after #INCLUDE: parts joined by '+'; true when it is not empty.
  bool get_include_name(BString& name);
  // Makes text the next input (read before the rest); later texts are read first.
  void text_prelude(const char* text);
  // Makes a one-line text the next input as a source of its own named name, so that errors in
  // it name that source, not the line being read; sources entered later are read first.
  void text_source(const char* name, const char* text);

  // A record the lexer made for a name not yet declared leaves the lexer's keeping when an
  // action enters it into a symbol table.
  void adopt(IDRecord* record);

  // ---- Services of the semantic actions.
  // Enters a name the lexer delivered undeclared into the current scope (adopting it).
  void declare(IDRecord* record);
  // The scope position new names enter: the innermost one that is not a REPEAT loop's.
  int declaring_scope();
  // Declares the record as the next variable (a Global in GLOBAL VARIABLES) and returns its
  // number.
  int newvar(IDRecord* record);
  [[noreturn]] void undefined_name(const ParseValue& item);
  // Enters left minus right as the equation of a variable in the current group: the items'
  // trees pass to the equation (copies of them with copy set), wrapped in op wrap when given;
  // with vector_check the equation must be a vector.
  void nexteq(int variable, ParseValue& left, ParseValue& right, const TextLoc& where,
              int wrap = 0, bool copy = false, bool vector_check = false);
  // An integral, or sums and differences of integrals with an integral on the right.
  static bool is_integral_sum(const Tree* tree);
  void defeq(Tree* tree, int variable, int equation);
  // COMPLEX(re, im) and VECTOR(c, ...) forms of the variable just declared (null items: the
  // generated part names, the missing components).
  void complexvars(ParseValue& name, ParseValue* real, ParseValue* imaginary);
  void vectorvar(ParseValue& name, ParseValue* c1, ParseValue* c2, ParseValue* c3);
  // name[index] of a variable array: the element's record (also made the item's), or null
  // for a name of another kind.
  IDRecord* indexed_var(ParseValue& name, ParseValue& index);
  // A record the variable forms make for a generated name, entered into the current scope.
  IDRecord* new_record(const BString& name);
  // A range name of an ARRAY or MATRIX formula or of a tabulation: a new record in the
  // innermost scope that reads as argument n of the tabulated function ("Duplicate Table
  // Coordinate Name" when the scope has the name already); the name's outer record is kept
  // for the expansion. While tabulating, the name must be known and its dependency code
  // goes into the first free axis of `tabulation`.
  void tabulation_arg(ParseValue& name);
  // Closes the innermost symbol scope. A lookahead the driver holds that names one of the
  // scope's records keeps only the name's text, so that the driver's re-read classifies the
  // name again instead of reading the deleted record.
  void close_scope();
  // Whether the record is the outer record of a range argument of the formula being read.
  bool is_range_argument(const IDRecord* record) const;
  // The value of a constant expression ("A Constant value is required" otherwise); the tree
  // is freed unless keep is set.
  double constize(Tree* tree, const TextLoc& where, bool keep);
  // True with the value when a copy of the tree is a constant (the tree is untouched).
  bool if_constant(const Tree* tree, double& value);
  // Frees the trees still held by value-stack items (after a failed parse step).
  void drop_value_trees();
  Formulas& formulas();
  // The problem's FIT list, made here when the problem has none.
  FitList& fit_list();
  // A predefined meaning of an undeclared name (R, THETA, ...): true with the item's tree.
  bool default_names(ParseValue& item, IDRecord* record);
  // Marks the problem time-dependent ("Duplicate use of time variable %s" when the time
  // coordinate's name is taken).
  void set_timedep(const TextLoc& where);
  // The variable numbers of a vector variable's components (0 for a missing one).
  const int (&vector_components(const IDRecord* record) const)[3];
  // ---- Coordinates, time and stage-dependent values.
  // Builds the coordinate metric from the names COORDINATES gave (the default system when
  // none was given) unless it is built already, and sets the problem's dimension from it.
  void build_coords();
  // COORDINATES system (names): selects the system, upper-cases and checks the names.
  void dometric(const ParseValue& system, std::vector<BString> names);
  // "No Time Range Has been Specified" at where for a time-dependent problem without range.
  void tcheck(const TextLoc& where);
  // The constant value of a geometry number; switches STAGEGRID on when it may change
  // between stages or optimisation passes. The tree is freed.
  double stageize(Tree* tree, const TextLoc& where);
  double stageize(ParseValue& item);
  // The problem's coordinate metric, made (not built) when the problem has none.
  Metric& metric();

  // The working folder with a trailing "/" (an error at where when it cannot be read).
  void current_folder(BString& out, const TextLoc& where);
  // The start of BOUNDARIES: the coordinates, the surface count and the per-surface tables.
  void boundstart(const ParseValue& item);
  // Normalises the angle units of the item's tree: an unmarked tree takes the assumed mark
  // (DEGREES or RADIANS); a tree not in the target unit is scaled into it.
  void set_angle_units(ParseValue& item, int target, int assumed);
  // A variable with a time derivative: a gradient of the variable inside the equation's
  // divergence becomes the gradient of its time derivative.
  void time_gradient(Tree* equation, int variable);
  // ---- Integrals, extrema and positional operators: FIT items and the nodes naming them.
  // The integrand item's tree (simplified) becomes a FIT item keyed by region, selector
  // name(s) and operator; the result item gets a node of the operator naming the item.
  int make_integral_is(ParseValue& result, ParseValue& integrand, int region,
                       const BString* name, int op);
  int make_integral_ss(ParseValue& result, ParseValue& integrand, const BString& a,
                       const BString& b, int op);
  int make_integral_sss(ParseValue& result, ParseValue& integrand, const BString& a,
                        const BString& b, const BString& c, int op);
  // A name new to the script defined inside a region block: the value must still be a
  // constant ("A Constant value is required" at the item); false, as the name is not taken.
  bool regional_select(const ParseValue& item, IDRecord* symbol, const Tree* value);
  // XBOUNDARY ('name', ...) and its kin: the node takes the position tree as its child.
  void make_posop(ParseValue& name, ParseValue& text, Tree* position, int op);
  // A Point Coord node of three coordinate trees (taken over).
  static Tree* point_coord(Tree* x, Tree* y, Tree* z, const TextLoc& where);
  // The integration weight of the coordinate system (a new tree).
  Tree* integration_weight();

  // ---- Selectors.
  // An ON/OFF or method selector (value 1 for a bare name; explicit when ON or OFF was
  // written); "Undefined SELECTOR" for any other name. Nothing in INITIAL SELECT.
  void method_select(const ParseValue& name, int value, bool explicit_value);
  // One word of RECONNECT (...): a mesh-adjustment pass, ALL, ON or OFF.
  void mesh_adjust(const char* word);
  // The default mesh adjustment: purge and swap, split in 3D or insert in 2D.
  void default_adjustment();
  BString debug_item;  // the DEBUG or PRINT name being read
  // A text kept with the problem for String Ref leaves.
  const BString* keep_text(const BString& text);

  // ---- Transfer files (PDETransferActions.cpp).
  // Reads the transfer file at path into a new record of the problem's transfer list; item
  // receives its number (and gives the statement position). With a slot the record becomes
  // the problem's mesh transfer ("Conflicting Mesh Transfers" when the slot is taken) with
  // use_time. True when the record is ready, or nothing is read (no-run mode); false when
  // the file cannot be loaded. A damaged file is a parse error at the item, or with abort a
  // job-log line ("Abort Transfer: %s\n") and false.
  bool transferer(ParseValue& item, const BString& path, const Transfer** slot, int use_time, bool abort);

  // ---- Plot, monitor, history and export statements (the plot records live in plot/).
  // A new plot base on the problem's list, initialised with the grid density and the
  // splittable flag; it becomes the current plot base (and the current plot's base).
  PlotBase* new_plotbase(int grid, int splittable, const TextLoc& where);
  // Lists the current plot (a plot, a history or an export by its kind) in the problem's
  // plot list and its section list, and in the current plot-time record of a
  // time-dependent problem; returns the plot number.
  int list_plot(Plot* plot, const TextLoc& where);
  // A new plot-time record of the current section; it becomes the current one.
  int new_plottime();
  // Appends a report slot with the label text (parentheses stripped when strip is set).
  int repstr(const BString& text, bool strip);
  // The current plot's functions, captions and function texts start with one entry each.
  void start_plotlist(Tree* tree, const BString& title, const BString& text);
  // The plot base and functions of a contour or surface plot of one or two functions.
  void plot2d_spec(Tree* first, Tree* second, const BString& text, const TextLoc& where);
  // A contour or surface argument by its class: complex and vector arguments give two
  // functions. The argument's tree is taken from the item.
  void start_2d_plot(ParseValue& statement, ParseValue& argument);
  // Expands one plot argument (tree taken over) into the current plot's functions.
  void list_plot_arg(Tree* tree, const BString& text);
  // Appends an AT point (tree taken from the item) to the current history.
  void nextat(ParseValue& point);
  // Size and second number of a page or bitmap export format: 1 when the name is no format.
  int exportmods(const ParseValue& name, double size, int second);
  // The current plot base is drawn flat in the x-y plane.
  void flatplot();
  // The end of a plot statement and of a history statement.
  void end_plot_statement();
  void end_history_statement();
  // "Duplicated Domain component Name: %s\n" when the name already names a loop, region,
  // layer or surface of the domain; true otherwise.
  bool uniquename(const BString& name, const TextLoc& where);
  // The value item takes the result item's start and is moved into the result item.
  void equalst(ParseValue& result, ParseValue& value);

  // Parser core.
  BString scratch_text;
  BString base_folder;
  int16_t thread_index = 0;
  ParseValueStack values;
  PDEToken token;
  PDEParser* parser = nullptr;   // the parser bound to this record (not owned)
  PDEData* problem = nullptr;    // the problem being filled (not owned)
  Modifier* modifier = nullptr;  // expression-rewriting context of the problem (owned here)
  TextFileGroup sources;
  symtab* scopes = nullptr;      // the problem's symbol scopes
  uint8_t pushback_pending = 0;
  int32_t error_count = 0;       // syntax errors reported
  int32_t pushback_kind = 0;
  int32_t keyword_base = 0;      // the last symbol before the first keyword
  TextLoc pushback_location;
  // The name of a text source (text_source) read to its end while its definition was not
  // complete yet; emptied by the definition actions when a definition is complete.
  BString unfinished_source;
  UVector keyword_hashes;        // hash of each keyword, index = symbol - keyword_base
  PDESymTable builtins;
  uint32_t component_ops[4] = {0, 167, 168, 169};
  uint8_t require_end = 0;       // a script that ends without END is an error
  uint8_t has_boundaries = 0;
  TextLoc boundaries_where;      // the first BOUNDARIES keyword (a domain without regions is reported there)
  TextLoc ngrid_where;           // the SELECT item that set NGRID; the domain's grid errors name it

  // Section working state.
  enum : int {
    title_section = 0, select_section = 1, initial_select_section = 2, definitions_section = 3, variables_section = 4, globals_section = 5,
    equations_section = 6, then_section = 7, finally_section = 8, constraints_section = 10,
    initial_section = 11,
    initial_equations_section = 12, boundaries_section = 13,
  };
  int32_t section = title_section;
  int32_t region = 0;
  int32_t layer = 0;
  uint8_t iteration_block = 0;
  uint8_t time_range_given = 0;
  int32_t equation_group = 0;  // number of the current equation group
  int32_t group_kind = 0;
  std::vector<uint8_t> group_variables;  // [v - 1]: the current group has v's equation
  uint8_t special_call_seen = 0;
  int32_t argument_count = 0;          // arguments of the user function being defined
  IDRecord* function_arguments[11] = {};
  // Per range argument n (1-3) of an ARRAY or MATRIX formula: the record the name had
  // outside the formula's scope (null for a new name), whose leaves stand for argument n.
  IDRecord* function_argument_values[4] = {};
  // While a TABULATE statement is read (tabulating set), the table it fills: each range
  // name also gives the dependency of the table's next axis.
  Table* tabulation = nullptr;
  uint8_t tabulating = 0;
  // The table reader of the TABLE, TABLEDEF or TABULATE statement being read (from its
  // start to its end; null between statements).
  std::unique_ptr<TableParserData> table_data;
  int32_t stage_values = 0;            // values of the staged list being read
  int64_t repeat_reread = 0;           // characters REPEAT loops have read again
  int32_t sum_count = 0;               // SUM headers read by this parse (their numbers)
  int32_t array_length = 0;            // declared ARRAY length or MATRIX row count (0 none)
  int32_t row_length = 0;              // declared MATRIX row length (0 none)
  int32_t coordinate_count = 0;        // names given in COORDINATES
  char rotation_axis = 0;              // 'x' or 'y' for the revolved 3D systems
  BStringVector coordinate_texts;      // the names COORDINATES gave, 1-based
  uint8_t mesh_commands_pending = 0;   // the default mesh adjustment waits for coordinates
  // BOUNDARIES bookkeeping: the extrusion surfaces and, per surface, one entry per variable.
  int32_t surface_count = 0;
  std::vector<std::vector<int32_t>> curbcid, curpvalid, curdurfbcid, gsurfbcid, cursheetbcid;
  std::vector<int32_t> mergbcid;
  std::vector<int32_t> import_bcid;  // [variable]: BCs of a boundary imported from a file
  uint8_t boundary_imported = 0;

  // ---- EXTRUSION and ROTATION: the surfaces and layers of a layered domain.
  // The section header (flag 0, +1 PERIODIC, -1 ANTIPERIODIC): "Illegal in 2D Geometry" in a
  // 1D or 2D problem; the surface and layer lists are emptied and, with a flag, the z-periodic
  // map is made (its MAP clauses follow).
  void extrux(int flag, const TextLoc& where);
  // Appends a layer name; the problem's new layer count.
  int addlayer(const BString& name);
  // Appends a surface function (taken) with its name and position, first making the layer
  // below it when there are fewer layers than surfaces; the new surface number.
  int addsheet(Tree* f, const BString& name, const TextLoc& where);
  // A surface of a revolved domain at the constant angle a (radians, taken) with function f
  // (taken): steps of pi or more get intermediate surfaces; the new surface number.
  int axiangle(Tree* f, Tree* a, const BString& name, const TextLoc& where);
  // The surface function of a height item: the third coordinate minus the height (an angle
  // in radians for a revolved domain, unmarked ones being degrees). The item's tree is taken;
  // for a revolved domain angle receives a copy of the converted height.
  Tree* surface_function(ParseValue& item, Tree** angle);
  // One surface of the short form "name = e1 'layer' e2 ...": the surface and, above it, the
  // layer of that name.
  void add_extrusion_surface(const BString& name, ParseValue& item);
  // SURFACE ['name'] coordinate = e: one surface (name empty when not given).
  void extrusion_surface(const BString& name, ParseValue& item);
  // The end of the EXTRUSION section: the per-layer region lists and the revolution axis.
  void end_extrusion();

  // ---- BOUNDARIES: the domain and its BC table.
  // The problem's domain, made here (with its record lists) when the problem has none.
  Domain& domain();
  // The layered tables of the domain made here.
  DomainSpec& spec();
  BCTable& bc_table();
  // Paths.
  // Rejects a point of negative radius in a cylindrical system.
  void check_joint(const double* point, const TextLoc& where);
  // The joint at a constant point (merged with a near one), recording where.
  int path_joint(const double* point, const TextLoc& where);
  // Records a new signed edge in the current loop and the open labels, with its BCs,
  // spacing controls, periodic map and feature flag.
  void log_seg(int edge, const TextLoc& where);
  // LABEL and ENDLABEL.
  void start_loopalias(const BString& name, const TextLoc& where);
  void end_loopalias(const BString& name, const TextLoc& where);
  void end_loopalias(int label);
  // LINE LIST and SPLINE LIST paths through two arrays or a two-row matrix.
  void bdryarray(ParseValue& xs, ParseValue& ys, bool spline);
  void bdrymatrix(ParseValue& matrix, bool spline);
  // Edges from the current joint through the points in order (a point on the current joint
  // is skipped); a spline chain when spline is set.
  void list_path(const std::vector<DPoint3>& points, const TextLoc& where, bool spline);
  // FILLET (flag 32) and BEVEL (64) of size at the current joint.
  void bevlet(int flag, const TextLoc& where, double size);
  // The end of a spline chain: its edges become the spline through its joints.
  void end_spline();
  // The end of a path: its loop joins the region, point BCs go to the last joint, labels
  // close.
  void end_path();
  // Regions.
  // The start of BOUNDARIES: a fresh domain and path state.
  void start_boundary_state();
  int nextregion(int kind, const TextLoc& where);
  void endregion(const TextLoc& where);
  // The end of the BOUNDARIES section: the last region ends, fillets are made.
  void boundaries_end(const TextLoc& where);
  // Boundary conditions.
  // The variable number of a variable name ("The name of a VARIABLE is required").
  int forcevar(const ParseValue& name);
  void applybc(int kind, const IDRecord* variable, Tree* tree, const TextLoc& where);
  void setbc(int column, int entry, const TextLoc& where);
  void clear_bc(int rows);
  void pointbc(int kind, const IDRecord* variable, Tree* tree, const TextLoc& where);
  void apply_pointbcs(int joint);
  // The BC set of a row of current entries merged into the set old (0 none); a variable the
  // two give differently raises the conflict at where.
  int merged_bcset(int old, const std::vector<int32_t>& row, const TextLoc& where);
  // A MESH_SPACING control of the tree (taken), attached by context.
  void mesh_spacing(Tree* tree, const TextLoc& where);
  // A periodic or antiperiodic map of the coordinate trees (taken; null: the coordinate
  // itself); its number.
  int new_periodic(Tree* x, Tree* y, Tree* z, const TextLoc& where, double flag);

  // Path state.
  int32_t loop = 0;
  int32_t loop_start_joint = 0;
  int32_t joint = 0;
  uint8_t spline_mode = 0;
  LVector spline_joints, spline_edges;
  std::vector<BString> loop_labels;
  std::vector<int32_t> label_loops;
  std::vector<uint8_t> label_active;
  uint8_t feature_region = 0;
  uint8_t arc_degrees = 1;  // ARC ANGLE values are degrees
  int32_t periodic_map = 0;
  int32_t periodic_item = 0;
  int32_t surface = 0;
  int32_t bc_context = 0;  // rank of new BC entries: 0 path, 1 block, 2 surface in a path
  int32_t region_kind = 0;
  // Spacing controls and BCs for the following path edges.
  int32_t point_bc_count = 0;
  int32_t path_spacing = 0;
  std::vector<int32_t> layerspace, sheetspace;  // [k]
  std::vector<int32_t> merge_layers;
  uint8_t before_regions = 1;  // the part of BOUNDARIES before the first REGION
  // BC groups.
  uint8_t in_bc_group = 0;
  int32_t bc_group = 0;
  std::vector<BString> bc_group_names;
  std::vector<std::vector<int32_t>> bc_group_kinds;
  std::vector<std::vector<const IDRecord*>> bc_group_vars;
  std::vector<std::vector<Tree*>> bc_group_trees;  // owned
  // Materials.
  int32_t material_mode = 0;  // 1 in a named material, 256 in "DEFAULT"
  uint8_t material_default = 0;
  int32_t material = 0;
  std::vector<BString> material_names;
  std::vector<std::vector<int32_t>> material_parameters;
  std::vector<std::vector<Tree*>> material_trees;  // owned

  // Plot sections: kind 1 MONITORS, 2 PLOTS or HISTORIES; the current plot, plot base and
  // plot-time record (0 none); the pending arguments of the statement (owned) with their
  // texts; the VS clauses read; the ON name.
  enum : int { plots_section = 14 };
  int32_t plot_time_kind = 0;
  Plot* plot = nullptr;
  PlotBase* plot_base = nullptr;
  int32_t plot_times = 0;
  treeVECTOR plot_expressions;
  BStringVector plot_labels;
  int32_t vs_count = 0;
  BString path_name;  // the path name of boundary edges, and the elevation path of plots
  // A plot the problem does not keep (a second modal SUMMARY): its qualifiers are read into
  // it, and it is freed with the next one or with this record.
  std::unique_ptr<Plot, void (*)(Plot*)> unkept_plot{nullptr, nullptr};

private:
  bool constant_value(Tree*& tree, double& value);
  int convert(ParseValue& item, int kind);
  // With reread set the item is a lookahead read again, which keeps its undeclared record.
  int classify_name(ParseValue& item, bool reread = false);
  int character_terminal(ParseValue& item);
  void enter_include(const BString& name);
  void append_name_part(BString& name, bool dollar);
  FILE* echo_file() const;

  // The rewriting context `modifier` names: created and released with this record.
  std::unique_ptr<Modifier> owned_modifier_;
  // The analysis record, made here when the problem has none yet.
  std::unique_ptr<Formulas> owned_formulas_;
  // The coordinate metric, made here when the problem has none yet.
  std::unique_ptr<Metric> owned_metric_;
  std::unique_ptr<FitList> owned_fits_;
  // The problem domain with its record lists, made here when the problem has none.
  std::unique_ptr<DomainRecords> owned_domain_;
  void release_boundary_state();
  // Records of names not yet declared, owned here until adopted.
  std::vector<std::unique_ptr<IDRecord>> unnamed_records_;
  // The record when it is one of the few newest records held undeclared, else null.
  IDRecord* recent_unnamed(IDRecord* record) const;
  // The sources text_source entered in this parse (owned by `sources`).
  std::vector<TextFile*> text_sources_;
};
