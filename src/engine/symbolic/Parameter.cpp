// Entries of the parameter table, their definitions by place, and the lookups by region,
// layer and compartment.
#include "symbolic/Parameter.h"

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "problem/IDRecord.h"
#include "problem/Table.h"
#include "symbolic/Modifier.h"

namespace {
constexpr const char* undefined_text = "UNDEFINED PARAM";
constexpr int growth = 32;

// Stores tree at position k of a vector, growing it; true when a tree was replaced.
bool store_at(treeVECTOR& v, int k, Tree* tree) {
  // Positions count from 1, so the vector must reach length k before slot k is read; whether a
  // tree stood there is noted before the new one takes its place.
  if (k > v.length) v.resize(k);
  const bool replaced = v[k] != nullptr;
  v.set(k, tree);
  return replaced;
}
}  // namespace

ParamDef::~ParamDef() {
  Free_Tree(&global);
  Free_Tree(&locked_global);
  direct_dependencies.release();
}

const char* ParamDef::name() const { return symbol ? symbol->name.c_str() : ""; }

Parameter::Parameter(PDEData* problem) : problem(problem) {}

Parameter::~Parameter() { release(); }

// Strict lookup: a number outside 1..count raises an error, and the indexing after it relies on
// Exec_Error not returning. entry() is the lenient twin that answers null.
ParamDef& Parameter::checked(int parameter) const {
  if (parameter < 1 || parameter > count) Exec_Error(undefined_text);
  return *entries[parameter - 1];
}

ParamDef* Parameter::entry(int parameter) const {
  return parameter >= 1 && parameter <= count ? entries[parameter - 1].get() : nullptr;
}

Table* Parameter::table(int index) const { return tables.entry(index); }

int Parameter::add(IDRecord* symbol) {
  TRACE_ROUTINE("Parameter::add");
  // The table's capacity grows in steps of 32; the entry vector itself grows geometrically,
  // so a script of many thousand definitions is not copied again every 32 entries.
  if (count >= capacity) capacity += growth;
  auto def = std::make_unique<ParamDef>();
  def->symbol = symbol;
  // Numbers start at 1 and sit one above the vector index, so the first entry is parameter 1 at
  // entries[0].
  def->number = count + 1;
  if (symbol && symbol->name.length() > name_width) name_width = symbol->name.length();
  entries.push_back(std::move(def));
  return ++count;
}

bool Parameter::define(int parameter, int region, int layer, Tree* tree) {
  TRACE_ROUTINE("Parameter::define");
  ParamDef& p = checked(parameter);
  // Remembered value classes are keyed by tree address, and a new tree may be allocated where the
  // freed one stood; dropping them here keeps such a tree from matching an old class.
  definition_changed(p);
  if (region <= 0 && layer <= 0) {
    const bool replaced = p.global != nullptr;
    Free_Tree(&p.global);
    p.global = tree;
    return replaced;
  }
  // Set for a layer definition as well, and a later global definition does not clear it.
  p.regional = 1;
  if (layer <= 0) return store_at(p.by_region, region, tree);
  p.layered = 1;
  if (region <= 0) return store_at(p.by_layer, layer, tree);
  if (layer > p.by_layer_region.length) p.by_layer_region.resize(layer);
  return store_at(p.by_layer_region[layer], region, tree);
}

void Parameter::store_locked(int parameter, int compartment, Tree* tree) {
  ParamDef& p = checked(parameter);
  definition_changed(p);
  if (compartment <= 0) {
    Free_Tree(&p.locked_global);
    p.locked_global = tree;
    return;
  }
  store_at(p.locked_by_compartment, compartment, tree);
}

Tree* Parameter::get_definition(int parameter, int region, int layer) const {
  const ParamDef& p = checked(parameter);
  // Later matches override earlier ones: global, then region, then layer, then the layer and
  // region cell. With trees for region 2 and layer 3, a query for region 2 in layer 3 returns the
  // layer tree unless cell [3][2] is filled.
  Tree* tree = p.global;
  if (!p.regional) return tree;
  if (region >= 1 && region <= p.by_region.length && p.by_region[region]) tree = p.by_region[region];
  if (layer >= 1 && layer <= p.by_layer.length && p.by_layer[layer]) tree = p.by_layer[layer];
  if (layer >= 1 && layer <= p.by_layer_region.length) {
    const treeVECTOR& row = p.by_layer_region[layer];
    if (region >= 1 && region <= row.length && row[region]) tree = row[region];
  }
  return tree;
}

Tree* Parameter::compartment_definition(int parameter, int compartment) const {
  const ParamDef& p = checked(parameter);
  // Compartment 0 fails both range tests and so yields the locked global tree, or the plain global
  // one when nothing is locked.
  if (compartment >= 1 && compartment <= p.locked_by_compartment.length &&
      p.locked_by_compartment[compartment])
    return p.locked_by_compartment[compartment];
  if (compartment > p.locked_by_compartment.length && compartment <= p.by_region.length &&
      p.by_region[compartment])
    return p.by_region[compartment];
  return p.locked_global ? p.locked_global : p.global;
}

int Parameter::is_global_only(int parameter) const {
  const ParamDef* p = entry(parameter);
  // An unknown parameter answers 0 too. The flag may also have been raised by param_dependencies,
  // for a parameter that merely depends on a regional one.
  return p && !p->regional ? 1 : 0;
}

bool Parameter::recalled_value_class(int p, const ValueClassKey& key, int& value_class) {
  ParamDef* d = entry(p);
  if (!d) return false;
  // Set on a miss too, because the caller may go on to derive classes of other entries from this
  // definition, and a later change must then invalidate them.
  d->class_looked_up = 1;
  // A fresh entry cannot match: its tree is null, and its epoch 0 lies below the table's first
  // epoch, 1.
  if (!key.tree || d->class_tree != key.tree || d->class_epoch != class_epoch_ ||
      d->class_compartment != key.compartment || d->class_stage != key.stage ||
      d->class_context != key.context)
    return false;
  value_class = d->class_value;
  return true;
}

void Parameter::remember_value_class(int p, const ValueClassKey& key, int value_class) {
  ParamDef* d = entry(p);
  if (!d) return;
  d->class_tree = key.tree;
  d->class_compartment = key.compartment;
  d->class_stage = key.stage;
  d->class_context = key.context;
  d->class_epoch = class_epoch_;
  d->class_value = value_class;
}

void Parameter::release() {
  forget_value_classes();
  entries.clear();
  tables.destruct();
  used.release();
  surface_params.release();
  order.release();
  modifier.reset();
  count = capacity = 0;
}
