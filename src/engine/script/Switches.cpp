// Selector tables and rules. The numeric and ON/OFF selectors write the problem's settings;
// the staged ones are recorded in the load lists the stage logic applies; a few write
// process-wide settings (atomics shared by every job).
#include "script/Switches.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>

#include "domain/Domain.h"
#include "domain/DomainSpec.h"
#include "problem/FrontEnd.h"
#include "problem/GlobalSettings.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"
#include "script/SizeRequests.h"
#include "symbolic/Metric.h"

namespace {

constexpr const char undefined_selector_format[] = "Undefined Selector: %s\n";
constexpr const char undefined_method_text[] = "Undefined SELECTOR";
constexpr const char stage_conflict_text[] = "STAGE count conflicts with earlier definition";
constexpr const char tcenter_text[] =
    "TCENTER is no longer supported\nYour problem should run stably without it.";

using Settings = SelectorSettings;

// The field is a pointer to member, so one constant table serves the settings of every problem.
struct IntRow {
  const char* name;
  int32_t Settings::*field;  // null: handled by a rule below
};
// A null field has the same meaning as in IntRow: real_rule or problem_reals takes the value.
struct RealRow {
  const char* name;
  double Settings::*field;
};
// The fields are single bytes, so the int that comes with a flag is narrowed when it is stored.
struct FlagRow {
  const char* name;
  uint8_t Settings::*field;
};

// Integer selectors, in the order they are compared.
constexpr IntRow integer_rows[] = {
    {"FONT", &SelectorSettings::FONT},
    {"FEATURE_INDUCTION", &SelectorSettings::FEATURE_INDUCTION},
    {"BANDLU", &SelectorSettings::BANDLU},
    {"BLOCKPRECON", &SelectorSettings::BLOCKPRECON},
    {"CDFGRID", &SelectorSettings::CDFGRID},
    {"CELLLIMIT", &SelectorSettings::CELL_LIMIT},
    {"CELL_LIMIT", &SelectorSettings::CELL_LIMIT},
    {"CONTOURGRID", &SelectorSettings::CONTOURGRID},
    {"CONTOURS", nullptr},
    {"DEADTIME", &SelectorSettings::DEADTIME},
    {"DIGITS", nullptr},
    {"ELEVATIONGRID", &SelectorSettings::ELEVATIONGRID},
    {"ENORM", &SelectorSettings::ENORM},
    {"EXPORTGRID", &SelectorSettings::EXPORTGRID},
    {"FEATUREPLOT", nullptr},
    {"GRIDLIMIT", &SelectorSettings::GRIDLIMIT},
    {"HISTORYLIMIT", &SelectorSettings::HISTORY_LIMIT},
    {"HISTORY_LIMIT", &SelectorSettings::HISTORY_LIMIT},
    {"INITGRIDLIMIT", &SelectorSettings::INITGRIDLIMIT},
    {"ITERATE", &SelectorSettings::ITERATE},
    {"EIGITERATE", &SelectorSettings::EIGITERATE},
    {"LOGLIMIT", nullptr},
    {"MINTHREAD", nullptr},
    {"MODES", &SelectorSettings::MODES},
    {"NGRID", &SelectorSettings::NGRID},
    {"NGRIDX", &SelectorSettings::NGRIDX},
    {"NGRIDY", &SelectorSettings::NGRIDY},
    {"NGRIDZ", &SelectorSettings::NGRIDZ},
    {"NOFEATUREPLOT", &SelectorSettings::NOFEATUREPLOT},
    {"ORDER", &SelectorSettings::ORDER},
    {"PENWIDTH", nullptr},
    {"RANDOM_SEED", &SelectorSettings::RANDOM_SEED},
    {"RELAX2", &SelectorSettings::RELAX2},
    {"RELAX3", &SelectorSettings::RELAX3},
    {"RESOLVETYPE", &SelectorSettings::RESOLVETYPE},
    {"SCALING", &SelectorSettings::SCALING},
    {"RDEBUG", nullptr},
    {"RECONNECT_PASSES", &SelectorSettings::RECONNECT_PASSES},
    {"SPLITNEST", nullptr},
    {"STAGES", &SelectorSettings::STAGES},
    {"STATUS_WINDOW", &SelectorSettings::STATUS_WINDOW},
    {"SUBSPACE", &SelectorSettings::SUBSPACE},
    {"SURFACEGRID", &SelectorSettings::SURFACEGRID},
    {"THREADS", &SelectorSettings::THREADS},
    {"TORDER", &SelectorSettings::TORDER},
    {"TPOWER", &SelectorSettings::TPOWER},
    {"TRACKCELL", &SelectorSettings::TRACKCELL},
    {"VECTORGRID", &SelectorSettings::VECTORGRID},
};

// Real selectors, in the order they are compared.
constexpr RealRow real_rows[] = {
    {"ACTIVEDT", &SelectorSettings::ACTIVEDT},
    {"ARCBREAK", &SelectorSettings::ARCBREAK},
    {"AREAWEIGHT", &SelectorSettings::AREAWEIGHT},
    {"ASPECT", &SelectorSettings::ASPECT},
    {"BEND_FRACTION", &SelectorSettings::BEND_FRACTION},
    {"BULGEMIN", &SelectorSettings::BULGEMIN},
    {"BULGESCALE", &SelectorSettings::BULGESCALE},
    {"CELLSCALE", &SelectorSettings::CELLSCALE},
    {"CONTROL2", &SelectorSettings::CONTROL2},
    {"CUTDT", &SelectorSettings::CUTDT},
    {"DEADSHARE", &SelectorSettings::DEADSHARE},
    {"DEGRADECG", &SelectorSettings::DEGRADECG},
    {"DELTAT", nullptr},
    {"DTCUTLIMIT", &SelectorSettings::DTCUTLIMIT},
    {"EXCLUDERANGE", nullptr},
    {"ENDTIME", nullptr},
    {"FIXDT", &SelectorSettings::FIXDT},
    {"FUZZDIST", &SelectorSettings::FUZZDIST},
    {"ERROR_WEIGHT", &SelectorSettings::ERROR_WEIGHT},
    {"ERROR_THRESHOLD", &SelectorSettings::ERROR_THRESHOLD},
    {"GRIDARC", &SelectorSettings::GRIDARC},
    {"GROW2D", nullptr},
    {"GROW3D", nullptr},
    {"GROWDT", &SelectorSettings::GROWDT},
    {"HISTORY_WINDOW", &SelectorSettings::HISTORY_WINDOW},
    {"INSERTTRIGGER", &SelectorSettings::INSERTTRIGGER},
    {"MERGEDIST", &SelectorSettings::MERGEDIST},
    {"MERGERR", &SelectorSettings::MERGERR},
    {"MIN_FEATURE", &SelectorSettings::MIN_FEATURE},
    {"OPTERRLIM", &SelectorSettings::OPTERRLIM},
    {"OVERSHOOT", &SelectorSettings::OVERSHOOT},
    {"OVERSPLIT", &SelectorSettings::OVERSPLIT},
    {"PURGETRIGGER", &SelectorSettings::PURGETRIGGER},
    {"SWAPTRIGGER", &SelectorSettings::SWAPTRIGGER},
    {"SPLITTRIGGER", &SelectorSettings::SPLITTRIGGER},
    {"RESTART_DTCUT", &SelectorSettings::RESTART_DTCUT},
    {"SMOOTHDIST", &SelectorSettings::SMOOTHDIST},
    {"STARTTIME", nullptr},
    {"SPLITBULGE", &SelectorSettings::SPLITBULGE},
    {"SIDEFACTOR", &SelectorSettings::SIDEFACTOR},
    {"SPCUTOFF", &SelectorSettings::SPCUTOFF},
    {"TGROWTH", &SelectorSettings::TGROWTH},
    {"UPFACTOR", &SelectorSettings::UPFACTOR},
    {"XMERGEDIST", &SelectorSettings::XMERGEDIST},
    {"YMERGEDIST", &SelectorSettings::YMERGEDIST},
    {"ZMERGEDIST", &SelectorSettings::ZMERGEDIST},
    {"ZCURVATURE", &SelectorSettings::ZCURVATURE},
    {"VOLCHANGE", &SelectorSettings::VOLCHANGE},
    {"SKEWCHANGE", &SelectorSettings::SKEWCHANGE},
};

// ON/OFF flags set at once, in the order they are compared (null: a rule below).
constexpr FlagRow flag_rows[] = {
    {"AUTOHIST", &SelectorSettings::AUTOHIST},
    {"AUTOMESH", nullptr},
    {"AUTOSTAGE", &SelectorSettings::AUTOSTAGE},
    {"AUTOTRANSFER", nullptr},
    {"BUSYMON", &SelectorSettings::BUSYMON},
    {"BUSYMONITOR", &SelectorSettings::BUSYMON},
    {"CDFDOUBLE", &SelectorSettings::CDFDOUBLE},
    {"CELLMERGE", &SelectorSettings::CELLMERGE},
    {"CHECK_SS", &SelectorSettings::SS_TIMECHECK},
    {"CHECK_DUP_REGIONS", &SelectorSettings::CHECK_DUP_REGIONS},
    {"CHECK_TABLES", &SelectorSettings::CHECK_TABLES},
    {"COORD_SUFFIX", nullptr},
    {"CSE", &SelectorSettings::CSE},
    {"CURVEGRID", &SelectorSettings::CURVEGRID},
    {"CURVEALL", &SelectorSettings::CURVEALL},
    {"DBMERGE", &SelectorSettings::DBMERGE},
    {"DOFULLBORDER", nullptr},
    {"DOPLOTTHREADS", &SelectorSettings::DOPLOTTHREADS},
    {"DONTSIMPLIFY", nullptr},
    {"DODIVDIV", nullptr},
    {"DOMULMUL", nullptr},
    {"EQUILIBRATE", nullptr},
    {"EXTRAPOLATE", &SelectorSettings::EXTRAPOLATE},
    {"FALLBACK", nullptr},
    {"FEATUREPLOT", nullptr},
    {"FIRSTPARTS", &SelectorSettings::FIRSTPARTS},
    {"FIXDT", nullptr},
    {"FORCE_RGG", &SelectorSettings::FORCE_RGG},
    {"FRONTCOMPRESS", nullptr},
    {"FULLBMATRIX", &SelectorSettings::FULLBMATRIX},
    {"FULLTREES", &SelectorSettings::FULLTREES},
    {"GHOST_BOUNDARIES", &SelectorSettings::GHOST_BOUNDARIES},
    {"GROUPLOAD", &SelectorSettings::GROUPLOAD},
    {"HARDMONITOR", &SelectorSettings::HARDMONITOR},
    {"INDIVIDUAL_DIDCELL", &SelectorSettings::INDIVIDUAL_DIDCELL},
    {"MATRIXLABELS", &SelectorSettings::MATRIXLABELS},
    {"MERGECONTOURS", &SelectorSettings::MERGECONTOURS},
    {"MOVEJAC", &SelectorSettings::MOVEJAC},
    {"MOVING", nullptr},
    {"NOMINMAX", nullptr},
    {"NOTIFY_DONE", &SelectorSettings::NOTIFY_DONE},
    {"NOTAGS", nullptr},
    {"NOTIPS", nullptr},
    {"ONEINIT", &SelectorSettings::ONEINIT},
    {"PAINTED", nullptr},
    {"PAINTGRID", &SelectorSettings::PAINTGRID},
    {"PAINTMATERIALS", nullptr},
    {"PAINTREGIONS", &SelectorSettings::PAINTREGIONS},
    {"PAUSEPLOTS", &SelectorSettings::PAUSEPLOTS},
    {"PLOTARCS", nullptr},
    {"PLOTINTEGRATE", &SelectorSettings::PLOTINTEGRATE},
    {"POINTEQS", &SelectorSettings::POINTEQS},
    {"PREPLOT", &SelectorSettings::PREPLOT},
    {"PRINTMERGE", nullptr},
    {"PROXIMITY", &SelectorSettings::PROXIMITY},
    {"REBORDER", &SelectorSettings::REBORDER},
    {"REFINEOBJ", &SelectorSettings::REFINEOBJ},
    {"REGRID", &SelectorSettings::REGRID},
    {"REGULAR_MESH", &SelectorSettings::REGULAR_MESH},
    {"REINITIALIZE", &SelectorSettings::REINITIALIZE},
    {"REJECT_FACELINK", &SelectorSettings::REJECT_FACELINK},
    {"REPORT_DISCONTINUITIES", nullptr},
    {"RELAX2", nullptr},
    {"RELAX3", nullptr},
    {"SCALERANGE", &SelectorSettings::SCALERANGE},
    {"SCALING", nullptr},
    {"SHEETLINKS", &SelectorSettings::SHEETLINKS},
    {"SMOOTHINIT", &SelectorSettings::SMOOTHINIT},
    {"SPECTRAL_COLORS", nullptr},
    {"SS_TIMECHECK", &SelectorSettings::SS_TIMECHECK},
    {"STAGEGRID", nullptr},
    {SelectorSettings::stagger_setting, &SelectorSettings::STAGGER},
    {"STARTUPREGRID", &SelectorSettings::STARTUPREGRID},
    {"SURFTAGS", &SelectorSettings::SURFTAGS},
    {"THERMAL_COLORS", nullptr},
    {"TRIGINIT", &SelectorSettings::TRIGINIT},
    {"TMOVEJ", &SelectorSettings::TMOVEJ},
    {"TUNNELOBJ", &SelectorSettings::TUNNELOBJ},
    {"VTK_VECTORS", &SelectorSettings::VTK_VECTORS},
    {"ZCURVATURE", nullptr},
};

// Staged numeric selectors (accepted in INITIAL SELECT too).
constexpr const char* staged_integers[] = {"DIRECTLIMIT", "DIRECT_LIMIT", "DIRECT_BLIMIT",
                                           SelectorSettings::newton_setting,
                                           SelectorSettings::linupdate_setting};
// These keep their fraction, while the values of staged_integers pass through integer_value first.
constexpr const char* staged_reals[] = {SelectorSettings::changeclamp_setting, SelectorSettings::changelim_setting,
                                        SelectorSettings::nrminstep_setting, SelectorSettings::nrslope_setting};
// Staged flags and method choices: the setting each writes and its value.
constexpr const char* staged_flags[] = {SelectorSettings::nonlinear_setting, "NONSYMMETRIC", "NRUPFIT", "REMATRIX",
                                        "RENORMALIZE", "UPWIND", "SYMMETRIZE", SelectorSettings::direct_setting,
                                        SelectorSettings::mkl_setting};
// For words that are themselves the choice: the row supplies both the setting and the number
// recorded for it, and the value passed along with the word is not used.
struct MethodRow {
  const char* name;
  const char* setting;
  int value;
};
// Several words share one setting, so they are alternatives: LANCZOS records 1 and BICGSTAB
// records 4 under the same method_setting. BLOCKPRECON is listed here for its use as a bare word;
// with a number it goes through integer_rows and integer_rule instead.
constexpr MethodRow method_rows[] = {
    {"NOPRECON", SelectorSettings::precondition_setting, 0},   {"DIPRECON", SelectorSettings::precondition_setting, 1},
    {"ATAPRECON", SelectorSettings::precondition_setting, 2},  {"BIPRECON", SelectorSettings::precondition_setting, 3},
    {"ILUPRECON", SelectorSettings::precondition_setting, 4},  {"BLUPRECON", SelectorSettings::precondition_setting, 5},
    {"BLOCKPRECON", SelectorSettings::precondition_setting, 6}, {"LINEAR_ERROR", SelectorSettings::error_measure_setting, 1},
    {"CURVATURE_ERROR", SelectorSettings::error_measure_setting, 2}, {"CG_COPY", SelectorSettings::start_setting, 0},
    {"CG_RANDOM", SelectorSettings::start_setting, 1},      {"CG_ONE", SelectorSettings::start_setting, 2},
    {"ORTHOMIN", SelectorSettings::method_setting, 0}, {"LANCZOS", SelectorSettings::method_setting, 1},
    {"LANCZOS2", SelectorSettings::method_setting, 2}, {"VANDENBERG", SelectorSettings::method_setting, 3},
    {"BICGSTAB", SelectorSettings::method_setting, 4}, {"QMRCGSTAB", SelectorSettings::method_setting, 5},
    {"FGMRES", SelectorSettings::method_setting, 6},
};

// compare_text gives 0 for a match, as strcmp does.
bool is(const BString& name, const char* text) { return name.compare_text(text) == 0; }

// Selectors whose setting is a field of the problem record itself.
struct ProblemInt {
  const char* name;
  int32_t PDEData::*field;
};
// A name here is reached through its row in integer_rows, which must exist and have a null field.
// A name added to this table alone would end as an undefined selector.
constexpr ProblemInt problem_ints[] = {{"DIGITS", &PDEData::DIGITS},
                                       {"LOGLIMIT", &PDEData::LOGLIMIT},
                                       {"CONTOURS", &PDEData::CONTOURS},
                                       {"PENWIDTH", &PDEData::PENWIDTH}};
struct ProblemReal {
  const char* name;
  double PDEData::*field;
};
// These need their null rows in real_rows in the same way.
constexpr ProblemReal problem_reals[] = {{"GROW2D", &PDEData::GROW2D}, {"GROW3D", &PDEData::GROW3D}};
struct ProblemFlag {
  const char* name;
  uint8_t PDEData::*field;
};
// These need null rows in flag_rows, and method_select tries this table before its own special
// cases.
constexpr ProblemFlag problem_flags[] = {
    {"NOTIPS", &PDEData::NOTIPS},           {"PAINTED", &PDEData::PAINTED},
    {"PRINTMERGE", &PDEData::PRINTMERGE},   {"NOTAGS", &PDEData::NOTAGS},
    {"AUTOMESH", &PDEData::AUTOMESH},       {"DOFULLBORDER", &PDEData::DOFULLBORDER},
    {"AUTOTRANSFER", &PDEData::AUTOTRANSFER}, {"DONTSIMPLIFY", &PDEData::DONTSIMPLIFY},
    {"DODIVDIV", &PDEData::DODIVDIV},       {"DOMULMUL", &PDEData::DOMULMUL},
    {"MOVING", &PDEData::MOVING},           {"STAGEGRID", &PDEData::STAGEGRID},
    {"REPORT_DISCONTINUITIES", &PDEData::REPORT_DISCONTINUITIES}};

// Writes the field of the first row with this name and returns true. With no such row it writes
// nothing and returns false, which lets method_select use the call as a condition.
template <class Row, class T>
bool set_problem_field(PDEData& p, const Row* rows, size_t count, const BString& name, T value) {
  for (size_t k = 0; k < count; ++k)
    if (is(name, rows[k].name)) {
      // decltype of a member reached through a pointer to member is a reference type, so the
      // reference is removed to get the plain type for the cast.
      p.*rows[k].field = static_cast<std::remove_reference_t<decltype(p.*rows[k].field)>>(value);
      return true;
    }
  return false;
}

[[noreturn]] void undefined_selector(const ParseValue& name) {
  const char* text = name.text.c_str();
  // sizeof counts the terminating null and the two characters of %s, so the buffer is long enough
  // for a name of any length. For FOO it holds 24 + 3 = 27 bytes, and the message with its null
  // needs 25.
  std::string message(sizeof undefined_selector_format + strlen(text), '\0');
  snprintf(message.data(), message.size(), undefined_selector_format, text);
  Parse_Error(name.location, message.c_str());
}

// A staged entry: the base list and the list of the section it was read in.
void load(PDEParserData& d, const char* setting, int type, double value) {
  Settings& s = d.problem->settings;
  Settings::LoadEntry entry{BString(setting), type, value};
  // Entries are appended and an earlier one for the same setting is not removed, so both lists
  // keep the order of the script, repeats included.
  s.base_loads.push_back(entry);
  (d.section == PDEParserData::initial_select_section ? s.initial_loads : s.select_loads)
      .push_back(entry);
}

// Integer selectors whose setting is not (only) their own field.
bool integer_rule(PDEParserData& d, const ParseValue& item, const BString& name, int n) {
  // Returning true means the selector is finished; false leaves the caller to write the row's
  // field. Some rules do more than store: CELL_LIMIT can only be lowered, so with 5000 in place
  // 8000 changes nothing and 2000 is taken. FONT counts from 1, so FONT = 1 is the family SANSERIF
  // selects and FONT = 2 the one SERIF selects.
  PDEData& p = *d.problem;
  Settings& s = p.settings;
  GlobalSettings& g = global_settings();
  if (is(name, "FONT")) p.font_family = n - 1;
  else if (is(name, "BANDLU")) {
    // A positive value also chooses linear method 5. The value 1 acts as plain ON and gives a band
    // width of 10, while 25 gives a width of 25. Zero or a negative value leaves all three
    // settings as they were.
    if (n > 0) {
      s.linear_method = 5;
      s.band_width = n == 1 ? 10 : n;
    }
    s.BANDLU = n > 0 ? n : s.BANDLU;
  } else if (is(name, "BLOCKPRECON")) {
    // The number is the block size, and giving it also selects linear method 6.
    s.linear_method = 6;
    s.block_size = s.BLOCKPRECON = n;
  } else if (is(name, "CELLLIMIT") || is(name, "CELL_LIMIT")) s.CELL_LIMIT = std::min(n, s.CELL_LIMIT);
  else if (is(name, "ORDER")) {
    // The order is checked before it is stored, so an illegal one is reported at its place in the
    // script.
    if (!Settings::valid_order(n)) Parse_Error(item.location, Settings::illegal_order_text);
    s.ORDER = n;
  } else if (is(name, "MODES")) {
    s.MODES = n;
    // MODES decides whether this is an eigenvalue problem: a positive count turns it on, and a
    // later MODES = 0 turns it off again.
    p.eigenvalue_problem = n > 0;
  } else if (is(name, "NOFEATUREPLOT")) p.feature_plot = 255;
  else if (is(name, "FEATUREPLOT")) p.feature_plot = static_cast<uint16_t>(n);
  else if (is(name, "SCALING")) {
    s.SCALING = n;
    // A negative scaling asks for equilibration too. Zero or a positive number leaves the
    // equilibrate flag as it was.
    if (n < 0) s.equilibrate = 1;
  } else if (is(name, "STAGES")) {
    // Every staged list must have a value for each stage. If the shortest list so far has 3
    // values, STAGES = 3 is accepted and STAGES = 4 is refused. Without staged definitions there
    // is nothing to compare and any count is taken.
    if (p.staged_definitions > 0 && p.fewest_stage_values < n)
      Parse_Error(item.location, stage_conflict_text);
    // The count is kept twice, in the settings and in the problem record, and the two must stay
    // equal.
    s.STAGES = p.stage_count = n;
  } else if (is(name, "RANDOM_SEED")) {
    // Every value seeds, 0 too: the flag, not the value, says that a seed was asked for.
    s.RANDOM_SEED = n;
    s.random_seed_given = 1;
  } else if (is(name, "MINTHREAD")) g.MINTHREAD = n;
  else if (is(name, "RDEBUG")) g.RDEBUG = n;
  else if (is(name, "SPLITNEST")) g.SPLITNEST = n;
  else return false;
  return true;
}

// Follows the contract of integer_rule: true means finished, false means the caller stores the
// value. MERGEDIST sets the distances of all three axes at once, so XMERGEDIST and its fellows
// have to come after it in the script to differ from it.
bool real_rule(PDEParserData& d, const BString& name, double x) {
  PDEData& p = *d.problem;
  Settings& s = p.settings;
  if (is(name, "CELLSCALE")) {
    s.CELLSCALE = x;
    // The flag lets later code tell a scale the script gave from the default, even when the two
    // numbers are equal.
    s.cell_scale_given = 1;
  } else if (is(name, "FIXDT")) {
    // With a number, FIXDT fixes the step and sets its size. As a bare word it goes through
    // method_select, which changes fixed_step alone.
    s.fixed_step = 1;
    p.initial_time_step = x;
  } else if (is(name, "DELTAT")) p.initial_time_step = x;
  else if (is(name, "ENDTIME")) {
    p.end_time = x;
    // This mark is on the parser data, not the problem, and records that the script gave an end
    // time.
    d.time_range_given = 1;
  } else if (is(name, "STARTTIME")) p.start_time = x;
  else if (is(name, "EXCLUDERANGE")) global_settings().EXCLUDERANGE = p.EXCLUDERANGE = x;
  else if (is(name, "MERGEDIST")) s.MERGEDIST = s.XMERGEDIST = s.YMERGEDIST = s.ZMERGEDIST = x;
  else if (is(name, "SMOOTHDIST")) {
    s.SMOOTHDIST = x;
    // Giving a distance switches smoothing on, whatever the number.
    s.smoothing = 1;
  } else return false;
  return true;
}

}  // namespace

// Converts toward zero, so 10.9 gives 10 and -2.7 gives -2. The limit keeps the cast within the
// range of int: 3e9 gives 0, and so does a NaN, because its comparison is false.
int Switches::integer_value(double value) {
  return std::fabs(value) < 1e9 ? static_cast<int>(value) : 0;
}

// The name is looked up in a fixed order: staged integers, staged reals, then the immediate
// integer and real tables. The staged ones come first because they are valid in both SELECT
// sections and are recorded for the stage logic instead of being written to the settings.
void Switches::selectvalue(PDEParserData& d, const ParseValue& item, double value) {
  const BString& name = item.text;
  for (const char* s : staged_integers)
    if (is(name, s)) {
      // DIRECTLIMIT and DIRECT_LIMIT are one setting.
      load(d, is(name, "DIRECT_LIMIT") ? "DIRECTLIMIT" : s, Settings::integer_type, integer_value(value));
      return;
    }
  for (const char* s : staged_reals)
    if (is(name, s)) return load(d, s, Settings::real_type, value);
  // Past this point values are written straight into the settings, which INITIAL SELECT may not
  // do, so there a name that is valid in SELECT is reported as undefined.
  if (d.section == PDEParserData::initial_select_section) undefined_selector(item);
  Settings& settings = d.problem->settings;
  for (const IntRow& row : integer_rows)
    if (is(name, row.name)) {
      int n = integer_value(value);
      if (is(name, "NGRID")) {
        // The check comes before the density is stored, so a mesh that cannot fit in memory is
        // refused at the number itself.
        SizeRequests::check_grid_density(item, n);
        // The domain build refuses a density below 1 at this item (the domain may come later).
        d.ngrid_where = item.location;
        // A domain that already exists is given the location directly, since it was made before
        // this item was read.
        if (d.problem->domain) d.problem->domain->selectors.NGRID_where = item.location;
      }
      // The rules go first because some rows have a field and a rule as well: STAGES would
      // otherwise set its field and miss the check against the staged lists.
      if (integer_rule(d, item, name, n)) return;
      // A null field that no rule took belongs to the problem record and is found in problem_ints.
      if (row.field) settings.*row.field = n;
      else set_problem_field(*d.problem, problem_ints, std::size(problem_ints), name, n);
      return;
    }
  for (const RealRow& row : real_rows)
    if (is(name, row.name)) {
      // The same sequence as for integers: the rule, then the row's field, then the problem
      // record.
      if (real_rule(d, name, value)) return;
      if (row.field) settings.*row.field = value;
      else set_problem_field(*d.problem, problem_reals, std::size(problem_reals), name, value);
      return;
    }
  // TCENTER is recognised only to give a more helpful message than an undefined selector would.
  if (is(name, "TCENTER")) Parse_Error(item.location, tcenter_text);
  undefined_selector(item);
}

// Handles selectors given as a word or as ON or OFF. Staged choices are recorded through load and
// return at once; the rest take effect immediately, and those written through g change settings
// shared by every job in the process.
void PDEParserData::method_select(const ParseValue& item, int value, bool explicit_value) {
  // In INITIAL SELECT these words have no effect and raise no error, unlike an unknown numeric
  // selector there.
  if (section == initial_select_section) return;
  const BString& name = item.text;
  PDEData& p = *problem;
  Settings& s = p.settings;
  GlobalSettings& g = global_settings();
  // Staged choices: recorded in the load lists.
  for (const char* f : staged_flags)
    if (is(name, f)) return load(*this, f, Settings::flag_type, value);
  // An explicit zero is what this test takes, and it records the same entry as NOPRECON.
  if (is(name, SelectorSettings::precondition_setting) && explicit_value && value == 0)
    return load(*this, SelectorSettings::precondition_setting, Settings::integer_type, 0);
  // ON records the same preconditioner as ILUPRECON, OFF the same as BIPRECON.
  if (is(name, "ICCG")) return load(*this, SelectorSettings::precondition_setting, Settings::integer_type, value ? 4 : 3);
  for (const MethodRow& row : method_rows)
    if (is(name, row.name)) return load(*this, row.setting, Settings::integer_type, row.value);
  // The two preferences are opposites, so both are recorded each time and cannot both stay on.
  // Preferring speed records 1 for speed, 0 for stability, REMATRIX, stagger and NRUPFIT, and
  // STRATEGY 1; preferring stability records the reverse and STRATEGY 3. An individual selector
  // such as REMATRIX that follows in the script is appended after these entries.
  if (is(name, Settings::prefer_speed_setting) || is(name, Settings::prefer_stability_setting)) {
    bool speed = is(name, Settings::prefer_speed_setting);
    load(*this, Settings::prefer_speed_setting, Settings::flag_type, speed);
    load(*this, Settings::prefer_stability_setting, Settings::flag_type, !speed);
    for (const char* f : {"REMATRIX", Settings::stagger_setting, "NRUPFIT"}) load(*this, f, Settings::flag_type, !speed);
    return load(*this, "STRATEGY", Settings::integer_type, speed ? 1 : 3);
  }
  // Immediate settings.
  if (is(name, "BOLD")) p.font_style = (p.font_style & ~2) | (value ? 2 : 0);
  else if (is(name, "ITALIC")) p.font_style = (p.font_style & ~1) | (value ? 1 : 0);
  else if (is(name, "SERIF")) p.font_family = 1;
  else if (is(name, "SANSERIF")) p.font_family = 0;
  else {
    // Tells a word that has a row in flag_rows from the words tried after the loop, which have
    // none.
    bool found = false;
    for (const FlagRow& row : flag_rows) {
      if (!is(name, row.name)) continue;
      found = true;
      // The second condition does work of its own: set_problem_field writes the flag when the
      // problem record has it, which is why its branch is empty. The names tested after it are
      // those that need a rule.
      if (row.field) {
        s.*row.field = static_cast<uint8_t>(value);
      } else if (set_problem_field(p, problem_flags, std::size(problem_flags), name, value)) {
      } else if (is(name, "EQUILIBRATE")) {
        // EQUILIBRATE replaces SCALING as well, so when a script gives both, the later one decides
        // the scaling.
        s.SCALING = -11;
        s.equilibrate = static_cast<uint8_t>(value);
      } else if (is(name, "FEATUREPLOT")) {
        // ON takes the process-wide default and OFF stores 255, the number NOFEATUREPLOT stores
        // too. FEATUREPLOT with a number is handled by integer_rule.
        p.feature_plot = static_cast<uint16_t>(value ? g.default_feature_plot.load() : 255);
      } else if (is(name, "NOMINMAX")) {
        // The choice is kept in two places with opposite senses: NOMINMAX ON gives minmax 0 and
        // NOMINMAX 1. PAINTMATERIALS and SPECTRAL_COLORS are also stored inverted, in PAINTREGIONS
        // and palette.
        s.minmax = !value;
        p.NOMINMAX = static_cast<uint8_t>(value);
      }
      else if (is(name, "PAINTMATERIALS")) s.PAINTREGIONS = !value;
      else if (is(name, "SCALING")) s.SCALING = value ? s.default_scaling : 0;
      else if (is(name, "SPECTRAL_COLORS")) p.palette = !value;
      else if (is(name, "THERMAL_COLORS")) p.palette = value;
      else if (is(name, "ZCURVATURE")) s.ZCURVATURE = value ? 1.0 : 0.0;
      else if (is(name, "FIXDT")) s.fixed_step = static_cast<uint8_t>(value);
      else if (is(name, "RELAX2")) s.RELAX2 = value;
      else if (is(name, "RELAX3")) s.RELAX3 = value;
      else if (is(name, "COORD_SUFFIX")) g.COORD_SUFFIX = static_cast<uint8_t>(value);
      else if (is(name, "FALLBACK")) g.FALLBACK = static_cast<uint8_t>(value);
      else if (is(name, "FRONTCOMPRESS")) g.FRONTCOMPRESS = static_cast<uint8_t>(value);
      else if (is(name, "PLOTARCS")) g.PLOTARCS = static_cast<uint8_t>(value);
      // REGRID has a field of its own, written above, so this extra step stands outside the chain.
      // Turning regridding off also clears the limit for the initial grid; an INITGRIDLIMIT later
      // in the script sets it again.
      if (is(name, "REGRID") && !value) s.INITGRIDLIMIT = 0;
      break;
    }
    if (!found) {
      // These words have no flag behind them, and each stands for a number. The DEFAULT_ words use
      // the same method numbers as method_rows, but write the default shared by all jobs instead
      // of a staged entry for this problem.
      if (is(name, "CUBIC")) s.ORDER = 3;
      else if (is(name, "QUADRATIC")) s.ORDER = 2;
      else if (is(name, "SIMPLEX")) s.ORDER = 1;
      else if (is(name, "MONO") || is(name, "GRAY")) s.monochrome = 1;
      else if (is(name, "BLACK")) s.monochrome = value ? 2 : 0;
      else if (is(name, "DEFAULT_LANCZOS")) g.default_iterative_method = 1;
      else if (is(name, "DEFAULT_LANCZOS2")) g.default_iterative_method = 2;
      else if (is(name, "DEFAULT_BICGSTAB")) g.default_iterative_method = 4;
      else if (is(name, "DEFAULT_QMRCGSTAB")) g.default_iterative_method = 5;
      else if (is(name, "KEEPDB")) s.KEEPDB = 1;
      else Parse_Error(item.location, undefined_method_text);
    }
  }
}

// Sets the standard passes: purge, swap and split in three dimensions, purge, swap and insert
// otherwise. The problem's dimension must be settled before the call.
void PDEParserData::default_adjustment() {
  Settings& s = problem->settings;
  bool three = problem->dimension == 3;
  s.adjust[Settings::purge_pass] = s.adjust[Settings::swap_pass] = 1;
  s.adjust[Settings::split_pass] = three;
  s.adjust[Settings::insert_pass] = !three;
  s.adjust[Settings::recenter_pass] = 0;
  // Assigning the list drops any passes named earlier, so it agrees with the flags set above.
  s.adjust_passes = {Settings::purge_pass, Settings::swap_pass,
                     three ? Settings::split_pass : Settings::insert_pass};
}

// The word is compared exactly, in capitals. With region 0 the command applies to the whole
// problem; otherwise it applies to the current region, or to one layer of it.
void PDEParserData::mesh_adjust(const char* word) {
  Settings& s = problem->settings;
  static const struct {
    const char* word;
    int pass;
  } passes[] = {{"SWAP", Settings::swap_pass},   {"SPLIT", Settings::split_pass},
                {"INSERT", Settings::insert_pass}, {"PURGE", Settings::purge_pass},
                {"RECENTER", Settings::recenter_pass}};
  // 0 means the word names no pass, so no pass may have the code 0.
  int pass = 0;
  for (const auto& p : passes)
    if (strcmp(word, p.word) == 0) pass = p.pass;
  bool all = strcmp(word, "ALL") == 0 || strcmp(word, "ON") == 0;
  bool off = strcmp(word, "OFF") == 0;
  if (region == 0) {
    if (pass) {
      s.adjust[pass] = 1;
      // Passes are listed in the order they are named, and here a repeated word is listed again.
      s.adjust_passes.push_back(pass);
    } else if (off) {
      s.adjust.fill(0);
    } else if (all) {
      // The defaults depend on the dimension, so they are set at once only when the metric has
      // been built. Before that the request is just noted in mesh_commands_pending, and the flags
      // and the list stay as they are.
      if (problem->metric && problem->metric->built) default_adjustment();
      else mesh_commands_pending = 1;
    }
    return;
  }
  // The flags of the current region (layer 0) or of the current layer of the region.
  auto own = [&](int code) -> uint8_t& {
    // The rows and regions are sized before the table is indexed, so the cell for this layer and
    // region exists when the reference is taken. A later call may resize the tables, so the
    // reference is meant for immediate use.
    if (layer > 0) {
      DomainSpec& t = spec();
      t.size_rows(surface_count);
      t.size_regions(region);
      return (*t.reconnect_table(code))[layer][region];
    }
    return s.region_adjust[region][code];
  };
  if (pass) {
    // The problem-wide flag says that the pass is needed somewhere, and own says where, so both
    // must be set.
    s.adjust[pass] = 1;
    // Several regions may ask for the same pass, and it is listed once for all of them.
    bool listed = false;
    for (int q : s.adjust_passes) listed = listed || q == pass;
    if (!listed) s.adjust_passes.push_back(pass);
    own(pass) = 1;
  } else if (all) {
    // Unlike the command for the whole problem, this one does not wait for the metric and uses the
    // dimension as it is now.
    bool three = problem->dimension == 3;
    s.adjust[Settings::swap_pass] = s.adjust[Settings::purge_pass] = 1;
    s.adjust[three ? Settings::split_pass : Settings::insert_pass] = 1;
    s.adjust[Settings::recenter_pass] = 0;
    own(Settings::swap_pass) = own(Settings::purge_pass) = 1;
    own(three ? Settings::split_pass : Settings::insert_pass) = 1;
    own(Settings::recenter_pass) = 0;
  } else if (off) {
    // The loop relies on the pass codes running from 1 with recenter_pass the highest; a pass
    // added beyond it would not be cleared. The problem-wide flags are left alone, because other
    // regions may still need those passes.
    for (int code = 1; code <= Settings::recenter_pass; ++code) own(code) = 0;
  }
}
