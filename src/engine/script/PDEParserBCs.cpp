// Boundary conditions of the BOUNDARIES section: BC entries of the problem's BC table kept,
// per variable, as the entry current in each context (path edges per layer row, surface
// faces, the current path's surface edges, waiting point BCs); mesh-spacing controls placed
// by the same context; periodic maps.
#include <algorithm>

#include "base/TraceGuard.h"
#include "domain/BCTable.h"
#include "domain/DomainRecords.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"
#include "symbolic/Classifier.h"
#include "symbolic/Formulas.h"
#include "symbolic/Metric.h"
#include "vector/NVector.h"

namespace {

constexpr const char variable_required_text[] = "The name of a VARIABLE is required";
constexpr const char scalar_required_text[] = "Scalar value required";
constexpr const char vector_required_text[] = "Vector value required";
constexpr const char complex_required_text[] = "Complex value required";
constexpr const char no_bc_type_text[] = "Cannot generate BC for this variable type";
constexpr const char inside_path_text[] =
    "Boundary conditions must be placed\ninside the boundary path\n(after START)";

// Calls enter(part, variable number) for each part of the variable the tree gives a value:
// the real and imaginary parts of a complex variable (over copies), the present components
// of a vector variable, the tree itself otherwise. The tree passes to the parts.
template <class Enter>
void for_each_part(PDEParserData& d, const IDRecord* v, Tree* tree, Enter enter) {
  const int n = v->index;
  if (v->kind == ComplexVariableId) {
    // The copy is made before the real part takes the original, so each part owns its own tree.
    Tree* im = Tree::new_unop(Tree::copy_tree(tree), treeop::imagpart);
    enter(Tree::new_unop(tree, treeop::realpart), n);
    enter(im, d.problem->variables[n].imaginary_part);
  } else if (v->kind == VectorVariableId) {
    const auto& components = d.vector_components(v);
    // The first present component takes the tree itself and later ones take copies; a component
    // number of zero or less means absent.
    bool first = true;
    for (int k = 0; k < 3; ++k) {
      if (components[k] <= 0) continue;
      Tree* part = first ? tree : Tree::copy_tree(tree);
      first = false;
      enter(Tree::new_unop(part, static_cast<int>(d.component_ops[k + 1])), components[k]);
    }
    // With no component present nobody took the tree, so it is freed here.
    if (first) Free_Tree(&tree);
  } else {
    enter(tree, n);
  }
}

}  // namespace

// Returns the number of the set that joins an old set with a row of current entries. The row
// counts variables from 0 and the set from 1, so a row {0, 7} gives entry 7 to variable 2. Old set
// 0 means there is nothing to merge with.
int PDEParserData::merged_bcset(int old, const std::vector<int32_t>& row, const TextLoc& where) {
  BCTable& table = bc_table();
  NVector now(static_cast<int>(row.size()));
  for (size_t k = 0; k < row.size(); ++k) now[static_cast<int>(k) + 1] = static_cast<uint16_t>(row[k]);
  if (old == 0) return table.find_set(now);
  NVector both;
  both.copy(table.set(old));
  // A nonzero result is the variable on which the two sets disagree, and it is reported at the
  // given place.
  if (int v = table.merge_sets(both, now)) domain().bc_conflict(v, where);
  return table.find_set(both);
}

int PDEParserData::forcevar(const ParseValue& name) {
  const IDRecord* r = name.record;
  // A name without a record is treated as Nullid and so ends in the same error as a name of the
  // wrong kind.
  switch (r ? r->kind : Nullid) {
    case VariableId:
    case VariableArrayId:
    case ComplexVariableId:
    case VectorVariableId:
      return r->index;
    default:
      Parse_Error(name.location, variable_required_text);
  }
}

// Takes over the tree on every path: it goes to the BC table, or is freed when the variable is
// missing, the value is refused or classification throws. The order is classify, check the kind,
// check the context, then split into parts and record each through setbc.
void PDEParserData::applybc(int kind, const IDRecord* v, Tree* tree, const TextLoc& where) {
  TRACE_ROUTINE("PDEParserData::applybc");
  if (!v || v->index == 0) {
    Free_Tree(&tree);
    return;
  }
  BCTable& table = bc_table();
  // The tree passes to a found-or-added entry, or is freed when an equal entry exists.
  auto enter = [&](Tree* t, int column) {
    const int entry = table.find_or_add_entry(t, kind, column, bc_context);
    if (entry == 0 || table.entry(entry).value != t) Free_Tree(&t);
    setbc(column, entry, where);
  };
  // The value -1 stands for no tree. It fails the complex and vector tests below, while a plain
  // variable accepts a condition without a value.
  int valclass = -1;
  if (tree) {
    try {
      valclass = Classifier::classify_value(*modifier, tree, 0);
    } catch (...) {
      Free_Tree(&tree);
      throw;
    }
  }
  const char* refusal = nullptr;
  switch (v->kind) {
    case ComplexVariableId:
      if (valclass != Tree::Complex) refusal = complex_required_text;
      break;
    case VectorVariableId:
      if (valclass != Tree::Vector) refusal = vector_required_text;
      break;
    case VariableId:
      if (tree && valclass != Tree::Scalar) refusal = scalar_required_text;
      break;
    default:
      refusal = no_bc_type_text;
  }
  // The context is checked before any part is made, so that no part is left unowned.
  if (!refusal && !boundary_imported && surface == 0 && loop == 0) refusal = inside_path_text;
  // The tree is freed before the error is raised, because control does not come back from
  // Parse_Error.
  if (refusal) {
    Free_Tree(&tree);
    Parse_Error(where, refusal);
  }
  for_each_part(*this, v, tree, enter);
}

// Records an entry as the current one for a variable in the innermost context: an import first,
// then a surface, then the path. Column and layer count from 1, so column 3 in layer 2 lands in
// curbcid[1][2]. Column 0 is ignored.
void PDEParserData::setbc(int column, int entry, const TextLoc& where) {
  const int c = column - 1;
  if (c < 0) return;
  if (boundary_imported) {
    if (static_cast<int>(import_bcid.size()) <= c) import_bcid.resize(static_cast<size_t>(c) + 1);
    import_bcid[c] = entry;
    return;
  }
  // Rows grow on demand, and the columns skipped over are filled with 0, which means no entry.
  auto cell = [&](std::vector<std::vector<int32_t>>& t, int row) -> int32_t& {
    if (static_cast<int>(t[row].size()) <= c) t[row].resize(static_cast<size_t>(c) + 1);
    return t[row][c];
  };
  // Inside a path the entry belongs to that path's edge on the surface; outside a path it belongs
  // to the face.
  if (surface != 0) {
    cell(loop != 0 ? cursheetbcid : curdurfbcid, surface - 1) = entry;
  } else if (loop == 0) {
    Parse_Error(where, inside_path_text);
  } else if (layer != 0) {
    cell(curbcid, layer - 1) = entry;
  } else {
    // Without a named layer the condition holds for the path edges of every layer row.
    for (int row = 0; row < static_cast<int>(curbcid.size()); ++row) cell(curbcid, row) = entry;
  }
}

// Empties the current path and sheet-edge entries for the first rows, at most as many as curbcid
// has. The spacings and merged layers are cleared whatever the row count.
void PDEParserData::clear_bc(int rows) {
  for (int r = 0; r < rows && r < static_cast<int>(curbcid.size()); ++r) {
    std::fill(curbcid[r].begin(), curbcid[r].end(), 0);
    std::fill(cursheetbcid[r].begin(), cursheetbcid[r].end(), 0);
    // The face entries are not zeroed but go back to the values kept in gsurfbcid.
    curdurfbcid[r] = gsurfbcid[r];
  }
  path_spacing = 0;
  std::fill(layerspace.begin(), layerspace.end(), 0);
  std::fill(sheetspace.begin(), sheetspace.end(), 0);
  merge_layers.clear();
}

// Leaves a point condition waiting in row 0 of curpvalid until apply_pointbcs gives it to a joint.
// Unlike applybc it makes a new table entry each time and does not look for an equal one. The tree
// is taken over, or freed when the name is not a variable.
void PDEParserData::pointbc(int kind, const IDRecord* v, Tree* tree, const TextLoc&) {
  TRACE_ROUTINE("PDEParserData::pointbc");
  BCTable& table = bc_table();
  std::vector<int32_t>& row = curpvalid[0];
  auto enter = [&](Tree* t, int column) {
    const int entry = table.add_entry();
    table.set_entry(entry, t, kind, column, 3);
    if (static_cast<int>(row.size()) < column) row.resize(static_cast<size_t>(column));
    row[column - 1] = entry;
  };
  const int kindof = v ? v->kind : Nullid;
  if (kindof == ComplexVariableId || kindof == VectorVariableId || kindof == VariableId ||
      kindof == VariableArrayId)
    for_each_part(*this, v, tree, enter);
  else
    Free_Tree(&tree);
  ++point_bc_count;
}

void PDEParserData::apply_pointbcs(int j) {
  // For joint 0 the waiting conditions are kept, so a later call with a real joint still finds
  // them.
  if (point_bc_count <= 0 || j == 0) return;
  Domain& d = domain();
  Joint& target = (*d.joints)[j];
  // Merged into the joint's set, so that what another path or a fillet put there stays.
  target.bcset = merged_bcset(target.bcset, curpvalid[0], target.where);
  // The row is emptied once used, so the same conditions do not reach the next joint as well.
  std::fill(curpvalid[0].begin(), curpvalid[0].end(), 0);
  point_bc_count = 0;
}

// Stores a spacing control in the problem, which takes over the tree, and then files its number
// under the current region, path, layer or surface.
void PDEParserData::mesh_spacing(Tree* tree, const TextLoc& where) {
  TRACE_ROUTINE("PDEParserData::mesh_spacing");
  PDEData& p = *problem;
  PDEData::MeshControl control;
  double value = 0;
  // Zero doubles as the mark for a value that is not constant, so a constant 0 also goes through
  // the evaluated form below.
  if (!if_constant(tree, value)) value = 0;
  control.value = value;
  control.tree = std::shared_ptr<Tree>(tree, [](Tree* t) { Free_Tree(&t); });
  // A spacing that is not constant is evaluated at the point by the problem's evaluator.
  if (value == 0) {
    std::shared_ptr<Tree> kept = control.tree;
    PDEData* owner = problem;
    // The function shares ownership of the tree, so the tree lives as long as the control or a
    // copy of the function. The problem is held by plain pointer and its evaluator is looked up at
    // each call; until there is one the spacing is 0.
    control.expression = [owner, kept](double x, double y, double z) {
      Evaluator* e = owner->evaluator;
      if (!e) return 0.0;
      e->place_point(DPoint3{x, y, z});
      return e->eval_root(kept.get());
    };
  }
  control.where = where;
  control.region = region;
  control.loop = loop;
  control.layer = layer;
  control.surface = surface;
  p.mesh_controls.push_back(std::move(control));
  // The number is taken after the push, so the first control is 1 and 0 stays free to mean no
  // spacing.
  const int n = static_cast<int>(p.mesh_controls.size());
  DomainSpec& s = spec();
  Domain& d = domain();
  // On a path the latest spacing replaces the earlier one, in the layer, surface or path slot. The
  // region and layer lists below collect numbers instead.
  if (region != 0 && loop != 0) {
    if (layer > 0) layerspace[layer] = n;
    else if (surface > 0) sheetspace[surface] = n;
    else path_spacing = n;
  } else if (region != 0) {
    if (layer > 0) {
      DomainSpec::add_once(s.layerregspaces[layer][region], n);
    } else if (surface == 0) {
      DomainSpec::add_once(s.regspaces[region], n);
      Region& r = (*d.regions)[region];
      if (r.spaces.find(n) == 0) r.spaces.push(n);
    } else {
      DomainSpec::add_once(s.sheetregspaces[surface][region], n);
    }
  } else {
    // Outside any region the spacing applies to a whole layer or surface, or becomes the domain's
    // own.
    if (layer > 0) DomainSpec::add_once(s.layerspaces[layer], n);
    else if (surface > 0) DomainSpec::add_once(s.sheetspaces[surface], n);
    else d.meshspacing = n;
  }
}

// Adds a periodic map, makes it the current one and returns its number. The map takes over the
// given trees. A missing y or z is replaced by the plain coordinate, so that direction maps to
// itself.
int PDEParserData::new_periodic(Tree* x, Tree* y, Tree* z, const TextLoc& where, double flag) {
  TRACE_ROUTINE("PDEParserData::new_periodic");
  // Entries and spacings gathered so far are dropped first, so they do not carry over to the
  // periodic path.
  clear_bc(surface_count);
  Domain& d = domain();
  Periodic& map = d.maps[periodic_list::one_more(d.maps)];
  // The coordinate leaves take the problem's names of their coordinates.
  auto coordinate = [&](int code) {
    Tree* leaf = Tree::make(static_cast<int>(treeop::coordop), static_cast<int32_t>(code));
    if (problem->coordinate_names.length() >= code) leaf->refname = &problem->coordinate_names[code];
    leaf->where.set(where);
    return leaf;
  };
  if (!y) y = coordinate(YCoord);
  if (!z) z = coordinate(ZCoord);
  // The transform has one child per space dimension; the others are not kept.
  const int dimension = std::clamp(problem->dimension, 1, 3);
  if (dimension < 3) Free_Tree(&z);
  if (dimension < 2) Free_Tree(&y);
  Tree* transform = Tree::make(x, y, z);
  transform->where.set(where);
  transform->nleaf = static_cast<uint8_t>(dimension);
  map.pmap = transform;
  const int n = problem->variables.count();
  map.perwate.resize(n, n);
  map.coefmap.resize(n, n);
  // The extra slot lets the list be indexed by variable numbers, which start at 1.
  map.mapped.assign(static_cast<size_t>(n) + 1, 0);
  // To begin with each variable maps to itself with the given factor: two variables give coefmap
  // 1, 2 and perwate flag, flag.
  for (int i = 1; i <= n; ++i) {
    map.perwate[i] = flag;
    map.coefmap[i] = static_cast<uint16_t>(i);
  }
  periodic_map = map.number;
  return map.number;
}
