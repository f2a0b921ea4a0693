// The control presets: before the script is parsed every control of the record gets its
// default, so that the SELECT section only changes what it names.
#include <algorithm>
#include <cstdint>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "job/Config.h"
#include "job/Control.h"
#include "job/PDEThread.h"
#include "problem/PDEData.h"

namespace {

// The defaults, one row per control.
struct IntegerDefault {
  int32_t PDEData::*field;
  int32_t value;
};
struct RealDefault {
  double PDEData::*field;
  double value;
};
struct SwitchDefault {
  uint8_t PDEData::*field;
  uint8_t value;
};

constexpr IntegerDefault integer_defaults[] = {
    {&PDEData::DIGITS, 8},
    {&PDEData::CONTOURS, 32},
    {&PDEData::LOGLIMIT, 15},
    {&PDEData::palette, 1},  // thermal colours
};
constexpr RealDefault real_defaults[] = {
    {&PDEData::GROW2D, 0.0},
    {&PDEData::GROW3D, 0.0},
};
constexpr SwitchDefault switch_defaults[] = {
    {&PDEData::AUTOTRANSFER, 1},
    {&PDEData::DOMULMUL, 1},
    {&PDEData::DODIVDIV, 0},
    {&PDEData::MOVING, 0},
    {&PDEData::NOTIPS, 0},
    {&PDEData::PAINTED, 0},
    {&PDEData::PRINTMERGE, 0},
    {&PDEData::NOMINMAX, 0},
};

constexpr uint16_t feature_plot_off = 255;
constexpr double exclude_range = 0.5;
constexpr int32_t default_gridlimit = 10;
constexpr int32_t default_initgridlimit = 5;
constexpr int32_t default_cell_limit = 40000000;
constexpr double default_oversplit = 0.2;

}  // namespace

namespace Control {

void preset(PDEData* problem) {
  TraceGuard trace(find_thread_record(-1), "Control::preset");
  problem->plots_shown = 0;
  problem->monitors_shown = 0;
  problem->eigenvalue_problem = 0;
  problem->time_dependent = 0;
  for (BString& alias : problem->axis_alias) alias.assign_text("");
  for (const IntegerDefault& d : integer_defaults) problem->*d.field = d.value;
  for (const RealDefault& d : real_defaults) problem->*d.field = d.value;
  for (const SwitchDefault& d : switch_defaults) problem->*d.field = d.value;
  problem->feature_plot = feature_plot_off;
  problem->EXCLUDERANGE = exclude_range;
  const Config& preferences = config();
  PDEThread* job = problem->thread;
  problem->AUTOMESH = job && job->options.no_mesh_file ? 0 : preferences.auto_load_mesh;
  // The order, refinement and regrid controls the grid, run and steady stages read. Merging
  // stays off: the steady driver's default (2D merging is not available).
  SelectorSettings& s = problem->settings;
  s.ORDER = preferences.default_order;
  problem->working_order = s.ORDER;
  s.GRIDLIMIT = default_gridlimit;
  s.INITGRIDLIMIT = default_initgridlimit;
  s.CELL_LIMIT = default_cell_limit;
  s.OVERSPLIT = default_oversplit;
  s.CELLMERGE = 0;
  problem->dimension = 0;
  problem->variable_count = 0;
  problem->global_count = 0;
  problem->var_global_count = 0;
  problem->region_count = 0;
  // A thread count outside 1..24 from the preferences would give no workers or more than
  // a job may run with.
  if (job) job->threads = std::clamp<int32_t>(preferences.threads, 1, max_threads);
  problem->scopes.release(true);
}

}  // namespace Control
