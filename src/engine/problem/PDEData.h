// The per-job problem record, passed to nearly every engine routine. This header only names
// the record and what it owns, so that a lower header takes `class PDEData;` and the record
// never drags meshes, matrices or plots into every file; the record's own fields are declared
// here as the engine's subsystems come to need them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <deque>
#include <memory>
#include <vector>

#include "base/BString.h"
#include "base/Mutex.h"
#include "problem/EquationGroup.h"
#include "problem/EquationList.h"
#include "problem/MaxErrRecord.h"
#include "problem/Progress.h"
#include "problem/SelectorSettings.h"
#include "problem/StatusPicture.h"
#include "problem/TransferList.h"
#include "problem/VariableList.h"
#include "expr/TreeVector.h"
#include "text/TextLoc.h"
#include "text/symtab.h"
#include "text/BStringVector.h"
#include "vector/LLVector.h"
#include "text/TextLoc.h"
#include "vector/LVector.h"
#include "vector/LVectorPool.h"
#include "vector/NVector.h"
#include "vector/NVector2.h"
#include "vector/PVector.h"

class PDEData;

// What the problem record owns, for headers that hold pointers or references to them.
class Formulas;       // the analysed equations, boundary conditions and plot expressions
class Metric;         // the coordinate metric of the problem's coordinate system
class ServiceThreadVector;  // the job's worker team
class PlotItems;      // the plot records as the analysis sees them
struct SolverStrategy; // the iterative solver's choices and limits
class Domain;         // the problem domain (regions, boundaries, layers)
class DomainSpec;    // the layered 3D domain's tables (surfaces, layers, surface meshes)
class PDESymTable;    // the script's symbol table
class Evaluator;      // the main expression evaluator
class CompMesh;       // the computational mesh
class Plot;           // one plot or export request
class RANTABLE;       // the job's random-number table
class FitList;        // the FIT, integral and global items
class Transfer;       // data read from transfer files
class SolutionSet;    // one stored state of the solution
class DVectorPool;    // a pool of work double vectors (baselib vector/)
class Table;          // a data table read from a file
struct OBJData;       // geometry taken from an OBJ file (domain/)
class Tree;           // an expression tree
class BFile;          // the plot record stream
class PDEParserData;  // the script parser's state
class PDEParser;      // the script parser bound to that state
class PDEThread;      // the job thread that owns the record
class PlotList;       // every plot object of the script, by plot index
class PlotTimeList;   // the plot-time records
class PlotBaseList;   // the shared plot domains
struct Viewpoint;     // the eye and view angles of 3D pictures
class Drawing;        // a device-independent canvas
class DebugMesh;      // the job page's mesh-debug drawer (mesh/)
class Quadrature;     // an integration rule (eval/)
struct VariableRanges;  // the ranges and error scales of the variables (solve/)
struct BCTabulation;    // the boundary-condition tables of the mesh (solve/)
struct CoefficientClasses;  // active, inactive and explicit coefficients (solve/)
class StepMatrices;  // the kept parts of a linear time step's matrix (solve/)
class MasterMatrix;     // the block system of the assembly (solve/)
class ServiceThreadVector;  // the job's team of service threads (base/)

// Frees a quadrature rule of the problem record (the body lives with the rule, eval/).
struct QuadratureRelease {
  void operator()(Quadrature* rule) const;
};
// Frees the range record of the problem record (the body lives with the ranges, solve/).
struct RangesRelease {
  void operator()(VariableRanges* ranges) const;
};

// Frees what the stage actions make for the record: its mesh, evaluator and solution
// storage (the bodies live with the stage actions, job/).
class SolutionSetList;
// Frees the 3D domain the layered build made for the record (the body lives with the
// domain build, domain/).
struct DomainRecords;
struct DomainRelease {
  void operator()(DomainRecords* records) const;
};

struct StageRelease {
  void operator()(CompMesh* mesh) const;
  void operator()(Evaluator* evaluator) const;
  void operator()(SolutionSet* set) const;
  void operator()(SolutionSetList* list) const;
};

// Frees the boundary-condition tables and the coefficient classes (bodies in solve/).
struct SolveRelease {
  void operator()(BCTabulation* tables) const;
  void operator()(CoefficientClasses* classes) const;
  void operator()(StepMatrices* kept) const;
  void operator()(MasterMatrix* matrix) const;
  void operator()(SolverStrategy* strategy) const;
};

// Frees the fit projection system (the body lives with the fits, eval/).
struct FitSystem;
struct FitRelease {
  void operator()(FitSystem* system) const;
};

// Frees a plot list or plot record of the problem record; each body lives with its class
// (plot/, draw/).
struct PlotListRelease {
  void operator()(PlotList* list) const;
  void operator()(PlotTimeList* list) const;
  void operator()(PlotBaseList* list) const;
  void operator()(Plot* plot) const;  // a plot kept outside the lists
  void operator()(Viewpoint* view) const;
};

// Frees the OBJ import record (the body lives with the reader, domain/).
struct OBJDataRelease {
  void operator()(OBJData* data) const;
};

// The problem record. Fields are added here as the engine's subsystems come to need them.
class PDEData {
public:
  // ---- What the symbolic analysis reads and writes (rewriting context, classifier,
  // parameter table and searches).
  Formulas* formulas = nullptr;    // the analysis record with its parameter table
  Evaluator* evaluator = nullptr;  // the main evaluator
  FitList* fits = nullptr;         // items numbered from 1
  // The records of the script's transfer statements, by transfer number.
  TransferList transfers;
  int dimension = 2;               // space dimension, 1, 2 or 3
  uint8_t complex_eigenvalues = 0; // the eigenvalue solver produced complex eigenvalues
  // Selectors set by SELECT statements.
  uint8_t DONTSIMPLIFY = 0;
  uint8_t DOMULMUL = 1;
  uint8_t DODIVDIV = 0;
  uint8_t MOVING = 0;
  uint8_t NONLINEAR = 0;
  uint8_t REPORT_DISCONTINUITIES = 0;
  int coordinate_mover[4] = {0, 0, 0, 0};  // [c]: the variable that moves coordinate c
  // "movevar": entry c (1..3) the variable whose values are the mesh's coordinate c in a
  // time run, 0 when that coordinate stays (TimeSolve::set_motion_variables fills it).
  NVector movevar;
  // The domain's face and edge counts (the domain fills them).
  int face_count = 0;
  int edge_count = 0;
  // ---- Coordinates: the metric (owned by whoever builds the problem) and the coordinate
  // names by code (1-5 space, 6 time; 10 entries once a geometry is selected).
  Metric* metric = nullptr;
  BStringVector coordinate_names;
  // The summation-index names of the script's SUMs, by SUM number (listings print them).
  BStringVector sum_names;
  uint8_t embedded_surface = 0;  // gradients are taken within an embedded surface
  // ---- What the differentiator reads.
  uint8_t axisymmetric = 0;  // XCYLINDER or YCYLINDER geometry (plot integral prefixes)
  char cylinder_axis = 0;  // 'x' or 'y' in three-dimensional cylindrical systems, else 0
  // Field variables, numbered from 1; the global variables follow them as numbers
  // variable_count + 1 .. var_global_count (declared with the job's counts below).
  int variable_count = 0;
  int region_count = 1;    // compartments, numbered from 1
  // Per variable number (index 0 unused): its basis slot, and its record's marking flag.
  std::vector<uint8_t> basis_slot;
  std::vector<uint8_t> variable_flag;
  int first_basis = 1;                // the first basis index of the problem's basis record
  uint8_t integral_jacobian = 0;      // constraints and global equations are being built

  // ---- What the equation analysis builds (Formulas::analyze_eq and its stages).
  // The common-subexpression definitions of the analysed trees, numbered from 1; the
  // definition nodes live in the trees, the table only points at them. Emptied per analysis.
  PVector common_table;
  // [equation variable][coupled variable], both 1-based: 1 where a Jacobian of the
  // variable's equation by the coupled variable is nonzero. Only gains entries during a run.
  std::vector<std::vector<uint8_t>> coupling_map;
  int32_t point_equation_count = 0;  // field equations assembled as point equations
  // The global items the equations, boundary conditions, initial values and initial time
  // derivatives refer to (ascending item numbers).
  NVector equation_fits, bc_fits, initial_fits, initial_dt_fits;
  Progress progress;  // the analysis gauge ("Analyze Equations", ...)

  // ---- Job, mesh and solver state.
  // The user's stop request (102-108), written by the front end while the job runs.
  std::atomic<int32_t> stop_code{0};
  // The job thread's interrupt word (a stand-in here until the job thread holds it): 0 run,
  // 1 pause, 2 stop test, 3 close, 4 halt; the engine acknowledges a stop, close or halt
  // with 5.
  std::atomic<int32_t> interrupt_word{0};
  uint8_t AUTOTRANSFER = 0;  // selector: write the restart transfer file after a normal run
  const char* problem_name = "";  // caption of the pause box
  // Dialogs are suppressed (a quiet program or a quiet problem): pauses raise instead.
  bool quiet = false;
  // Meshes keep the earlier numbers of their cells and nodes across compactions.
  uint8_t history = 0;
  // Set by the solvers, cleared by a mesh compaction (the numbering they were built on is gone):
  // the boundary-condition coefficients are tabulated, the active coefficients are mapped.
  uint8_t bc_tabulated = 0;
  uint8_t active_mapped = 0;
  // The work-vector pools for any thread of the job, each under its own mutex: scratch
  // integer lists and scratch double vectors. Both start empty with room for 100.
  LVectorPool pool;
  std::unique_ptr<DVectorPool> dvector_pool;  // made with the record
  int cycle = 0;     // the regrid cycle counter shown in grid reports
  // Per region (1-based): some reconnection operation is enabled there, so refinement never
  // merges its cells.
  NVector anyreconnect;
  bool timing = false;  // "Timing:" lines are written

  // The script front end's part of the record (the job thread fills the rest).
  symtab scopes;        // the script's symbol scopes, innermost last
  BString script_folder;  // folder of the main script, with its trailing separator
  int32_t stage = 1;    // the current stage number
  // Set when an #INCLUDE name used a staged definition: include names depend on the stage.
  uint8_t stage_dependent_includes = 0;

  // What the script's sections declare (stand-ins for the job subsystem's record).
  BString title;
  VariableList variables;      // every unknown, variables and globals in declaration order
  int32_t global_count = 0;    // global variables
  int32_t current_variable = 0;
  std::vector<uint8_t> gvaractive;  // one byte per global variable
  treeVECTOR gexpliciteq;           // per global variable: its explicit expression
  // What the BOUNDARIES section found: inactive or explicit variables in some region,
  // explicit and contact conditions.
  uint8_t has_inactive = 0, has_explicit = 0, has_explicit_bcs = 0, has_contact = 0;
  EquationList equations{this};
  // Kinds 1 EQUATIONS, 2 THEN, 4 FINALLY, 8 INITIAL EQUATIONS; groups[k] is group k.
  EquationGroupList groups{this};
  std::vector<int> equation_groups;   // group numbers of EQUATIONS, THEN and FINALLY
  std::vector<int> initial_groups;    // group numbers of INITIAL EQUATIONS
  std::vector<int> iteration_groups;  // group numbers inside START_ITERATION blocks
  uint8_t lagrangian = 0;             // LAGRANGIAN EQUATIONS
  std::vector<int> constraints;       // equation numbers of the constraints
  int32_t constraint_count = 0;
  std::vector<BString> unknown_names; // names of the unknowns beyond the variables (Cx1, ...)
  uint8_t time_dependent = 0;
  uint8_t eigenvalue_problem = 0;
  BString time_name{"T"};          // the time coordinate's name
  double start_time = 0, end_time = 0;
  // The rest of the TIME section and the COORDINATES statement.
  double initial_time_step = 0;  // the initial time step (BY, DELTAT, FIXDT)
  double halt_threshold = 0;   // the run halts when the step falls below it
  treeVECTOR halt_condition;   // slot 1: the HALT comparison, unevaluated
  double time_limit = 0;       // the largest time step; 0 or less: none
  std::vector<double> critical_times;
  TextLoc coordinates_location;
  uint8_t stage_time = 0;      // a staged problem that is also time-dependent
  uint8_t STAGEGRID = 0;       // the mesh is rebuilt at every stage
  // The layered domain: its layer count and the surface that closes a full revolution (0 none).
  int32_t layer_count = 0, closing_surface = 0;
  // A 2D domain on the curved surface a lone SURFACE section gave (meshed on it).
  uint8_t surface_domain = 0;
  // Optimisation (MINIMIZE, MAXIMIZE): the flag, the objective (slot 1, already negated for
  // MAXIMIZE so that the search always minimises) and where its statement starts, the
  // maximise flag and the parameters it varies.
  uint8_t optimise = 0;
  treeVECTOR objective;
  TextLoc objective_location;
  uint8_t maximise = 0;
  std::vector<int> optimised_parameters;
  // Per entry of optimised_parameters (VERSUS name(start, step[, lower, upper])): the start,
  // the step and the limits (-1e300 and 1e300 unless given), and the search's current point;
  // the positions of the entries whose limits were given. While optimisation_running is set
  // (a later stage's reading of the script) a VERSUS name takes its current point instead.
  std::vector<double> optimise_start, optimise_step, optimise_lower, optimise_upper, optimise_point;
  std::vector<int> limited_parameters;
  uint8_t optimisation_running = 0;
  // Error limits; XERRLIM and TERRLIM below 0 take ERRLIM.
  double ERRLIM = 0.002, XERRLIM = -1, TERRLIM = -1;
  // FIT items the analysis lists apart: time extrema and integrals, Jacobians.
  std::vector<int> time_items, jacobian_items;
  uint8_t space_error_requested = 0;  // SPACE_ERROR was used
  // RESOLVE and FRONT: FIT item numbers.
  std::vector<int> resolve_items, front_items;
  std::vector<double> resolve_maxima;  // per RESOLVE item: its largest cell error of the last measure
  std::deque<BString> texts;       // texts the String Ref leaves of the problem's trees name
  // Definitions.
  struct UserFunction {
    BString name;
    std::vector<BString> arguments;
    int number = 0;  // its parameter number
  };
  std::vector<int> undefined_parameters;  // declared without a value
  std::vector<UserFunction> user_functions;
  int32_t stage_count = 0;          // 0 when not staged
  int32_t staged_definitions = 0;   // staged lists given
  int32_t fewest_stage_values = 0;  // the smallest count of any staged list
  // The "-param" definition texts of the command line and their names (stand-in for the
  // program's global settings).
  std::vector<BString> param_texts;
  std::vector<BString> param_names;
  int16_t version = 800;  // the program's version number, as VERSION gives it
  SelectorSettings settings;  // what the SELECT section sets

  // ---- What the numeric evaluation reads. The current solution "uset" and its time, the
  // older solutions of the backward differences, the per-variable local coefficient counts
  // "vcofnum", and the per-variable region activity (varactive[v][region]; a
  // variable without a row is active everywhere).
  SolutionSet* current_solution = nullptr;
  double current_time = 0;
  SolutionSet* older_solutions[3] = {nullptr, nullptr, nullptr};
  LVector vcofnum;
  // The order selection's results: per variable its order and basis number; the working
  // order of the stage, and whether some variable was held below the order it asked for.
  LVector vorder, vbasisid;
  int32_t working_order = 1;
  // The geometric order of the cells (1 straight, 2 curved); 0 takes the working order below 3,
  // else 2.
  int32_t geometric_order = 0;
  uint8_t order_reduced = 0;
  std::vector<std::vector<uint8_t>> varactive;
  uint8_t activity(int variable, int region) const {
    if (variable < 1 || variable >= static_cast<int>(varactive.size())) return 1;
    const std::vector<uint8_t>& row = varactive[variable];
    return region >= 0 && region < static_cast<int>(row.size()) ? row[region] : 1;
  }
  uint8_t discontinuity_reported = 0;  // the discontinuity prompt was shown this run
  // Bitmap formats (1 PNG, 2 JPG) whose not-written line is in the job log already; plots
  // of several threads may ask at once.
  std::atomic<uint8_t> bitmap_notices{0};
  uint8_t batch = 0;                   // the job runs as an item of a batch
  // A BATCH script: the scripts it lists, each as found, and the mark that the list ended (the
  // job then runs them instead of solving).
  std::vector<BString> batch_list;
  uint8_t batch_script = 0;
  uint8_t DIVTRAP = 0;                 // debug switch: division by (near) zero is an error
  int current_mode = 0;                // eigenmode being evaluated
  std::vector<double> eigen_real, eigen_imag;  // eigenvalues by mode (entry 0 unused)
  // ---- The time integrator's stepper state (solve/TimeSolve.h). The four time levels:
  // t(n+1) being solved for, t(n) the last accepted one, t(n-1) and t(n-2).
  double time_new = 0, time_now = 0, time_prev = 0, time_prev2 = 0;
  // The step being attempted ("Dt"), the last accepted step, the proposal for the next cycle
  // and the first step of the run (the reference of the step floor).
  double dt_try = 0, dt_last = 0, dt_next = 0, dt_first = 0;
  // The backward-difference weights w_new, w_now, w_prev, w_prev2: the time derivative at
  // t(n+1) is w_new u(n+1) + w_now u(n) + w_prev u(n-1) + w_prev2 u(n-2). w_new is the
  // factor of the time blocks of the Jacobian.
  double bdf_weights[4] = {0, 0, 0, 0};
  int32_t steps_done = 0;    // accepted steps of the run; bounds the order of the next one
  int32_t newton_count = 1;  // Newton iterations allowed per equation group in one step
  double rms_time_error = 0;          // the combined time error of the last attempt
  double startup_max_time_error = 0;  // the largest time error of the start-up test
  uint8_t solve_failed = 0;           // a linear solve of the step failed, with this status
  int32_t solve_status = 0;
  // A new Jacobian must be assembled; the Jacobian is taken at t(n+1) with the current guess.
  uint8_t newMatrix = 1, forwardMatrix = 1;
  // Per variable (fields, then globals): the largest error scale seen since the run started,
  // which weights the time error (a decaying solution does not shrink its own error limit).
  // The time driver empties it when a run starts.
  std::vector<double> time_scales;
  RANTABLE* random = nullptr;          // the job's random table
  std::vector<double> cell_errors;  // combined errors by cell number of the last error measure
  // The cell, side and leg integration rules, chosen from the dimension and order by the
  // stage set-up (select_rule, eval/Quadrature.h); null until then.
  std::unique_ptr<Quadrature, QuadratureRelease> cell_rule, side_rule, leg_rule;
  // The variables' ranges and error scales (solve/Measure.h), made by the first range pass.
  std::unique_ptr<VariableRanges, RangesRelease> ranges;
  // ---- Assembly (solve/). The boundary-condition tables (valid while bc_tabulated is set)
  // and the coefficient classes (valid while active_mapped is set), made on first use.
  std::unique_ptr<BCTabulation, SolveRelease> bc_tables;
  std::unique_ptr<CoefficientClasses, SolveRelease> coefficient_classes;
  // The stiffness and mass parts of a linear group's time-step matrix (made by the time step).
  std::unique_ptr<StepMatrices, SolveRelease> step_matrices;
  // The FIT projection's matrix, maps and solver (made by the first fit).
  std::unique_ptr<FitSystem, FitRelease> fit_system;
  MasterMatrix* master = nullptr;  // the job's block system, not owned here
  // The block system and solver strategy the steady driver makes when `master` is unset.
  std::unique_ptr<SolverStrategy, SolveRelease> own_strategy;
  std::unique_ptr<MasterMatrix, SolveRelease> own_master;
  uint8_t all_active = 0;          // every coefficient of every field variable is active
  // The job's service threads the assembly loops run on (owned by the job thread); null runs
  // them serially on the calling thread.
  ServiceThreadVector* service_team = nullptr;
  // The assembly loops poll and count progress every progress_mask + 1 cells (a power of two
  // less one, set by the matrix assembly).
  int32_t progress_mask = 255;
  // Residual modes the drivers set: all terms (clear: only the sources, eigenvalue mode),
  // and the time Galerkin forms.
  uint8_t full_residual = 1, time_residual = 0;
  // The failing tree and its context tree of the last evaluation error of an assembly.
  const Tree* failed_tree = nullptr;
  const Tree* failed_context = nullptr;
  // The evaluator's own text of that error: an error of the script's values placed at the
  // failing tree, never an internal one.
  std::string failed_message;
  // The text to place at the failing tree: the evaluator's own, else the raised one.
  const char* failed_text(const char* raised) const {
    return !failed_message.empty() ? failed_message.c_str() : raised ? raised : "";
  }
  // Variables whose solution changed, read by the selective invalidation of the items.
  std::vector<int> changed_variables;

  // ---- The Jacobian assembly's own state (solve/Coupling.h). Per variable: the diagonal
  // element blocks whose dominant-eigenvalue estimate was positive (pose) or not (nege) in the
  // last assembly, which give bige its sign.
  LVector pose, nege;
  std::atomic<uint8_t> motion_assembled{0};  // a mesh-motion Jacobian block was formed

  // ---- Plots (plot/). The three lists are made by `make_plot_lists` (plot/PlotList.h) when a
  // parse starts and freed with the record; the other lists hold plot indices.
  std::unique_ptr<PlotList, PlotListRelease> plot_list;
  PlotItems* plot_items = nullptr;  // the plot list seen by the analysis (set with the list)
  std::unique_ptr<PlotTimeList, PlotListRelease> plottime_list;
  std::unique_ptr<PlotBaseList, PlotListRelease> plotbase_list;
  LVector monitors, plots, histories, stage_histories, exports;
  std::vector<double> history_times;  // the times at which time histories were gathered
  double largest_plot_time = 0;  // the latest time a FOR clause of the plot sections names
  // The modal summary of an eigenvalue problem: drawn once for all modes, never listed.
  std::unique_ptr<Plot, PlotListRelease> modal_summary;
  // The eigenvalue page's canvas when the script has no SUMMARY (made on first use).
  std::unique_ptr<Plot, PlotListRelease> eigen_canvas;
  // The SELECT section's VIEWPOINT or VIEWANGLE (null when none was given).
  std::unique_ptr<Viewpoint, PlotListRelease> default_viewpoint;
  // Where the run-status picture of a 3D domain is seen from (made by its first use).
  std::unique_ptr<Viewpoint, PlotListRelease> status_viewpoint;
  // The drawing of the run-status picture, handed to its pane; the console gives none.
  Drawing* status_drawing = nullptr;  // not owned
  // The last status picture drawn into it (guarded by plot_lock).
  StatusPicture status_picture;
  // The job page's mesh-debug drawer (not owned: the desktop's plot panel keeps it; the
  // console gives none). Bound to this record, the status drawing and the status viewpoint
  // when the panes are set up; every mesh made afterwards points to it. The record unbinds
  // it when the job ends, so that the page never holds a pointer into a freed record.
  DebugMesh* debugmesh = nullptr;
  // Unbinds the drawer under the plot lock (a rotation's redraw holds the lock while it
  // draws); the destructor unbinds without the lock as a last resort.
  void release_debug_drawer(int thread);
  // Trees the plot bases name without owning them (ZOOM windows, cut-plane normals).
  treeVECTOR plot_trees;
  // The modifier expressions (SMOOTH, BLOCK) the data tables read at each stage (owned).
  treeVECTOR table_trees;
  // The path of every table file the script read, in order (the saved-mesh signature covers
  // their contents).
  std::vector<BString> table_files;
  // Plotting defaults each plot copies when it is made (SELECT).
  uint8_t NOTIPS = 0, PAINTED = 0, PRINTMERGE = 0, NOMINMAX = 0, NOTAGS = 0;
  int32_t LOGLIMIT = 15;  // decades shown below the maximum on a logarithmic value axis
  static constexpr int32_t default_contours = 32;  // also what CONTOURS=0 without levels draws
  int32_t CONTOURS = default_contours;
  int32_t PENWIDTH = 0;
  int32_t palette = 0;      // 0 spectral, 1 thermal colours
  int32_t font_family = 0;  // 0 sans serif, 1 serif
  int32_t font_style = 0;   // bit 2 bold, bit 1 italic
  Domain* domain = nullptr;  // the problem domain, not owned here
  DomainSpec* layered_domain = nullptr;  // the layered 3D domain (surfaces by number), not owned
  // The 3D domain the layered build made from layered_domain (its records owned here);
  // `domain` points at it after the build.
  std::unique_ptr<DomainRecords, DomainRelease> domain3;
  // The plot passes (plot/DoPlot.h). plot_lock is held by the job thread while it draws a
  // pass or gathers history points, and by the desktop front end while a pane menu is open.
  Mutex plot_lock;
  uint32_t monitor_mark = 0;  // millisecond clock at the end of the last monitor pass
  // get_mesh_list's work lists, kept between passes: plot-base numbers, their plot-mesh
  // dimension (1 or 2) by position in the list, and per base the listed plots that use it.
  NVector mesh_bases, mesh_dims;
  NVector2 mesh_base_plots;
  // The Domain Review command: the domain builds show their intermediate domains and pause.
  uint8_t domain_review = 0;
  // The drawing of the domain displays (review pictures, error markers), handed to its window
  // by FDrawing; null in the console program, where the displays go to a scratch drawing.
  Drawing* domain_drawing = nullptr;  // not owned

  // With dialogs allowed, shows the pause box (continue or stop). Otherwise code 0 writes the
  // message to the calling thread's log and raises it as a run error (category stop_exec);
  // a nonzero code returns at once.
  void pause_quit(const char* message, int code);

  // ---- Mesh generation: script settings the meshers read and the job's stop polling.
  double EXCLUDERANGE = 0.5;  // exclusion factor of the 3D front
  uint8_t parentcheck = 0;    // front links are checked against the parent mesh's faces
  uint8_t FRONTMESH = 0;      // debug switch of the front meshers
  std::atomic<int64_t> ticks{0};  // polls so far (calls of tick), from any thread
  // The engine's poll point in long loops, meshers and solves (any thread): counts the call,
  // refreshes the time rows once they are shown, and polls the interrupt word. The stop requests of stop_code are read
  // by the loops themselves, at their own thresholds.
  void tick();
  // Growth of the mesh spacing per unit distance from the border nodes, in 2D and 3D
  // queries; the border boxes are bypassed when DOFULLBORDER is on.
  double GROW2D = 0.25, GROW3D = 0.25;
  uint8_t DOFULLBORDER = 0;
  // The TRANSFERMESH file's data (its mesh must be used) and the auto-read initial-mesh file
  // (used when it fits the domain, AUTOMESH on); null when none. Set when a mesh was taken
  // over from either.
  const Transfer* transfer_mesh = nullptr;
  const Transfer* auto_mesh = nullptr;
  uint8_t mesh_imported = 0;
  // BOUNDARIES IMPORT OBJ: the geometry read from the file, and whether the domain is to
  // come from it (cleared when the file could not be read).
  std::unique_ptr<OBJData, OBJDataRelease> obj_data;
  uint8_t obj_mesh_import = 0;
  // The job was started to stop for inspection after its stages (0: a normal run).
  uint8_t run_mode = 0;
  // The MESH_SPACING and MESH_DENSITY controls: a constant spacing, or (value 0) a spacing
  // evaluated at the point; where is the script position that errors about it name.
  struct MeshControl {
    double value = 0;
    std::function<double(double x, double y, double z)> expression;
    TextLoc where;
    // The spacing expression as the script gave it, and the region, loop, layer and surface
    // current when it was written.
    std::shared_ptr<Tree> tree;
    int32_t region = 0, loop = 0, layer = 0, surface = 0;
  };
  std::vector<MeshControl> mesh_controls;  // control k at position k - 1

  // ---- The job's identity, messages and poll state.
  PDEData();
  ~PDEData();
  PDEData(const PDEData&) = delete;
  PDEData& operator=(const PDEData&) = delete;

  int16_t thread_index = 0;        // the constructing thread's index in the thread table
  PDEThread* thread = nullptr;     // the owning job thread; null outside a job
  uint8_t plots_shown = 0;         // the plot panel shows the plot group
  uint8_t monitors_shown = 0;      // the plot panel shows the monitor group
  BString outdir;                  // folder prefix of every output file of the job
  // Plot output names: the job's folder (without the subfolder), the subfolder
  // "<name>_output/" when CONSOLIDATE_OUTPUT is on (else empty), the script's file name and
  // the program's banner line of text export headers and plot pages.
  BString output_folder, output_subfolder, script_file, banner;
  BString header;                  // "<name>.pde  <run time>"
  BString run_time_text;           // "%02d:%02d:%02d %d/%d/%02d"
  BString axis_alias[4];           // display names of the three space coordinates and time
  // The fixed coordinate labels by code: "X", "Y", "Z" at 1-3, "T" at 6, of 10.
  BStringVector coordinate_labels;
  int32_t DIGITS = 8;              // significant digits of reported values
  uint16_t feature_plot = 255;     // feature-plot setting; 255 off
  int32_t zoom_min_cells = 20;     // least cells a zoomed 3D plot mesh keeps (its window grows)
  uint8_t AUTOMESH = 0;            // re-read the initial-mesh file of an earlier run
  int32_t solver_codes[2] = {7, 7};  // codes of the last solve; 7 undefined
  int32_t grid = 0;                // grid number
  double time = 0;                 // problem time
  double rms_error = 0, max_error = 0;  // RMS and largest spatial error of the last measure
  int32_t measured_grid = 0;       // the grid number of that measure (0: none yet)
  // The grid pass last logged ("GRID n Nodes=... RMS ERR=..."): the closing summary reports
  // these together, since a run stopped after a refinement already holds the next mesh.
  struct GridPass {
    int32_t grid = 0, nodes = 0, cells = 0;
    double rms_error = 0;
  } last_pass;
  MaxErrRecord max_time_error, max_space_error;
  // Where the interrupt word is polled: the job thread's word when the record belongs to a
  // job, else the record's own word.
  std::atomic<int32_t>* interrupt_source = &interrupt_word;
  // The job's time-stamped log line (the job thread's log_elapsed_time); unset: no log.
  std::function<void(const char*)> job_log;
  // The job's memory in use in KiB (the job thread's memory_kib); unset: 0.
  std::function<int64_t()> job_memory_kib;
  // The job's file lookup (the job thread's find_file: as given, else in the job's folder,
  // output sub-folder first): true with the path found; unset: the name as given.
  std::function<bool(const BString& name, BString& found)> find_file;
  // Elapsed wall time of the job in ms as last stored by status_times (plot-group headers).
  std::atomic<int32_t> elapsed_ms{0};
  uint32_t start_wall_ms = 0;  // the job's start on the millisecond clock
  int64_t start_cpu_ms = 0;    // the process CPU time at the job's start
  std::atomic<int32_t> elapsed_row{0};  // side-panel row of "Elapsed Time", 0 before it is shown
  void* side_panel = nullptr;  // the run-status side panel of the job's page
  bool console = false;        // the console program: no side panel
  // Refreshes the elapsed and CPU time rows of the side panel (rows row and row + 1, only
  // when the wall time advanced), or appends "Elapsed Time" and "CPU Time" with row 0.
  // `locked`: the caller holds the panel's lock.
  void status_times(int row, uint8_t locked);
  BFile* plot_stream = nullptr;    // the job's plot record stream (owned by the job thread)
  CompMesh* mesh = nullptr;        // the computational mesh, not owned here
  ServiceThreadVector* team = nullptr;  // the job's worker team while it runs, not owned here
  // ---- The steady iterations (solve/CGSolve.h).
  // The steady driver's set shown as being solved (0 none, -1 the final set) and the FRONT and
  // RESOLVE errors of its last measure.
  int32_t status_set = 0;
  // The side-panel lines of the steady status table (0: not shown), kept so that the solvers
  // change only their values.
  struct SteadyRows {
    int32_t title = 0, stage = 0, grid = 0, nodes = 0, cells = 0, dof = 0, unknowns = 0, memory = 0,
            rms = 0, max = 0, resolve = 0, table = 0, set = 0, iteration = 0;
  } ss_rows;
  // The lines of the time-step status table, and when it was last rebuilt (ms of the clock).
  struct TimeRows {
    int32_t title = 0, stage = 0, cycle = 0, time = 0, dt = 0, nodes = 0, cells = 0, dof = 0, unknowns = 0,
            memory = 0, rms = 0, max = 0, rms_time = 0, max_time = 0, failed = 0, table = 0, set = 0;
    int32_t retry = 0;  // the retry line of a rejected step, 0 when none is shown
    uint32_t refreshed_ms = 0;
  } tr_rows;
  // The lines of the eigenvalue status table; mode is the "Mode" line of the mode solves.
  struct EigenRows {
    int32_t title = 0, stage = 0, grid = 0, nodes = 0, cells = 0, dof = 0, unknowns = 0, memory = 0, rms = 0,
            max = 0, table = 0, mode = 0;
  } eig_rows;
  double front_error = 0, resolve_error = 0;
  double merit = 0;        // 1/2 |R|^2 of the current solution's residual
  int32_t monitor_time = 0;  // the longest monitor drawing so far, in ms
  // The equation iteration: the variables its sets solve (each once) and "usave", their
  // values at the last save.
  std::vector<int> iteration_variables;
  std::shared_ptr<SolutionSet> usave;
  // The console program's progress mark: "." per call and "\n(%d)" with the count every 50th.
  void console_progress();

  // Polls the interrupt word: a pause (1) waits in 200 ms steps while it lasts; a stop test
  // (2), also one that ends a pause, resets the word to 0 and raises "TEST_STOP INTERRUPT"
  // (category 1); a close (3) or halt (4) read on entry sets 5 and raises category 101 or 108.
  // A close or halt that ends a pause is acted on at the next poll. Other values do nothing.
  void test_interrupt(int thread);
  // The console program's keyboard poll, which test_interrupt runs first on a job's record
  // (it may raise a close); unset in the desktop program and the tests.
  static inline void (*key_poll)(PDEData* problem) = nullptr;
  // Writes the job log line with its time stamps (nothing without a job log).
  void log_elapsed_time(const char* text);
  // "GRID %d Nodes=%d Cells=%d DOF=%d RMS ERR=%s MAX ERR=%s MEM(KiB)=%d" to the job log;
  // the console also prints "." per grid step and "\n(%d)" with the count every 50th.
  void log_gridstep();
  int32_t grid_dots = 0;  // progress marks the console has shown (grid steps, solver steps)
  int32_t noted_dots = 0;  // grid_dots when the console last printed a not-built note
  // The iteration counts of the linear solves, one vector per solve phase, and the appending
  // of them to the current job-log line: " <solver's matrix>=(n1,n2,..)(..)"; nothing when
  // no phase was recorded. The line is not ended.
  NVector2 cg_counts;
  void log_cg_counts();
  // Equation number of a variable in the active equation group, 0 when it is not solved there.
  uint16_t group_equation(int variable) const;
  NVector group_variables, group_equations;  // the active group's lists, position by position
  // Sets the font family from "Arial", "Times" or "Courier" (any case, families 0, 1, 2);
  // other names leave it.
  void namedfont(const char* name);
  // The plot-group header record (40 bytes) on the plot stream.
  void put_group(int group);
  // out = the tree's value (top-level evaluation) with DIGITS significant digits; a complex
  // value as "(" real "," imaginary ")".
  void format_value(BString& out, const Tree* tree, Evaluator& eval);
  // Value of a debug flag for the current cycle: the last entry of that name (any case) for
  // cycle 0 or the current cycle; 0 when none.
  int getdbflag(const char* name) const;
  BStringVector dbflag_names;  // debug-flag names, entry i with dbflag_values pair i
  LLVector dbflag_values;      // (cycle, value)

  // ---- A table lookup outside the table's range, noted on any thread and reported on the
  // job thread after the parallel loop.
  static constexpr const char* bad_table_reference = "Bad TABLE reference ";
  int32_t table_error = 0;  // 0 none, else the point's dimension count
  double table_x = 0, table_y = 0, table_z = 0;
  const Table* error_table = nullptr;
  // Where the lookup's expression stands in the script, copied when the lookup is noted (the
  // tree itself may be gone when the error is raised): 0 no expression, 1 one without a
  // place in the script, 2 at error_where.
  int8_t error_place = 0;
  TextLoc error_where;
  Mutex table_lock;
  void set_table_error(int dimensions, double x, double y, double z, const Table* table,
                       const Tree* tree);
  // 0 when nothing is pending; otherwise logs the message, clears the error and raises it as
  // a parse error at the expression's place (a run error for an expression without one).
  int check_table_error();
  void clear_table_error();

  // ---- The parse stage's part.
  std::shared_ptr<PDEParserData> parser_data;  // made by the first parse of the record
  std::shared_ptr<PDEParser> parser;           // bound to parser_data; released first
  // Where the script was last read: the statement the parser's latest action reduced, on one
  // line (its first line). A parse error raised without a position of its own points here
  // while the script is being read (reading_script); once the parse is through, such an error
  // (an empty domain found by the mesher) belongs to no statement and stays unplaced.
  TextLoc current_location;
  bool reading_script = false;
  // Parameter numbers of the script's ERRLIM, XERRLIM, TERRLIM, ORDER, REGRID and CELL_LIMIT
  // definitions, 0 when the script defines none.
  int32_t errlim_param = 0, xerrlim_param = 0, terrlim_param = 0;
  int32_t order_param = 0, regrid_param = 0, cell_limit_param = 0;

  // ---- The grid, analysis, run and stage-end actions (job/Control*.cpp).
  // The problem handle: the job thread's slot that holds this record. Evaluators bound to it
  // find a record made again for a re-definition; null outside a job unless the owner sets it.
  const std::unique_ptr<PDEData>* handle = nullptr;
  // What the grid stage makes for the record; released before the parser's state (the domain
  // the mesh refers to). `mesh`, `evaluator` and `current_solution` point into them.
  std::unique_ptr<CompMesh, StageRelease> own_mesh;
  std::unique_ptr<Evaluator, StageRelease> own_evaluator;
  // The current solution "uset", the earlier time levels "usetn", "usetm", "usetl" and the
  // eigenvectors "eigu" (sets 1 .. working_subspace).
  std::unique_ptr<SolutionSet, StageRelease> uset, usetn, usetm, usetl;
  std::unique_ptr<SolutionSetList, StageRelease> eigu;
  // Solution values a TRANSFER read (null when none); the transfer mesh is `transfer_mesh`.
  const Transfer* transfer_values = nullptr;
  uint8_t reconnect = 0;   // RECONNECT clauses were given; copied into the mesh
  int32_t param_count = 0;        // parameter definitions of the formulas
  int32_t working_gridlimit = 0;  // the grid limit of the current stage
  // Side-panel widgets: 1 progress, 2 convergence, 4 nodes and cells, 8 error, 16 time step.
  int32_t status_bits = 0;
  // Fields and globals (every variable record; the analysis differentiates by all of them),
  // that with the constraint values, and the constraint values alone.
  int32_t var_global_count = 0, class_count = 0, kval_count = 0;
  int32_t working_subspace = 0;   // eigenvectors an eigenvalue solve works with
  // Barycentric coordinates of the reference cell's centre in the problem's dimension.
  double cell_centre[5] = {0, 0, 0, 0, 0};
  // Per class of unknowns (entry 0 unused): the error and residual norms; the constraint values.
  std::vector<double> bige, rnorm, kval;
  double CHANGELIM = -1;          // negative: 0.5 in time-dependent problems, else 2.0
  // The limits of the current stage: spatial, the solvers' and refinement's, the time step's.
  double errlim_default = 0.002, errlim = 0.002, xerrlim = 0.002, terrlim = 0.002;
  uint8_t working_regrid = 1;
  // The run stage's settings (with `all_active`): the reconnection operations some region
  // asks for and, per region, its five switches and their OR.
  uint8_t any_split = 0, any_swap = 0, any_insert = 0, any_purge = 0, any_recenter = 0;
  LVector splitlegs, swaplegs, insertnodes, purgenodes, recenternodes;  // and `anyreconnect`
  // The error estimate: 0 unset, 1 LINEAR_ERROR, 2 CURVATURE_ERROR.
  enum : int { error_unset = 0, linear_error = 1, curvature_error = 2 };
  int32_t error_kind = error_unset;
  uint8_t solving_initial = 0;    // the initial-value equations are being solved
  int32_t DELAY = 0;              // seconds before an automatic next stage
  // The plot panel: the panes of the monitors and of the drawn plots, their total, and the
  // pane of the eigenvalue list.
  LVector monitor_panes, plot_panes;
  int32_t pane_count = 0;
  int32_t eig_list_pane = 0;
  int32_t record_count = 0;       // hard-copy records given out
};
