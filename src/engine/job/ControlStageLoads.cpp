// The staged selectors of the script reach their settings here. The parser keeps each staged
// selector as a (setting, type, value) entry in three lists (every entry, the INITIAL SELECT
// ones, the SELECT ones); the grid and run stages turn a list into deferred stores on the
// problem record and write them out, so a later entry for the same setting wins.
#include <cstdint>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "job/Control.h"
#include "problem/PDEData.h"
#include "vector/LoadVector.h"

namespace {

using Entries = std::vector<SelectorSettings::LoadEntry>;

const Entries& entries_of(const PDEData& p, Control::LoadList list) {
  const SelectorSettings& s = p.settings;
  return list == Control::initial_loads ? s.initial_loads
         : list == Control::select_loads ? s.select_loads
                                         : s.base_loads;
}

bool named(const SelectorSettings::LoadEntry& e, const char* name) {
  return e.setting.compare_text(name) == 0;
}

// The stores one entry makes; false when no setting of the record reads the entry's name.
bool record_entry(LoadVector& stores, PDEData& p, const SelectorSettings::LoadEntry& e) {
  SelectorSettings& s = p.settings;
  struct IntSetting {
    const char* name;
    int32_t* field;
  };
  const IntSetting ints[] = {{SelectorSettings::newton_setting, &s.NEWTON},
                             {SelectorSettings::linupdate_setting, &s.LINUPDATE}};
  for (const IntSetting& row : ints)
    if (named(e, row.name)) {
      stores.push(p, *row.field, static_cast<int32_t>(e.value));
      return true;
    }
  struct RealSetting {
    const char* name;
    double* field;
  };
  const RealSetting reals[] = {{SelectorSettings::changeclamp_setting, &s.CHANGECLAMP},
                               {SelectorSettings::changelim_setting, &s.CHANGELIM},
                               {SelectorSettings::nrminstep_setting, &s.NRMINSTEP},
                               {SelectorSettings::nrslope_setting, &s.NRSLOPE}};
  for (const RealSetting& row : reals)
    if (named(e, row.name)) {
      stores.push(p, *row.field, e.value);
      return true;
    }
  if (named(e, SelectorSettings::nonlinear_setting)) {
    stores.push(p, p.NONLINEAR, static_cast<uint8_t>(e.value != 0));
    return true;
  }
  if (named(e, SelectorSettings::stagger_setting)) {
    stores.push(p, s.STAGGER, static_cast<uint8_t>(e.value != 0));
    return true;
  }
  // The error measure is the setting the measures read and the run stage's estimate kind.
  if (named(e, SelectorSettings::error_measure_setting)) {
    const auto kind = static_cast<int32_t>(e.value);
    stores.push(p, s.ERROR_MEASURE, kind);
    stores.push(p, p.error_kind, kind);
    return true;
  }
  return false;
}

}  // namespace

int Control::record_loads(PDEData* p, LoadList list, LoadVector& stores) {
  int skipped = 0;
  for (const SelectorSettings::LoadEntry& e : entries_of(*p, list))
    if (!record_entry(stores, *p, e)) ++skipped;
  return skipped;
}

void Control::apply_loads(PDEData* p, LoadList list) {
  TraceGuard trace(find_thread_record(-1), "Control::apply_loads");
  LoadVector stores("stageloads");
  record_loads(p, list, stores);
  stores.load(static_cast<void*>(p), sizeof(PDEData));
}
