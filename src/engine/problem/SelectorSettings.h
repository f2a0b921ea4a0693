// The problem's selector settings as the SELECT section writes them: one setting per
// selector, named after it, with the preset the problem starts from; the selector load lists
// the stage logic applies; the debug list; the mesh-adjustment passes; the print requests.
// Part of the problem record (PDEData::settings); the selectors the problem record holds
// itself (plot defaults, mesh growth, digits, fonts, palette, ...) are written there.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/BString.h"

class SelectorSettings {
public:
  // The polynomial orders the elements have: 1 linear, 2 quadratic, 3 cubic; any other ORDER
  // is refused where it is given.
  static constexpr int lowest_order = 1, highest_order = 3;
  static constexpr const char* illegal_order_text = "Illegal Polynomial Order";
  static bool valid_order(double order) {
    return order >= lowest_order && order <= highest_order;
  }

  // Integer selectors.
  int32_t FONT = 0;
  int32_t FEATURE_INDUCTION = 0;
  int32_t BANDLU = 0;
  int32_t BLOCKPRECON = 0;
  int32_t CDFGRID = 0;
  int32_t CELL_LIMIT = 100000;
  int32_t CONTOURGRID = 0;
  int32_t DEADTIME = 30000;
  int32_t ELEVATIONGRID = 0;
  int32_t ENORM = 3;
  int32_t ERROR_MEASURE = 0;  // 1 LINEAR_ERROR, 2 CURVATURE_ERROR, 0 by variable order
  int32_t EXPORTGRID = 0;
  int32_t GRIDLIMIT = 0;
  int32_t HISTORY_LIMIT = 0;
  int32_t INITGRIDLIMIT = 0;
  int32_t ITERATE = 0;
  int32_t LINUPDATE = 5;  // refinement steps of the linear iteration
  int32_t NEWTON = 40;    // Newton steps (0 also means 40)
  int32_t EIGITERATE = 20;
  int32_t MODES = 0;
  int32_t NGRID = 0;
  int32_t NGRIDX = 0;
  int32_t NGRIDY = 0;
  int32_t NGRIDZ = 0;
  int32_t NOFEATUREPLOT = 0;
  int32_t ORDER = 0;
  int32_t RANDOM_SEED = 0;
  int32_t RELAX2 = 3;  // the 2D relaxation kind; 0 (OFF) relaxes nothing
  int32_t RELAX3 = 6;
  int32_t RESOLVETYPE = 0;
  int32_t SCALING = 11;
  int32_t RECONNECT_PASSES = 0;
  int32_t STAGES = 0;
  int32_t STATUS_WINDOW = 0;
  int32_t SUBSPACE = 0;
  int32_t SURFACEGRID = 0;
  int32_t THREADS = 0;
  int32_t TORDER = 2;
  int32_t TPOWER = 4;
  int32_t TRACKCELL = 0;
  int32_t VECTORGRID = 0;
  // Real selectors (ENDTIME, STARTTIME and DELTAT write the time range).
  double ACTIVEDT = 0.2;
  double ARCBREAK = 0.6;
  double AREAWEIGHT = 1.0;
  double ASPECT = 0.0;
  double BEND_FRACTION = 0.0;
  double BULGEMIN = 0.0;
  double BULGESCALE = 0.0;
  double CELLSCALE = 0.0;
  double CONTROL2 = 0.0;
  double CUTDT = 0.98;
  double CHANGECLAMP = 10.0;  // clamp factor of the line search's trial steps
  double CHANGELIM = 2.0;     // clamp factor of the accepted step (0.5 time-dependent)
  double DEADSHARE = 0.0;
  double DEGRADECG = -1.0;
  double DTCUTLIMIT = 1e-09;
  double FIXDT = 0.0;
  double FUZZDIST = 0.0;
  double ERROR_WEIGHT = 1.0;
  double ERROR_THRESHOLD = 0.3;
  double GRIDARC = 0.0;
  double GROWDT = 1.02;
  double HISTORY_WINDOW = 0.0;
  double INSERTTRIGGER = 0.0;
  double MERGEDIST = 0.0;
  double MERGERR = -1.0;
  double NRMINSTEP = 0.019;  // the line search stops below this step fraction
  double NRSLOPE = 0.01;     // sufficient-decrease factor of the line search
  double MIN_FEATURE = 0.0;
  double OPTERRLIM = 0.0;
  double OVERSHOOT = -1.0;
  double OVERSPLIT = 0.0;
  double PURGETRIGGER = 0.0;
  double SWAPTRIGGER = 0.0;
  double SPLITTRIGGER = 0.0;
  double RESTART_DTCUT = 0.0;
  double SMOOTHDIST = 0.0;
  double SPLITBULGE = 0.0;
  double SIDEFACTOR = 0.0;
  double SPCUTOFF = 0.0;
  double TGROWTH = 0.0;
  double UPFACTOR = 1.0;
  double XMERGEDIST = 0.0;
  double YMERGEDIST = 0.0;
  double ZMERGEDIST = 0.0;
  double ZCURVATURE = 0.0;
  double VOLCHANGE = 0.3;
  double SKEWCHANGE = 1.0;
  // Flags.
  uint8_t AUTOHIST = 1;
  uint8_t AUTOSTAGE = 0;
  uint8_t BUSYMON = 0;
  uint8_t CDFDOUBLE = 0;
  uint8_t CELLMERGE = 0;
  uint8_t SS_TIMECHECK = 1;
  uint8_t CHECK_DUP_REGIONS = 1;
  uint8_t CHECK_TABLES = 0;
  uint8_t CSE = 0;
  uint8_t CURVEGRID = 0;
  uint8_t CURVEALL = 0;
  uint8_t DBMERGE = 0;
  uint8_t DOPLOTTHREADS = 0;
  uint8_t EXTRAPOLATE = 1;
  uint8_t FIRSTPARTS = 0;
  uint8_t FORCE_RGG = 0;
  uint8_t FULLBMATRIX = 0;
  uint8_t FULLTREES = 0;
  uint8_t GHOST_BOUNDARIES = 0;
  uint8_t GROUPLOAD = 1;
  uint8_t HARDMONITOR = 0;
  uint8_t INDIVIDUAL_DIDCELL = 0;
  uint8_t MATRIXLABELS = 0;
  uint8_t MERGECONTOURS = 0;
  uint8_t MOVEJAC = 1;
  uint8_t NOTIFY_DONE = 0;
  uint8_t ONEINIT = 0;
  uint8_t PAINTGRID = 0;
  uint8_t PAINTREGIONS = 0;
  uint8_t PAUSEPLOTS = 0;
  uint8_t PLOTINTEGRATE = 0;
  uint8_t POINTEQS = 0;
  uint8_t PREPLOT = 0;
  uint8_t PROXIMITY = 0;
  uint8_t REBORDER = 0;
  uint8_t REFINEOBJ = 0;
  uint8_t REGRID = 1;
  uint8_t REGULAR_MESH = 0;
  uint8_t REINITIALIZE = 0;
  uint8_t REJECT_FACELINK = 0;
  uint8_t SCALERANGE = 1;
  uint8_t SHEETLINKS = 0;
  uint8_t SMOOTHINIT = 0;
  uint8_t STAGGER = 1;
  uint8_t STARTUPREGRID = 0;
  uint8_t SURFTAGS = 0;
  uint8_t TRIGINIT = 0;
  uint8_t TMOVEJ = 0;
  uint8_t TUNNELOBJ = 0;
  uint8_t VTK_VECTORS = 0;

  // Settings that selectors write besides their own.
  uint8_t fixed_step = 0;        // FIXDT: the time step is fixed
  uint8_t cell_scale_given = 0;  // CELLSCALE was given
  uint8_t random_seed_given = 0; // RANDOM_SEED was given (any value, 0 included)
  uint8_t smoothing = 0;         // SMOOTHDIST was given
  uint8_t equilibrate = 0;       // EQUILIBRATE, or a negative SCALING
  uint8_t minmax = 1;            // NOMINMAX clears it
  int32_t monochrome = 0;        // MONO and GRAY 1, BLACK 2
  uint8_t KEEPDB = 0;
  uint8_t align_mesh = 0;        // ALIGN_MESH
  int32_t linear_method = 0;     // 5 banded LU (BANDLU), 6 block preconditioned (BLOCKPRECON)
  int32_t band_width = 0;
  int32_t block_size = 0;
  int32_t first_stage_order = 0; // ORDER = STAGED(...): the order of stage 1
  int32_t default_scaling = 11;  // the scaling mode SCALING = ON restores

  // The selector load lists: (setting, type, value) in the order given.
  enum : int { integer_type = 1, real_type = 2, flag_type = 3 };
  struct LoadEntry {
    BString setting;
    int type = 0;
    double value = 0;
  };
  std::vector<LoadEntry> base_loads, initial_loads, select_loads;
  // Settings the method selectors store under a name of their own (SELECT ILUPRECON stores
  // PRECONDITION 4) and the run stage reads back; one spelling for writer and readers.
  static constexpr const char* precondition_setting = "PRECONDITION";
  static constexpr const char* method_setting = "ITERATIVE_METHOD";
  static constexpr const char* start_setting = "CG_START";
  static constexpr const char* error_measure_setting = "ERROR_MEASURE";
  // The staged selectors that write a setting of their own name, recorded by the parser and
  // applied or read back by the grid and run stages; one spelling for both.
  static constexpr const char* newton_setting = "NEWTON";
  static constexpr const char* linupdate_setting = "LINUPDATE";
  static constexpr const char* changeclamp_setting = "CHANGECLAMP";
  static constexpr const char* changelim_setting = "CHANGELIM";
  static constexpr const char* nrminstep_setting = "NRMINSTEP";
  static constexpr const char* nrslope_setting = "NRSLOPE";
  static constexpr const char* nonlinear_setting = "NONLINEAR";
  static constexpr const char* stagger_setting = "STAGGER";
  static constexpr const char* direct_setting = "DIRECT";
  static constexpr const char* mkl_setting = "MKL";
  static constexpr const char* prefer_speed_setting = "PREFER_SPEED";
  static constexpr const char* prefer_stability_setting = "PREFER_STABILITY";
  // The last value the base list gives a setting (any case), else `fallback`.
  double loaded(const char* setting, double fallback) const {
    double value = fallback;
    for (const LoadEntry& e : base_loads)
      if (e.setting.compare_text(setting) == 0) value = e.value;
    return value;
  }

  // DEBUG: (name, stage, level) entries; stage 0 holds for every stage.
  struct DebugEntry {
    BString name;
    int stage = 0;
    int level = 0;
  };
  std::vector<DebugEntry> debug_list;
  // The level a name has at a stage: the last entry of that name for stage 0 or that stage.
  int getdbflag(const char* name, int stage) const {
    int level = 0;
    for (const DebugEntry& e : debug_list)
      if ((e.stage == 0 || e.stage == stage) && e.name.compare_text(name) == 0) level = e.level;
    return level;
  }
  // The diagnostic settings DEBUG names store, by name (levels, or 0/1 for the switches).
  std::map<std::string, int> debug_levels;

  // PRINT requests.
  int32_t print_matrix = 0;  // the number of digits of matrix listings (10 or 16)
  uint8_t print_grid = 0;
  uint8_t print_domain = 0;

  // Mesh adjustment (RECONNECT): the global passes, their order (1 swap, 2 split, 3 insert,
  // 4 purge, 5 recenter) and, per region, the same five flags.
  enum : int { swap_pass = 1, split_pass = 2, insert_pass = 3, purge_pass = 4, recenter_pass = 5 };
  std::array<uint8_t, 6> adjust{};  // [pass]
  uint8_t adjustments_given = 0;
  std::vector<int> adjust_passes;
  std::map<int, std::array<uint8_t, 6>> region_adjust;  // region -> [pass]
};
