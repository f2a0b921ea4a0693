// The computational mesh's own services: construction and release, the basis switch, the
// structure copy, the size report, the modification list of contact splitting, the node
// merges that keep a boundary node, and the element loaders of the element arrays.
#include "mesh/CompMesh.h"

#include <algorithm>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "eval/CellElement.h"
#include "job/Config.h"
#include "problem/PDEData.h"

// Builds the computational mesh on top of CoreMesh and gives it the services that need its own
// data: basis switch, copying, the modification list, node merges and element loading. Calls for
// pausing and interrupts pass to the problem record and do nothing without one. The modification
// list is four parallel vectors used as a stack, so their lengths must change together. The
// element loaders all go through add_element, which appends one cell to an array and binds it to
// this mesh.
CompMesh::CompMesh(PDEData* owner, int keep_scales, int with_images)
    : CoreMesh(owner), elements(std::make_unique<CellElementArray>()) {
  meshkind = 1;
  keepscale = static_cast<uint8_t>(keep_scales != 0);  // boundary layout and front spacing read `nodescale`
  imaging = static_cast<uint8_t>(with_images != 0);
  curvegrid = curveall = keepimages = 0;
  // A mesh without an owner keeps this off, as there is no record to ask for the flag.
  keephistory = owner && owner->getdbflag("COMPRESS_HISTORY") ? 1 : 0;
  elements->resize(4, 4);
  nodecoflist.name = "nodecoflist";
  cellcoflist.name = "cellcoflist";
  sidecoflist.name = "sidecoflist";
  legcoflist.name = "legcoflist";
  ucofflags.name = "ucofflags";
  ucofindex.name = "ucofindex";
  measure.name = "measure";
  splitnode.name = "splitnode";
  nodevel.name = "nodevel";
  sideimage.name = "sideimage";
  refarea.name = "refarea";
  revallinks.name = "revallinks";
  relinkedlegs.name = "relinkedlegs";
  revalcells.name = "revalcells";
  relinkedcells.name = "relinkedcells";
  revalnodes.name = "revalnodes";
  relinkednodes.name = "relinkednodes";
  cand_priority.name = "priority";
  cand_code.name = "reconnect code";
  cand_entity.name = "reconnect entity";
  cand_order.name = "reconnect order";
  klist.name = "klist";
  flist.name = "flist";
  Alist.name = "Alist";
}

// Members release themselves in reverse order of declaration; the solution vectors are
// only referenced and stay with the problem record.
CompMesh::~CompMesh() = default;

void CompMesh::pause_quit(const char* message, int code) {
  if (problem) problem->pause_quit(message, code);
}

void CompMesh::test_interrupt() {
  if (problem) problem->test_interrupt(thread);
}

void CompMesh::set_basis(int d, int o, int g) {
  TRACE_ROUTINE("CompMesh::set_basis");
  if (o == 0) o = config().default_order;
  // The default order must be settled before this line, which derives the geometric order from it:
  // orders 1 and 2 are taken over, order 3 and above give 2.
  if (g <= 0) g = o < 3 ? o : 2;
  set_dim_order(d, o, g);
  // Elements that exist already are attached again once the new basis is set; empty slots are
  // passed over.
  for (int i = 1; i <= elements->count; ++i)
    if (elements->elements[i]) (*elements)[i].attach_mesh(*this);
}

std::string CompMesh::copy_mesh(const CompMesh& o, int check_flags) {
  TRACE_ROUTINE("CompMesh::copy_mesh");
  // Read before the copy starts, so the check at the end uses the level this mesh had on entry.
  const int level = debug_compmesh;
  copy_structure(o);
  gbasis = o.gbasis;
  domain = o.domain;
  nodescale.copy(o.nodescale);
  nodevel.copy(o.nodevel);
  splitnode.copy(o.splitnode);
  measure.copy(o.measure);
  sideimage.copy(o.sideimage);
  jnodelist.copy(o.jnodelist);
  curved = o.curved;
  curveall = o.curveall;
  keepscale = o.keepscale;
  keepimages = o.keepimages;
  imaging = o.imaging;
  moving = o.moving;
  // Without check flags no check runs and the result is an empty string.
  if (check_flags) return check_mesh("MESH COPY", check_flags, level);
  return std::string();
}

void CompMesh::clear_edge_lists() {
  enodelist.length = 0;
  fnodelist.length = 0;
  esidelist.length = 0;
}

void CompMesh::print_sizes(const char* label) {
  log_line("SIZES(%s): NODES(%d,%d) NCELLS(%d,%d) POS(%d) NODEFLAGS(%d) NODEKIND(%d) KINDEX(%d) CELLFLAGS(%d) "
           "CELLREG(%d) \n",
           label ? label : "", nnodes, nodelimit, ncells, celllimit, pos.length, nodeflags.length, nodekind.length,
           nbdid.length, cellflags.length, cellreg.length);
  log_line("      NODIX(%d) NABOR(%d) SIDIX(%d) LEGIX(%d)\n", nodix.I, nabor.I, sidix.I, legix.I);
  log_line("      sideimage(%d) SCALE(%d) CELLMAT(%d) SPLITNODE(%d) MEASURE(%d) \n", sideimage.length,
           nodescale.length, cellmat.length, splitnode.length, measure.length);
}

// ---- Modification list.

void CompMesh::push_modlist(int cell, int side, int node1, int node2) {
  modcells.push(cell);
  modsides.push(side);
  modnode1.push(node1);
  modnode2.push(node2);
}

void CompMesh::pop_modlist(int& cell, int& side, int& node1, int& node2) {
  // Entries are 1-based, so the length is also the index of the newest entry, which comes off
  // first.
  const int n = modcells.length;
  if (n == 0) {
    cell = side = node1 = node2 = 0;
    return;
  }
  cell = modcells[n];
  side = modsides[n];
  node1 = modnode1[n];
  node2 = modnode2[n];
  modcells.length = modsides.length = modnode1.length = modnode2.length = n - 1;
}

int CompMesh::next_modlist(int& cell, int& side, int& node1, int& node2) {
  const int n = modcells.length;
  // The result is the count before the pop: three entries give 3, 2, 1 and then 0, so a loop can
  // run until 0. On 0 the four arguments keep their old values, whereas pop_modlist sets them to
  // 0.
  if (n > 0) pop_modlist(cell, side, node1, node2);
  return n;
}

void CompMesh::clear_modlist() { modcells.length = modsides.length = modnode1.length = modnode2.length = 0; }

void CompMesh::print_modlist() {
  log_line("\nMODLIST\n");
  for (int i = 1; i <= modcells.length; ++i)
    log_line("CELL %d SIDE %d NODES (%d,%d)\n", modcells[i], modsides[i], modnode1[i], modnode2[i]);
}

// ---- Node merges.

int CompMesh::merge_side_nodes(int keep, int drop, int cell1, int cell2, LVector& list) {
  TRACE_ROUTINE("CompMesh::merge_side_nodes");
  if (!node_live(keep) || !node_live(drop)) return 0;
  // A node with nonzero kind must survive. If only `drop` has one, the two change roles: keep 5 of
  // kind 0 and drop 8 of kind 2 leave node 8. If both have one, the result is 0 and nothing is
  // merged. Callers must go on with the returned number, not with the `keep` they passed.
  if (nodekind[drop] != 0) {
    if (nodekind[keep] != 0) return 0;
    std::swap(keep, drop);
  }
  collapse_side(keep, drop, cell1, cell2, list);
  return keep;
}

int CompMesh::merge_leg_nodes(int keep, int drop, LVector& list, LVector& list2) {
  TRACE_ROUTINE("CompMesh::merge_leg_nodes");
  if (!node_live(keep) || !node_live(drop)) return 0;
  // The same rule as in merge_side_nodes; here too the survivor may be the node passed as `drop`.
  if (nodekind[drop] != 0) {
    if (nodekind[keep] != 0) return 0;
    std::swap(keep, drop);
  }
  merge_nodes(keep, drop, list, list2);
  return keep;
}

// ---- Element arrays.

void CompMesh::add_element(int cell, CellElementArray& array) {
  const int n = array.count + 1;
  // Slot n counts as in use only after this call, so the element is taken afterwards. The larger
  // of the two sizes is passed so that an append never lowers the capacity.
  array.resize(n, std::max(n, array.capacity));
  CellElement& e = array[n];
  e.attach_mesh(*this);
  load_element(e, cell);
  e.gather_slices(ucoflist, ucofnum);
}

void CompMesh::add_elements(const LVector& cells, CellElementArray& array) {
  // Appends behind what the array already holds; a cell listed twice is loaded twice.
  for (int i = 1; i <= cells.length; ++i) add_element(cells[i], array);
}

void CompMesh::load_elements(const LVector& cells, CellElementArray& array) {
  // The count drops to 0 while room for every cell is requested at once, so the appends ask for no
  // further capacity. Ten cells with capacity 4 request 10 here, and each append then repeats 10.
  array.resize(0, std::max(cells.length, array.capacity));
  add_elements(cells, array);
}

void CompMesh::load_element1(int cell, CellElementArray& array) {
  array.resize(0, array.capacity);
  add_element(cell, array);
}

void CompMesh::load_element_pair(int a, int b, CellElementArray& array) {
  // Starting from count 0 puts cell a in element 1 and cell b in element 2, whatever was loaded
  // before.
  array.resize(0, array.capacity);
  add_element(a, array);
  add_element(b, array);
}

// The domain records hold no stop marks on their features yet: a walk never stops at a side.
int CompMesh::side_walk_stop(int) { return 0; }
