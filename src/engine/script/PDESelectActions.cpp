// SELECT items by form: a bare name and name = ON/OFF are ON/OFF or method selectors, a number
// or a constant expression a numeric selector; the error limits become definitions. DEBUG
// records levels by name and stage, PRINT asks for listings, RECONNECT chooses mesh passes.
#include "script/PDESelectActions.h"

#include <string>

#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "problem/GlobalSettings.h"
#include "problem/PDEData.h"
#include "script/PDEDefinitionActions.h"
#include "script/PDEParserData.h"
#include "script/Switches.h"

namespace {

using PDEParserActions::Routine;
using Settings = SelectorSettings;

constexpr const char bad_item_text[] = "BAD SELECT ITEM";

bool is(const BString& name, const char* text) { return name.compare_text(text) == 0; }

bool error_limit(const BString& name) {
  return is(name, "ERRLIM") || is(name, "XERRLIM") || is(name, "TERRLIM");
}

void select_start(PDEParserData& d, int, int) { d.section = PDEParserData::select_section; }
void initial_select_start(PDEParserData& d, int, int) {
  d.section = PDEParserData::initial_select_section;
}

void bare_selector(PDEParserData& d, int base, int) { d.method_select(d.values[base + 1], 1, false); }

void onoff_selector(PDEParserData& d, int base, int) {
  d.method_select(d.values[base + 1], d.values[base + 2].integer, true);
}

// name = expression: the error limits become definitions; others take the constant value.
void value_selector(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base + 1];
  ParseValue& value = d.values[base + 3];
  Tree* tree = value.tree;
  value.tree = nullptr;
  if (name.record && error_limit(name.text)) {
    PDEDefinitionActions::define_expression(d, name, tree);
    return;
  }
  Switches::selectvalue(d, name, d.constize(tree, value.location, false));
}

// name number.
void literal_selector(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base + 1];
  const ParseValue& number = d.values[base + 2];
  if (name.record && is(name.text, "ERRLIM")) {
    PDEDefinitionActions::define_expression(d, name, Tree::make(number.location, number.real));
    return;
  }
  Switches::selectvalue(d, name, number.real);
}

// name 'text': only FONT takes a text, the font's name.
void string_selector(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base + 1];
  if (!is(name.text, "FONT")) Parse_Error(name.location, bad_item_text);
  d.problem->namedfont(d.values[base + 2].text.c_str());
}

void deltat_selector(PDEParserData& d, int base, int) {
  ParseValue& value = d.values[base + 3];
  Tree* tree = value.tree;
  value.tree = nullptr;
  d.problem->initial_time_step = d.constize(tree, value.location, false);
}

// ALIAS (X) 'text': the display name of a coordinate label.
void alias_selector(PDEParserData& d, int base, int) {
  const BString& name = d.values[base + 3].text;
  static const char* labels[] = {"X", "Y", "Z", "T"};
  for (int k = 0; k < 4; ++k)
    if (is(name, labels[k])) d.problem->axis_alias[k] = d.values[base + 5].text;
}

void align_mesh(PDEParserData& d, int, int) { d.problem->settings.align_mesh = 1; }

// ---- DEBUG.

// Names whose diagnostic setting is the level.
constexpr const char* level_names[] = {
    "BCS", "BUILDEQ", "COUPLING", "CSE", "CUTPOLY", "DOMAIN", "DRAWING", "DRAWLIST", "EDGES",
    "ELEMENTS", "EVALUATOR", "EXPORT", "EXPORTER", "EXTRA", "FACES", "FAILMODES", "FEAT",
    "FINDER", "FITTING", "FORMULAS", "HISTORY", "IMPORTER", "INIT", "JOINTS", "LOADING",
    "LOCALCOORD", "LOCATOR", "LAYERS", "MAP", "MEASURE", "METRIC", "MMX", "MATRICES", "MODES",
    "MODIFIER", "MOVING", "MXMODES", "MXCOND", "NURBS", "PARAMS", "PERIODICS", "PLOT",
    "PLOTBASE", "PLOTFRAME", "READ", "RELAX", "RESIDUAL", "RESOLVER", "SIDEWALLS", "SOLVE",
    "SPARSECG", "SPARSEMX", "SYMTAB", "SURFACEPLOT", "TABLE", "TEXTIN", "TIMEDEP", "TRANSFER",
    "TREEMODS", "TREES", "TREEVAL", "UPWIND", "VARBLES", "VARIABLES", "VARSETS", "VARWISE",
    "XFER"};
// Names whose setting is whether the level is nonzero.
constexpr const char* switch_names[] = {"COMPRESS_HISTORY", "DIVTRAP", "FFLUSH", "LINKCHECK",
                                        "SPECIALTEST", "TREEADRESSES", "VOLERROR", "FRONTVOLUME"};
// Names that share one setting.
const char* debug_setting(const BString& name) {
  if (is(name, "EXPORTER")) return "EXPORT";
  if (is(name, "MATRICES")) return "MMX";
  if (is(name, "VARIABLES")) return "VARBLES";
  return name.c_str();
}

// A (name, stage, level) entry, in the settings' list and in the problem record's list
// that `PDEData::getdbflag` reads.
void debug_entry(PDEParserData& d, const BString& name, int stage, int level) {
  PDEData& p = *d.problem;
  p.settings.debug_list.push_back(Settings::DebugEntry{name, stage, level});
  p.dbflag_names.push(name);
  p.dbflag_values.push(stage, level);
}

void set_debug(PDEParserData& d, const BString& name, int level) {
  Settings& s = d.problem->settings;
  debug_entry(d, name, 0, level);
  GlobalSettings& g = global_settings();
  if (is(name, "TIMING")) {
    g.TIMING = level != 0;
    d.problem->timing = level != 0;
  } else if (is(name, "PARSER")) {
    g.PARSER = level != 0;
  } else if (is(name, "PARSERDATA")) {
    g.PARSERDATA = level != 0;
  } else if (is(name, "THREADREPORT")) {
    g.thread_report = level > 0;
    g.thread_report_detail = level > 1;
  } else {
    for (const char* n : level_names)
      if (is(name, n)) s.debug_levels[debug_setting(name)] = level;
    for (const char* n : switch_names)
      if (is(name, n)) s.debug_levels[n] = level != 0;
  }
}

// A DEBUG or PRINT name: remembered for the stage pairs that may follow.
void debug_name(PDEParserData& d, int base, int) { d.debug_item = d.values[base].text; }

void debug_default(PDEParserData& d, int base, int) { set_debug(d, d.values[base + 1].text, 1); }

void debug_level(PDEParserData& d, int base, int) {
  set_debug(d, d.values[base + 1].text, d.values[base + 3].integer);
}

// ( stage , level ) after NAME [: the level at that stage only.
void debug_stage(PDEParserData& d, int base, int) {
  debug_entry(d, d.debug_item, d.values[base + 1].integer, d.values[base + 3].integer);
}

void print_name(PDEParserData& d, int base, int) {
  const BString& name = d.values[base + 1].text;
  Settings& s = d.problem->settings;
  if (is(name, "MATRIX")) s.print_matrix = 10;
  else if (is(name, "MATRIX15")) s.print_matrix = 16;
  else if (is(name, "GRID") || is(name, "MESH")) s.print_grid = 1;
  else if (is(name, "DOMAIN")) s.print_domain = 1;
}

// ---- RECONNECT.

void reconnect_start(PDEParserData& d, int, int) {
  Settings& s = d.problem->settings;
  s.adjustments_given = 1;
  s.REGRID = 0;
  if (d.region == 0) s.adjust.fill(0);
}

void reconnect_word(PDEParserData& d, int base, int) { d.mesh_adjust(d.values[base + 1].text.c_str()); }

void reconnect_onoff(PDEParserData& d, int base, int) {
  d.mesh_adjust(d.values[base + 1].integer ? "ON" : "OFF");
}

constexpr std::pair<int, Routine> table[] = {
    {20, &select_start},     {21, &initial_select_start}, {22, &bare_selector},
    {23, &onoff_selector},   {24, &value_selector},       {25, &string_selector},
    {26, &deltat_selector},  {27, &literal_selector},     {29, &alias_selector},
    {33, &align_mesh},       {34, &debug_default},        {35, &debug_level},
    {36, &debug_name},       {37, &debug_stage},          {38, &print_name},
    {39, &reconnect_start},  {40, &reconnect_word},       {41, &reconnect_onoff},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDESelectActions::routines() { return table; }
