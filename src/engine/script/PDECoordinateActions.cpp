// COORDINATES and TIME actions. The coordinate system is fixed once (the services check the
// order and the names); the time values are constants evaluated as they are read.
#include "script/PDECoordinateActions.h"

#include <vector>

#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"
#include "symbolic/Metric.h"

namespace {

using PDEParserActions::Routine;

constexpr const char unimplemented_text[] = "This Feature is currently Unimplemented";
constexpr const char duplicate_time_name_text[] = "Duplicate time coordinate name";
constexpr const char range_duplication_text[] = "TIME RANGE DUPLICATION";

// COORDINATES system followed by Names quoted names.
template <int Names>
void coordinates(PDEParserData& d, int base, int) {
  std::vector<BString> names;
  for (int k = 0; k < Names; ++k) names.push_back(d.values[base + 3 + 2 * k].text);
  d.dometric(d.values[base + 1], std::move(names));
}

void coordinate_expression(PDEParserData& d, int base, int) {
  Parse_Error(d.values[base + 1].location, unimplemented_text);
}

// COORDINATES ... TIME ('name'): the time coordinate's name; the problem is time-dependent.
void time_name(PDEParserData& d, int base, int) {
  ParseValue& text = d.values[base + 3];
  PDEData& p = *d.problem;
  BString name(text.text);
  name.to_upper();
  for (int k = 1; k <= 5 && k <= p.coordinate_names.length(); ++k)
    if (p.coordinate_names[k].compare_text(name.c_str()) == 0)
      Parse_Error(text.location, duplicate_time_name_text);
  p.coordinate_names[6] = name;
  p.time_name = name;
  d.set_timedep(text.location);
}

// The constant value of the item's tree (taken from the item).
double constant(PDEParserData& d, ParseValue& item) {
  Tree* tree = item.tree;
  item.tree = nullptr;
  return d.constize(tree, item.location, false);
}

// FROM t0, or a first bare value.
template <int Offset>
void from_time(PDEParserData& d, int base, int) {
  ParseValue& value = d.values[base + Offset];
  if (d.time_range_given) Parse_Error(value.location, range_duplication_text);
  d.problem->start_time = constant(d, value);
  d.time_range_given = 1;
  d.set_timedep(value.location);
}

void to_time(PDEParserData& d, int base, int) {
  ParseValue& value = d.values[base + 1];
  d.problem->end_time = constant(d, value);
  d.set_timedep(value.location);
}

void by_time(PDEParserData& d, int base, int) {
  d.problem->initial_time_step = constant(d, d.values[base + 1]);
}

void halt_value(PDEParserData& d, int base, int) {
  d.problem->halt_threshold = constant(d, d.values[base + 2]);
}

// HALT comparison: kept unevaluated.
void halt_condition(PDEParserData& d, int base, int) {
  ParseValue& value = d.values[base + 2];
  treeVECTOR& slot = d.problem->halt_condition;
  if (slot.length < 1) slot.resize(1);
  slot.set(1, value.tree);
  value.tree = nullptr;
}

void limit_time(PDEParserData& d, int base, int) {
  d.problem->time_limit = constant(d, d.values[base + 2]);
}

void critical_time(PDEParserData& d, int base, int) {
  d.problem->critical_times.push_back(constant(d, d.values[base + 1]));
}

constexpr std::pair<int, Routine> table[] = {
    {47, &coordinates<0>},   {48, &coordinates<1>}, {49, &coordinates<2>},
    {50, &coordinates<3>},   {51, &coordinate_expression}, {52, &time_name},
    {291, &halt_value},      {292, &halt_condition},       {293, &limit_time},
    {294, &from_time<1>},    {295, &from_time<0>},         {296, &to_time},
    {297, &by_time},         {298, &critical_time},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDECoordinateActions::routines() { return table; }
