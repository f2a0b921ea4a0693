// The control presets: before the script is parsed every control of the record gets its
// default, so that the SELECT section only changes what it names.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "job/Config.h"
#include "job/Control.h"
#include "job/PDEThread.h"
#include "problem/GlobalSettings.h"
#include "problem/PDEData.h"
#include "problem/SelectorSettings.h"
#include "sparse/SolverStrategy.h"

namespace {

// One default: a field of the record (or of its selector settings) and the value it starts a
// parse with. Selectors without a row keep what the record's constructor gave them.
template <class Record, class T>
struct Default {
  T Record::*field;
  T value;
};
template <class Record, class T, size_t N>
void apply(Record& record, const Default<Record, T> (&rows)[N]) {
  for (const Default<Record, T>& d : rows) record.*d.field = d.value;
}

using S = SelectorSettings;
constexpr Default<S, int32_t> selector_integers[] = {
    {&S::STAGES, 0},          {&S::SUBSPACE, 0},          {&S::MODES, 0},
    {&S::INITGRIDLIMIT, 5},   {&S::GRIDLIMIT, 10},        {&S::NGRID, 0},
    {&S::ENORM, 3},           {&S::HISTORY_LIMIT, 100000}, {&S::CELL_LIMIT, 40000000},
    {&S::RELAX2, 3},          {&S::RELAX3, 6},            {&S::ITERATE, 0},
    {&S::LINUPDATE, 5},       {&S::NEWTON, 40},           {&S::EIGITERATE, 20},
    {&S::TORDER, 2},          {&S::SCALING, 11},          {&S::TPOWER, 4},
    {&S::ERROR_MEASURE, 0},   {&S::DEADTIME, 30000},      {&S::monochrome, 0},
    {&S::CONTOURGRID, 101},   {&S::SURFACEGRID, 101},     {&S::VECTORGRID, 71},
    {&S::ELEVATIONGRID, 401}, {&S::CDFGRID, 101},         {&S::STATUS_WINDOW, -1},
    {&S::RESOLVETYPE, 0},     {&S::RECONNECT_PASSES, 3},
};
constexpr Default<S, double> selector_reals[] = {
    {&S::ACTIVEDT, 0.2},        {&S::ARCBREAK, 0.6},       {&S::AREAWEIGHT, 1.0},
    {&S::VOLCHANGE, 0.3},       {&S::SKEWCHANGE, 1.0},     {&S::DTCUTLIMIT, 1e-9},
    {&S::GROWDT, 1.02},         {&S::CUTDT, 0.98},         {&S::RESTART_DTCUT, 0.01},
    {&S::BEND_FRACTION, 0.25},  {&S::SMOOTHDIST, -1},      {&S::SIDEFACTOR, 1.25},
    {&S::ZCURVATURE, 1.0},      {&S::ERROR_WEIGHT, 1.0},   {&S::ERROR_THRESHOLD, 0.3},
    {&S::GRIDARC, 0},           {&S::ASPECT, 0},           {&S::HISTORY_WINDOW, 0},
    {&S::DEADSHARE, 0},         {&S::BULGEMIN, 1e-6},      {&S::SPLITBULGE, 0.05},
    {&S::BULGESCALE, 0.1},      {&S::SPCUTOFF, 1e-15},     {&S::OVERSHOOT, -1},
    {&S::UPFACTOR, 1.0},        {&S::MERGERR, -1},         {&S::DEGRADECG, -1},
    {&S::CELLSCALE, 1.0},       {&S::CHANGECLAMP, 10.0},   {&S::NRSLOPE, 0.01},
    {&S::NRMINSTEP, 0.019},     {&S::CONTROL2, 1.4142135623730951},
    {&S::INSERTTRIGGER, 1.0},   {&S::PURGETRIGGER, 1.0},   {&S::SWAPTRIGGER, 1.0},
    {&S::SPLITTRIGGER, 1.0},    {&S::TGROWTH, 1.1220184543019633},  // 10^0.05
    {&S::OVERSPLIT, 0.2},
};
// CELLMERGE is on: refines merge cells whose errors fell far below the limit back along
// their split history (kept by time-dependent runs).
constexpr Default<S, uint8_t> selector_switches[] = {
    {&S::AUTOHIST, 1},        {&S::AUTOSTAGE, 1},         {&S::CSE, 1},
    {&S::CHECK_DUP_REGIONS, 1}, {&S::CHECK_TABLES, 1},    {&S::CURVEGRID, 1},
    {&S::EXTRAPOLATE, 1},     {&S::DOPLOTTHREADS, 1},     {&S::PROXIMITY, 1},
    {&S::VTK_VECTORS, 1},     {&S::GROUPLOAD, 1},         {&S::MATRIXLABELS, 1},
    {&S::CELLMERGE, 1},       {&S::MOVEJAC, 1},           {&S::PAINTGRID, 1},
    {&S::PLOTINTEGRATE, 1},   {&S::PREPLOT, 1},           {&S::REJECT_FACELINK, 1},
    {&S::SCALERANGE, 1},      {&S::SHEETLINKS, 1},        {&S::STAGGER, 1},
    {&S::SURFTAGS, 1},        {&S::minmax, 1},            {&S::REGRID, 1},
    {&S::BUSYMON, 0},         {&S::CDFDOUBLE, 0},         {&S::DBMERGE, 0},
    {&S::CURVEALL, 0},        {&S::FULLBMATRIX, 0},       {&S::GHOST_BOUNDARIES, 0},
    {&S::POINTEQS, 0},        {&S::SMOOTHINIT, 0},        {&S::TMOVEJ, 0},
    {&S::FIRSTPARTS, 0},      {&S::fixed_step, 0},        {&S::FORCE_RGG, 0},
    {&S::HARDMONITOR, 0},     {&S::INDIVIDUAL_DIDCELL, 0}, {&S::NOTIFY_DONE, 0},
    {&S::PAUSEPLOTS, 0},      {&S::PAINTREGIONS, 0},      {&S::REINITIALIZE, 0},
    {&S::STARTUPREGRID, 0},   {&S::TRIGINIT, 0},          {&S::equilibrate, 0},
};

// The controls the problem record holds itself.
constexpr Default<PDEData, int32_t> record_integers[] = {
    {&PDEData::DIGITS, 8},
    {&PDEData::CONTOURS, 32},
    {&PDEData::LOGLIMIT, 15},
    {&PDEData::palette, 1},  // thermal colours
    {&PDEData::error_kind, PDEData::error_unset},
};
constexpr Default<PDEData, double> record_reals[] = {
    {&PDEData::GROW2D, 0.0},  // 0: the grid stage's default
    {&PDEData::GROW3D, 0.0},
    {&PDEData::ERRLIM, 0.002},
    {&PDEData::errlim_default, 0.002},
    {&PDEData::CHANGELIM, -1},  // negative: the grid stage's default
    {&PDEData::EXCLUDERANGE, 0.5},
};
constexpr Default<PDEData, uint8_t> record_switches[] = {
    {&PDEData::AUTOTRANSFER, 1}, {&PDEData::DOMULMUL, 1}, {&PDEData::DODIVDIV, 0},
    {&PDEData::MOVING, 0},       {&PDEData::NOTIPS, 0},   {&PDEData::PAINTED, 0},
    {&PDEData::PRINTMERGE, 0},   {&PDEData::NOMINMAX, 0}, {&PDEData::NONLINEAR, 0},
    {&PDEData::STAGEGRID, 0},    {&PDEData::working_regrid, 1}, {&PDEData::reconnect, 0},
};

constexpr uint16_t feature_plot_off = 255;

}  // namespace

namespace Control {

void preset(PDEData* problem) {
  TraceGuard trace(find_thread_record(-1), "Control::preset");
  problem->plots_shown = 0;
  problem->monitors_shown = 0;
  problem->eigenvalue_problem = 0;
  problem->time_dependent = 0;
  for (BString& alias : problem->axis_alias) alias.assign_text("");
  apply(*problem, record_integers);
  apply(*problem, record_reals);
  apply(*problem, record_switches);
  SelectorSettings& s = problem->settings;
  apply(s, selector_integers);
  apply(s, selector_reals);
  apply(s, selector_switches);
  problem->feature_plot = feature_plot_off;
  global_settings().FRONTCOMPRESS = 1;
  const Config& preferences = config();
  PDEThread* job = problem->thread;
  problem->AUTOMESH = job && job->options.no_mesh_file ? 0 : preferences.auto_load_mesh;
  s.ORDER = preferences.default_order;
  problem->working_order = s.ORDER;
  problem->dimension = 0;
  problem->variable_count = 0;
  problem->global_count = 0;
  problem->var_global_count = 0;
  problem->region_count = 0;
  problem->working_subspace = 0;
  // No transfer is read yet, and no DEBUG switch of an earlier parse stays on.
  problem->transfer_mesh = nullptr;
  problem->transfer_values = nullptr;
  s.debug_list.clear();
  s.debug_levels.clear();
  // A thread count outside 1..24 from the preferences would give no workers or more than
  // a job may run with.
  if (job) job->threads = std::clamp<int32_t>(preferences.threads, 1, max_threads);
  problem->scopes.release(true);
  // A strategy the steady driver kept starts again from its defaults (the master matrix
  // that points at it keeps the same record). It takes no random table, as the steady
  // driver's first one does not: its random shadows repeat from run to run.
  if (problem->own_strategy)
    *problem->own_strategy = SolverStrategy(nullptr, &problem->service_team);
  // A member of a batch run starts from its parent's controls; with KEEPDB in the parent the
  // parent's DEBUG switches stay on for it.
  PDEThread* up = job && job->batch_child ? job->parent.load() : nullptr;
  const PDEData* parent = up ? up->problem.get() : nullptr;
  if (!(parent && parent->settings.KEEPDB)) {
    // The process-wide diagnostics only DEBUG switches set: an earlier script's choice does
    // not carry into this one.
    GlobalSettings& g = global_settings();
    g.TIMING = 0;
    g.PARSER = 0;
    g.PARSERDATA = 0;
    g.thread_report = 0;
    g.thread_report_detail = 0;
  }
  if (parent) batch_presets(problem, parent);
}

}  // namespace Control
