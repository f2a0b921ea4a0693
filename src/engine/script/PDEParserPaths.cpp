// Boundary paths of the BOUNDARIES section: the domain the parse fills, joints at constant
// points, the recording of each new edge with the BCs and spacing current for it, labels,
// LIST paths, fillets and bevels, spline chains and the end of a path.
#include <cmath>

#include "base/TraceGuard.h"
#include "domain/BCTable.h"
#include "domain/DomainRecords.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"
#include "symbolic/Formulas.h"
#include "symbolic/Metric.h"
#include "vector/NVector.h"

namespace {

constexpr const char negative_radius_text[] = "Negative Radius is Illegal in Cylindrical Geometry.";
constexpr const char duplicate_label_text[] = "Duplicate Label";
constexpr const char no_label_text[] = "Label does not exist";
constexpr const char array_required_text[] = "Array Required";
constexpr const char matrix_required_text[] = "Matrix Required";
constexpr const char array_lengths_text[] = "ARRAY lengths don't match";
constexpr const char two_rows_text[] = "Position Matrix must have two rows";
constexpr const char illegal_in_spline_text[] = "Illegal in Spline";
constexpr const char two_edges_text[] =
    "Fillet or Bevel can be applied\nonly to joints with two attached edges";
constexpr const char fillet_inconsistency_text[] = "Joint List inconsistency at Fillet";

// Metric kinds whose radius is the second coordinate, and the first.
constexpr int radius_y_kind = 5;
constexpr int radius_x_kind = 6;

}  // namespace

// Creates the domain records when needed and links them with the problem; once linked, later calls
// return that domain. The choice between the layered and the plain record is made at linking, from
// problem->dimension, so the dimension must be set before the first call.
Domain& PDEParserData::domain() {
  if (problem->domain) return *problem->domain;
  if (!owned_domain_) owned_domain_ = std::make_unique<DomainRecords>();
  DomainRecords& r = *owned_domain_;
  // A 3D problem's domain is the layered one; 1D and 2D keep the plain record.
  Domain& d = problem->dimension == 3 ? r.use_layered() : r.domain;
  d.problem = problem;
  d.dimension = problem->dimension;
  r.edges.problem = problem;
  d.selectors.NGRID_where = ngrid_where;
  problem->domain = &d;
  if (problem->dimension == 3) problem->layered_domain = &r.spec;
  return d;
}

DomainSpec& PDEParserData::spec() {
  if (!owned_domain_) {
    owned_domain_ = std::make_unique<DomainRecords>();
    domain();
  }
  return owned_domain_->spec;
}

BCTable& PDEParserData::bc_table() { return formulas().bcs; }

void PDEParserData::release_boundary_state() {
  for (auto& list : bc_group_trees)
    for (Tree*& t : list) Free_Tree(&t);
  for (auto& list : material_trees)
    for (Tree*& t : list) Free_Tree(&t);
  bc_group_trees.clear();
  material_trees.clear();
  bc_group_names.clear();
  bc_group_kinds.clear();
  bc_group_vars.clear();
  material_names.clear();
  material_parameters.clear();
  in_bc_group = 0;
  material_mode = 0;
  material_default = 0;
  material = bc_group = 0;
  // The problem only borrows these pointers, so links into owned_domain_ are cleared before the
  // reset destroys the records. A link to a domain held elsewhere is kept.
  if (owned_domain_ && problem && (problem->domain == &owned_domain_->domain ||
                                   problem->domain == &owned_domain_->spec))
    problem->domain = nullptr;
  if (owned_domain_ && problem && problem->layered_domain == &owned_domain_->spec)
    problem->layered_domain = nullptr;
  owned_domain_.reset();
}

void PDEParserData::check_joint(const double* point, const TextLoc& where) {
  const int kind = metric().kind;
  if ((kind == radius_y_kind && point[1] < 0) || (kind == radius_x_kind && point[0] < 0))
    Parse_Error(where, negative_radius_text);
}

// Checks the point before the joint table is touched, then finds or adds the joint. The location
// is overwritten even for a joint that existed, so it names the latest use.
int PDEParserData::path_joint(const double* point, const TextLoc& where) {
  check_joint(point, where);
  Domain& d = domain();
  const int j = d.joints->find_or_add(DPoint3{point[0], point[1], point[2]}, d.tolerances,
                                      rotation_axis);
  (*d.joints)[j].where = where;
  return j;
}

// Enters an edge in the loops and gives it the conditions and spacing now in force. A negative e
// means the edge is run backwards: loops keep the signed number, while the edge and layer tables
// are indexed by its absolute value. Zero is ignored.
void PDEParserData::log_seg(int e, const TextLoc& where) {
  TRACE_ROUTINE("PDEParserData::log_seg");
  if (e == 0) return;
  Domain& d = domain();
  const int E = std::abs(e);
  Edge& edge = (*d.edges)[E];
  auto add_to_loop = [&](int l) {
    if (l == 0) return;
    d.loops->add_edge(l, e);
    if (edge.bloops.find(l) == 0) edge.bloops.push(l);
  };
  add_to_loop(loop);
  for (size_t k = 0; k < label_loops.size(); ++k)
    if (label_active[k]) add_to_loop(label_loops[k]);
  if (feature_region) edge.flags |= edge_feature;
  edge.where = where;
  if (periodic_map > 0) {
    edge.add_image(periodic_map);
    (*d.joints)[edge.start].add_image(periodic_map);
    (*d.joints)[edge.end].add_image(periodic_map);
  }
  // A set merged into the one the edge already has (an edge shared with an earlier region).
  auto merged = [&](int old, const std::vector<int32_t>& row) { return merged_bcset(old, row, where); };
  // With at most one surface the edge itself carries the condition set and spacing; otherwise both
  // go to the per-layer and per-surface tables of the spec.
  if (surface_count <= 1) {
    edge.sheet = 1;
    edge.bcset = merged(edge.bcset, curbcid[0]);
    if (path_spacing > 0 && edge.spaces.find(path_spacing) == 0) edge.spaces.push(path_spacing);
    return;
  }
  DomainSpec& s = spec();
  s.size_edges(d.edges->count);
  for (int i = 1; i <= surface_count; ++i) {
    // A nonzero layer value replaces the path's spacing, and a negative one switches it off: -1
    // over a path spacing of 4 gives ls = -1, and nothing is added. These tables count from 1, but
    // curbcid and cursheetbcid count from 0.
    const int ls = layerspace[i] != 0 ? layerspace[i] : path_spacing;
    const int ss = sheetspace[i] != 0 ? sheetspace[i] : path_spacing;
    if (ls > 0) DomainSpec::add_once(s.layeredgespaces[i][E], ls);
    if (ss > 0) DomainSpec::add_once(s.sheetedgespaces[i][E], ss);
    s.layeredgebc[i][E] = merged(s.layeredgebc[i][E], curbcid[i - 1]);
    s.sheetedgebc[i][E] = merged(s.sheetedgebc[i][E], cursheetbcid[i - 1]);
  }
  for (int L : merge_layers) {
    if (L < 1 || L > surface_count) continue;
    s.bmerge[L][E] = 1;
    s.has_merges = 1;
  }
}

// An ended label stays in the list, so its name, compared without case, is still refused here.
// label_loops, loop_labels and label_active grow together because one index is used for all three.
void PDEParserData::start_loopalias(const BString& name, const TextLoc& where) {
  for (const BString& l : loop_labels)
    if (l.compare_nocase(name) == 0) Parse_Error(where, duplicate_label_text);
  Domain& d = domain();
  const int l = d.loops->new_loop();
  (*d.loops)[l].name = name;
  label_loops.push_back(l);
  loop_labels.push_back(name);
  label_active.push_back(1);
}

void PDEParserData::end_loopalias(const BString& name, const TextLoc& where) {
  for (size_t k = 0; k < loop_labels.size(); ++k)
    if (loop_labels[k].compare_nocase(name) == 0) {
      end_loopalias(static_cast<int>(k) + 1);
      return;
    }
  Parse_Error(where, no_label_text);
}

void PDEParserData::end_loopalias(int label) {
  if (label >= 1 && label <= static_cast<int>(label_active.size())) label_active[label - 1] = 0;
}

namespace {

// The constant elements of a locked array or matrix row.
double element_value(PDEParserData& d, Tree* element, const TextLoc& where) {
  return d.constize(Tree::copy_tree(element), where, false);
}

}  // namespace

// Pairs the elements of two equal-length arrays as x and y. Both arrays are locked before their
// lengths are read, and all points are evaluated before list_path makes a joint.
void PDEParserData::bdryarray(ParseValue& xs, ParseValue& ys, bool spline) {
  TRACE_ROUTINE("PDEParserData::bdryarray");
  for (const ParseValue* item : {&xs, &ys})
    if (!item->record || item->record->kind != ArrayNameId)
      Parse_Error(item->location, array_required_text);
  Formulas& f = formulas();
  ParamDef& px = *f.params.entry(xs.record->index);
  ParamDef& py = *f.params.entry(ys.record->index);
  f.lock_array_param(px);
  f.lock_array_param(py);
  if (px.elements.length != py.elements.length) Parse_Error(ys.location, array_lengths_text);
  std::vector<DPoint3> points;
  for (int k = 1; k <= px.elements.length; ++k)
    points.push_back({element_value(*this, px.elements[k], xs.location),
                      element_value(*this, py.elements[k], ys.location), 0});
  Domain& d = domain();
  // The tolerances are fitted to the points first because list_path matches joints and makes line
  // edges with them.
  for (const DPoint3& p : points) {
    d.tolerances.bounds.include3(p.x, p.y, p.z);
    d.tolerances.fit_to_size();
  }
  list_path(points, ys.location, spline);
}

void PDEParserData::bdrymatrix(ParseValue& matrix, bool spline) {
  TRACE_ROUTINE("PDEParserData::bdrymatrix");
  if (!matrix.record || matrix.record->kind != MatrixNameId)
    Parse_Error(matrix.location, matrix_required_text);
  Formulas& f = formulas();
  ParamDef& pm = *f.params.entry(matrix.record->index);
  f.lock_matrix_param(pm);
  // Row 1 holds x and row 2 holds y, so a 2 by 5 matrix gives five points.
  if (pm.matrix.length != 2) Parse_Error(matrix.location, two_rows_text);
  const treeVECTOR& xr = pm.matrix[1];
  const treeVECTOR& yr = pm.matrix[2];
  if (xr.length != yr.length) Parse_Error(matrix.location, two_rows_text);
  std::vector<DPoint3> points;
  for (int k = 1; k <= xr.length; ++k)
    points.push_back({element_value(*this, xr[k], matrix.location),
                      element_value(*this, yr[k], matrix.location), 0});
  Domain& d = domain();
  for (const DPoint3& p : points) d.tolerances.bounds.include3(p.x, p.y, p.z);
  list_path(points, matrix.location, spline);
}

// Starts at the current joint and leaves joint at the last point reached, so the path can go on
// from there.
void PDEParserData::list_path(const std::vector<DPoint3>& points, const TextLoc& where,
                              bool spline) {
  Domain& d = domain();
  if (spline) {
    spline_joints.resize(0, 0);
    spline_edges.resize(0, 0);
    // The chain holds one joint more than edges: edge k runs from chain joint k to chain joint k +
    // 1, so the current joint goes in first.
    spline_joints.push(joint);
    d.curved = 1;
  }
  for (const DPoint3& p : points) {
    const double c[3] = {p.x, p.y, p.z};
    check_joint(c, where);
    const int j = d.joints->find_or_add(p, d.tolerances, rotation_axis);
    // A point that falls on the current joint makes no edge. From (0,0), the list (0,0), (1,0),
    // (1,0), (1,1) gives two edges.
    if (j == joint) continue;
    (*d.joints)[j].where = where;
    int e;
    if (spline) {
      spline_joints.push(j);
      e = d.edges->new_edge(joint, j, path_name);
      spline_edges.push(e);
    } else {
      e = d.edges->make_line_edge(joint, j, d.tolerances, path_name);
    }
    log_seg(e, where);
    joint = j;
  }
  // A spline chain goes on with the TO steps that follow and ends with the segment.
}

// Gives the whole chain to make_spline_edges at once. The chain is emptied in either case, so a
// second call does nothing and the next spline begins afresh.
void PDEParserData::end_spline() {
  if (spline_mode && spline_edges.length > 0)
    domain().make_spline_edges(spline_joints, spline_edges);
  spline_mode = 0;
  spline_joints.resize(0, 0);
  spline_edges.resize(0, 0);
}

// Splits the corner at the current joint in two and joins the halves with a new edge that carries
// the size. The incoming edge keeps J, and the path goes on from the copy.
void PDEParserData::bevlet(int flag, const TextLoc& where, double size) {
  TRACE_ROUTINE("PDEParserData::bevlet");
  if (spline_mode) Parse_Error(where, illegal_in_spline_text);
  Domain& d = domain();
  JointList& joints = *d.joints;
  EdgeList& edges = *d.edges;
  const int J = joint;
  const int copy = joints.copy_joint(J);
  // At the loop's start the outgoing edge already exists and has to be moved to the copy. In a
  // square closing at joint 1, edge 4 ends at 1, the connector runs from 1 to the copy, and edge 1
  // now begins at the copy. With a third edge at the joint the corner would not be a plain pair,
  // so it is refused.
  if (J == loop_start_joint) {
    int attached = 0;
    for (int e = 1; e <= edges.count; ++e)
      if (edges[e].start == J || edges[e].end == J) ++attached;
    if (edges.count == 0 || attached != 2) {
      if (FILE* log = echo_file()) joints[J].print_joint(log, d);
      Parse_Error(where, two_edges_text);
    }
    const Loop& l = (*d.loops)[loop];
    const int first = l.edges.length > 0 ? l.edges[1] : 0;
    Edge* e = first != 0 ? &edges[std::abs(first)] : nullptr;
    const bool starts = e && (first > 0 ? e->start == J : e->end == J);
    if (!starts) Parse_Error(where, fillet_inconsistency_text);
    // For an edge run backwards, its end is where the loop leaves J. A line edge is set again
    // because one of its joints has changed.
    if (first > 0) e->start = copy; else e->end = copy;
    if (e->type == line_edge) e->set_line();
  }
  const int connector = edges.new_edge(J, copy, path_name);
  Edge& c = edges[connector];
  c.flags |= static_cast<uint32_t>(flag);
  c.arc.radii.x = size;  // the radius or bevel size, read by filletize
  log_seg(connector, where);
  if (flag == edge_fillet) d.curved = 1;
  joint = copy;
  // The corner's conditions: its own merged with the path's.
  joints[J].bcset = merged_bcset(joints[J].bcset, curbcid[0], where);
}

// A pending spline is finished first. The loop is listed in its region once, the labels stop
// collecting edges, and loop = 0 makes later log_seg calls skip the loop entry.
void PDEParserData::end_path() {
  if (spline_mode) end_spline();
  if (loop != 0 && region != 0) {
    Region& r = (*domain().regions)[region];
    if (r.loops.find(loop) == 0) r.loops.push(loop);
  }
  if (joint != 0) apply_pointbcs(joint);
  for (auto& a : label_active) a = 0;
  loop = 0;
}
