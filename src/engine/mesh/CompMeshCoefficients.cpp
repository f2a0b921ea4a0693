// The numbering of the solution coefficients: global numbers growing in steps, the per-entity
// slot lists, flag words, the element loader that hands a cell its coefficient numbers and
// orientation, the local selections of refinement and assembly, and their prints.
#include <algorithm>

#include "base/TraceGuard.h"
#include "eval/Basis.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"

using namespace mesh_tables;

namespace {

// One unpacked basis entry: the kind of entity, its local number in the cell, the slot among the
// coefficients of that entity, and the refinement level. The alternate mark lets
// coefficient_descriptor pick another position when the side or leg runs against its reference
// node.
struct Entry {
  int kind, index, slot, level;
  bool alternate;
};
// Kind takes bits 0 to 2, index 3 to 5, slot 6 and 7, level 8 and 9. The entry 346 = 2 + 3*8 +
// 1*64 + 1*256 is kind 2, index 3, slot 1, level 1.
Entry decode(int e) { return {e & 7, (e >> 3) & 7, (e >> 6) & 3, (e >> 8) & 3, (e & basis_alternate) != 0}; }

// Zero without a basis or an entry table, so the loops over entries simply do not run.
int entry_count(const BasisDescriptor* b) { return b && b->entries ? b->Ndof : 0; }

// Whether an entry lies on an entity of the mask.
bool in_mask(const Entry& e, int mask) {
  switch (e.kind) {
    case basis_node: return (mask & vertex_bit(e.index)) != 0;
    case basis_side: return (mask & side_bit(e.index)) != 0;
    case basis_leg: return (mask & leg_bit(e.index)) != 0;
    case basis_cell: return (mask & mask_interior) != 0;
    default: return false;
  }
}

// Entry [slot][entity] of a list; 0 for a slot or entity outside it.
int entry_of(const LVector2& list, int slot, int entity) {
  if (slot < 1 || slot > list.length) return 0;
  const LVector& v = list[slot];
  return entity >= 1 && entity <= v.length ? v[entity] : 0;
}

// The list of a kind filled with `count` vectors as long as the entity array.
void make_list(LVector2& list, const char* name, int count, int n, int capacity) {
  list.Release(true);
  list.name = name;
  // With no slots the list stays released, and its length tells other methods that the kind
  // carries no coefficients.
  if (count <= 0) return;
  list.Resize(count, count);
  for (int s = 1; s <= count; ++s) {
    list[s].name = name;
    list[s].resize(n, std::max(n, capacity));
    // Zero means no coefficient; build_coefficients leaves it in place for dead entities.
    for (int e = 1; e <= n; ++e) list[s][e] = 0;
  }
}

}  // namespace

const char* CompMesh::kind_word(int kind) {
  static constexpr const char* words[] = {"NULL", "Node", "Side", "Leg ", "Cell"};
  return kind >= 0 && kind <= 4 ? words[kind] : words[0];
}

namespace {

// The flag word of a new coefficient of the kind and slot: the slot may hold the word of a
// coefficient dropped by a compaction, so it starts clean.
uint16_t fresh_word(const BasisDescriptor* basis, int kind, int slot) {
  // Kind and slot sit at the same bits as in a basis entry, while the index bits stay clear. The
  // level comes from the first matching entry: kind 1, slot 1, level 1 gives 1 + 64 + 256 = 321.
  int word = kind | (slot << 6);
  for (int i = 0, m = entry_count(basis); i < m; ++i) {
    const Entry e = decode(basis->entries[i]);
    if (e.kind == kind && e.slot == slot) {
      word |= basis->entries[i] & 0x300;
      break;
    }
  }
  return static_cast<uint16_t>(word);
}

// Coefficient n does not fit: the capacity steps on until it does, and every vector moves to
// the new capacity with its entries up to n zero.
void grow_to(CompMesh& m, int n) {
  while (n > m.cofcapacity) {
    // Rounds the capacity up to a whole step and adds one more: with step 1000, 1000 becomes 2000
    // and 1500 becomes 3000. Past 32 steps the step doubles, so large meshes grow less often. The
    // step must be positive.
    m.cofcapacity = m.cofstep * ((m.cofcapacity + 2 * m.cofstep - 1) / m.cofstep);
    if (m.cofcapacity > 32 * m.cofstep) m.cofstep *= 2;
  }
  for (int k = 1; k <= m.ucoflist.length; ++k) {
    DVector* v = static_cast<DVector*>(m.ucoflist[k]);
    if (!v) continue;
    v->name = "ucof";
    const int old = v->length;
    v->resize(n, m.cofcapacity);
    // Only entries past the old length are cleared, which leaves the solution values already held
    // alone. The flag and index words are not cleared here; the callers write them.
    for (int i = old + 1; i <= n; ++i) (*v)[i] = 0;
  }
  m.ucofflags.name = "ucofflags";
  m.ucofindex.name = "ucofindex";
  m.ucofflags.resize(n, m.cofcapacity);
  m.ucofindex.resize(n, m.cofcapacity);
}

// Coefficients first..last (last within the capacity) join the vectors with zero entries. A
// vector short of room takes the capacity (as it would at the first of them that needs it).
void extend(CompMesh& m, int first, int last) {
  for (int k = 1; k <= m.ucoflist.length; ++k) {
    DVector* v = static_cast<DVector*>(m.ucoflist[k]);
    if (!v) continue;
    // Growth happens only when the vector lacks room; otherwise moving the length is enough. The
    // entries are cleared because the storage may still hold values from an earlier, longer state.
    if (v->limit() < last) v->resize(last, m.cofcapacity);
    v->length = last;
    for (int i = first; i <= last; ++i) (*v)[i] = 0;
  }
  if (m.ucofflags.limit() < last) m.ucofflags.resize(last, m.cofcapacity);
  if (m.ucofindex.limit() < last) m.ucofindex.resize(last, m.cofcapacity);
  m.ucofflags.length = m.ucofindex.length = last;
}

}  // namespace

// Hands out the next global number. While holding, the number is valid at once for the entity
// lists, but the vectors and words do not reach it until write_pending_coefficients runs.
int CompMesh::new_coeff(int kind, int slot, int entity) {
  const int n = ++meshdof;
  if (holding) {
    held.push_back(HeldCoefficient{static_cast<uint8_t>(kind), static_cast<uint8_t>(slot), entity});
    return n;
  }
  if (n > cofcapacity)
    grow_to(*this, n);
  else
    extend(*this, n, n);
  ucofflags[n] = fresh_word(basis, kind, slot);
  ucofindex[n] = entity;
  return n;
}

void CompMesh::hold_coefficients() {
  // Holds do not nest: a second call keeps the first held_from and its records, and a single write
  // ends the hold.
  if (holding) return;
  holding = true;
  held_from = meshdof;
  held.clear();
}

// The steps of new_coeff for held_from + 1 .. meshdof, with each run of coefficients that fit
// the capacity taken at once: the vectors, limits and entries come out the same.
void CompMesh::write_pending_coefficients() {
  if (!holding) return;
  holding = false;
  const int from = held_from + 1, n = meshdof;
  // With capacity 100, step 100 and numbers 99 to 250 pending, the loop extends 99..100, grows at
  // 101 to 200, extends 102..200, grows at 201 to 300 and extends 202..250.
  for (int c = from; c <= n;) {
    if (c > cofcapacity) {
      grow_to(*this, c);
      ++c;
    } else {
      const int last = std::min(n, cofcapacity);
      extend(*this, c, last);
      c = last + 1;
    }
  }
  // The words of the kinds and slots met so far.
  uint16_t words[8][4] = {};
  bool known[8][4] = {};
  for (int c = from; c <= n; ++c) {
    // Relies on exactly one record per number in order, so meshdof must change only through
    // new_coeff while a hold is on.
    const HeldCoefficient& h = held[static_cast<size_t>(c - from)];
    uint16_t word = 0;
    // Words are remembered per kind and slot to save a scan of the basis entries for every
    // coefficient; values outside the table are worked out directly.
    if (h.kind < 8 && h.slot < 4) {
      if (!known[h.kind][h.slot]) {
        words[h.kind][h.slot] = fresh_word(basis, h.kind, h.slot);
        known[h.kind][h.slot] = true;
      }
      word = words[h.kind][h.slot];
    } else {
      word = fresh_word(basis, h.kind, h.slot);
    }
    ucofflags[c] = word;
    ucofindex[c] = h.entity;
  }
  held.clear();
}

// Marks the number dead without renumbering: meshdof stays, and check_coefficients counts the zero
// word as dead. The entity lists are not touched, so an entry that still names the number is for
// the caller to clear.
void CompMesh::kill_coeff(int c) {
  if (c < 1 || c > meshdof) return;
  // A pending number must be written first, or the later write would give the killed coefficient a
  // live word again. This also ends the hold.
  if (holding && c > held_from) write_pending_coefficients();
  if (c <= ucofindex.length) ucofindex[c] = 0;
  if (c <= ucofflags.length) ucofflags[c] = 0;
}

void CompMesh::build_coefficients() {
  TRACE_ROUTINE("CompMesh::build_coefficients");
  if (built) return;
  const BasisDescriptor& b = basis ? *basis : basis_descriptor(0);
  // Numbers run through nodes, cells, sides and then legs, with the slots of one entity in
  // sequence. With one node slot and node 2 of 4 dead, nodes 1, 3 and 4 get 1, 2 and 3; with two
  // cell slots, the first live cell gets 4 and 5.
  meshdof = 0;
  make_list(nodecoflist, "nodecoflist", b.Nodec, nnodes, nodelimit);
  for (int n = 1; n <= nnodes; ++n)
    if (node_live(n))
      for (int s = 1; s <= b.Nodec; ++s) nodecoflist[s][n] = new_coeff(basis_node, s, n);
  make_list(cellcoflist, "cellcoflist", b.Cellc, ncells, celllimit);
  for (int c = 1; c <= ncells; ++c)
    if (cell_live(c))
      for (int s = 1; s <= b.Cellc; ++s) cellcoflist[s][c] = new_coeff(basis_cell, s, c);
  make_list(sidecoflist, "sidecoflist", b.Sidec, nsides, sidelimit);
  for (int d = 1; d <= nsides; ++d)
    if (side_live(d))
      for (int s = 1; s <= b.Sidec; ++s) sidecoflist[s][d] = new_coeff(basis_side, s, d);
  if (nlegs > 0) {
    make_list(legcoflist, "legcoflist", b.Legc, nlegs, leglimit);
    for (int l = 1; l <= nlegs; ++l)
      if (leg_live(l))
        for (int s = 1; s <= b.Legc; ++s) legcoflist[s][l] = new_coeff(basis_leg, s, l);
  }
  // Rounds up to a whole step with no spare one: with step 100, 250 gives 300 and 300 stays 300.
  cofcapacity = cofstep * ((meshdof + cofstep - 1) / cofstep);
  for (int k = 1; k <= ucoflist.length; ++k) {
    DVector* v = static_cast<DVector*>(ucoflist[k]);
    if (!v) continue;
    v->name = "ucof";
    v->resize(meshdof, cofcapacity);
    // The numbers have been dealt out afresh, so all values start at zero.
    for (int i = 1; i <= meshdof; ++i) (*v)[i] = 0;
  }
  built = 1;
}

// Keep in step with load_shape below.
void CompMesh::load_element(CellElement& e, int cell) {
  if (e.sbasis != basis) e.attach_mesh(*this);
  CoreMesh::load_element(e, cell);
  // For a cell number out of range only the core load is done; orientation and coefficient numbers
  // keep what they had.
  if (cell < 1 || cell > ncells) return;
  for (int i = 1; i <= 6; ++i) e.orientation[i] = basis_C;
  if (validsiderefs && dim == 2 && validsides) {
    for (int i = 1; i <= 3; ++i) {
      const int side = sidix(cell, i);
      // The reference node gives a side one direction for all its cells. A cell whose local side
      // starts at another node takes the negated orientation.
      if (side >= 1 && side <= srefnode.length && nodix(cell, side2[i - 1][0]) != srefnode[side])
        e.orientation[i] = -basis_C;
    }
  } else if (validlegrefs && dim == 3 && validlegs) {
    for (int i = 1; i <= 6; ++i) {
      const int leg = legix(cell, i);
      if (leg >= 1 && leg <= lrefnode.length && nodix(cell, leg3[i - 1][0]) != lrefnode[leg])
        e.orientation[i] = -basis_C;
    }
  }
  if (nodecoflist.length > 0) {
    // Every entry needs its slot's list: a missing list or entity is a broken numbering.
    int p = 0;
    bool broken = false;
    auto fill = [&](const LVector2& list, int slot, int entity) {
      const int c = entry_of(list, slot, entity);
      if (c <= 0) broken = true;
      // Every entry is counted, even one with no room in ecofix, so the comparison with ncof below
      // also catches too many entries.
      ++p;
      if (p <= e.ecofix.length) e.ecofix[p] = c;
    };
    for (int i = 0, m = entry_count(basis); i < m; ++i) {
      const Entry en = decode(basis->entries[i]);
      switch (en.kind) {
        case basis_node: fill(nodecoflist, en.slot, en.index <= nvert ? nodix(cell, en.index) : 0); break;
        case basis_side: fill(sidecoflist, en.slot, validsides && en.index <= nvert ? sidix(cell, en.index) : 0); break;
        case basis_leg: fill(legcoflist, en.slot, validlegs && en.index <= 6 ? legix(cell, en.index) : 0); break;
        case basis_cell: fill(cellcoflist, en.slot, cell); break;
        default: break;
      }
    }
    if (p != e.ncof || broken) Exec_Error(coefficient_mismatch);
  }
  e.cslices_source = nullptr;
  e.tslice_source = nullptr;
}

// Records a cell's links, side directions and bulges so that load_shape can rebuild it after the
// mesh has changed. Three corners are stored, and the cell number must be valid because it is used
// untested.
void CompMesh::take_shape(CellShape& s, int cell, std::vector<DPoint3>& bulges) const {
  s.cell = cell;
  s.region = cellreg[cell];
  s.flags = cellflags[cell];
  s.reversed = 0;
  s.bulged = 0;
  s.bulge_at = -1;
  for (int k = 1; k <= 3; ++k) {
    s.nodes[k - 1] = nodix(cell, k);
    s.nabors[k - 1] = nabor(cell, k);
    s.sides[k - 1] = validsides ? sidix(cell, k) : 0;
  }
  if (validsiderefs && dim == 2 && validsides)
    for (int i = 1; i <= 3; ++i) {
      const int side = s.sides[i - 1];
      if (side >= 1 && side <= srefnode.length && s.nodes[side2[i - 1][0] - 1] != srefnode[side])
        s.reversed |= static_cast<uint8_t>(1 << (i - 1));
    }
  if ((s.flags & CellFlag::WARPED) && bulge.length > 0) {
    // The shape keeps an index, not a pointer, because the shared vector may move as it grows.
    // Three points are pushed even when a side has no bulge, so side i is found at bulge_at + i -
    // 1; the bits of bulged tell which are real.
    s.bulge_at = static_cast<int>(bulges.size());
    for (int i = 1; i <= 3; ++i) {
      const int side = s.sides[i - 1];
      const bool held = side >= 1 && side <= bulge.length;
      bulges.push_back(held ? bulge[side] : DPoint3{});
      if (held) s.bulged |= static_cast<uint8_t>(1 << (i - 1));
    }
  }
}

// Counterpart of load_element for a recorded shape: nodes, neighbours and sides come from the
// record, while positions, coefficient lists and legs are those of the mesh now.
void CompMesh::load_shape(CellElement& e, const CellShape& s, const std::vector<DPoint3>& bulges) {
  if (e.sbasis != basis) e.attach_mesh(*this);
  if (e.mesh != this || e.sbasis != basis || e.egbasis != gbasis) e.attach_mesh(*this);
  const int cell = s.cell;
  e.cell = cell;
  e.region = s.region;
  e.curved = (s.flags & CellFlag::WARPED) != 0;
  // The numbers go in before load_geometry, which works from the element. The record fills three
  // corners, so nvert must not exceed 3.
  for (int k = 1; k <= nvert; ++k) {
    e.enodix[k] = s.nodes[k - 1];
    e.enabor[k] = s.nabors[k - 1];
    e.esidix[k] = s.sides[k - 1];
  }
  for (int l = 1; l <= e.elegix.length; ++l) e.elegix[l] = 0;
  e.load_geometry();
  // The geometry read today's bulges; a warped cell takes those it had.
  if (e.curved && s.bulge_at >= 0 && bulge.length > 0) {
    // The bulges follow the corners in the slices: in two dimensions nv is 3, so the bulge of side
    // 2 goes to position 5.
    const int nv = e.ndim + 1;
    for (int i = 1; i <= e.nbulge && i <= 3 && nv + i <= e.xdof; ++i) {
      if (!(s.bulged & (1 << (i - 1)))) continue;
      const DPoint3& b = bulges[static_cast<size_t>(s.bulge_at + i - 1)];
      e.bulge[i] = b;
      e.xslice[nv + i] = b.x;
      e.yslice[nv + i] = b.y;
      e.zslice[nv + i] = b.z;
    }
  }
  e.straight_measure();
  for (int i = 1; i <= 6; ++i) e.orientation[i] = basis_C;
  for (int i = 1; i <= 3; ++i)
    if (s.reversed & (1 << (i - 1))) e.orientation[i] = -basis_C;
  if (nodecoflist.length > 0) {
    int p = 0;
    bool broken = false;
    // Recorded entities are looked up in the present lists. One that no longer has a coefficient
    // there reads as 0 and ends in Exec_Error.
    auto fill = [&](const LVector2& list, int slot, int entity) {
      const int c = entry_of(list, slot, entity);
      if (c <= 0) broken = true;
      ++p;
      if (p <= e.ecofix.length) e.ecofix[p] = c;
    };
    for (int i = 0, m = entry_count(basis); i < m; ++i) {
      const Entry en = decode(basis->entries[i]);
      switch (en.kind) {
        case basis_node: fill(nodecoflist, en.slot, en.index <= nvert ? s.nodes[en.index - 1] : 0); break;
        case basis_side: fill(sidecoflist, en.slot, validsides && en.index <= nvert ? s.sides[en.index - 1] : 0); break;
        case basis_leg: fill(legcoflist, en.slot, validlegs && en.index <= 6 ? legix(cell, en.index) : 0); break;
        case basis_cell: fill(cellcoflist, en.slot, cell); break;
        default: break;
      }
    }
    if (p != e.ncof || broken) Exec_Error(coefficient_mismatch);
  }
  e.cslices_source = nullptr;
  e.tslice_source = nullptr;
}

void CompMesh::add_shape(const CellShape& shape, const std::vector<DPoint3>& bulges, CellElementArray& array) {
  const int n = array.count + 1;
  array.resize(n, std::max(n, array.capacity));
  // The reference is taken after the resize, which may move the elements.
  CellElement& e = array[n];
  e.attach_mesh(*this);
  load_shape(e, shape, bulges);
  // Gathering comes last, once load_shape has set the coefficient numbers of this cell.
  e.gather_slices(ucoflist, ucofnum);
}

// Finds the node data of local coefficient a, counted from 1; an a outside the basis gives null
// with alternate at 0. Entries without the alternate mark use the normal position whatever the
// direction of their side or leg.
const double* CompMesh::coefficient_descriptor(int a, int cell, const BasisDescriptor* b, int* alternate) const {
  if (!b) b = basis;
  if (alternate) *alternate = 0;
  if (!b || a < 1 || a > entry_count(b)) return nullptr;
  const Entry en = decode(b->entries[a - 1]);
  bool reversed = false;
  if (nodecoflist.length > 0 && en.alternate && cell >= 1 && cell <= ncells) {
    if (en.kind == basis_side) {
      if (validsiderefs && validsides && en.index <= 3) {
        const int side = sidix(cell, en.index);
        reversed = side >= 1 && side <= srefnode.length && nodix(cell, side2[en.index - 1][0]) != srefnode[side];
      }
    } else if (en.kind == basis_leg) {
      if (validlegrefs && validlegs && en.index <= 6) {
        const int leg = legix(cell, en.index);
        reversed = leg >= 1 && leg <= lrefnode.length && nodix(cell, leg3[en.index - 1][0]) != lrefnode[leg];
      }
    } else {
      // Only sides and legs have a direction, so the mark on another kind is an error.
      Exec_Error(bad_alternate);
    }
  }
  if (reversed && alternate) *alternate = 1;
  const double* rows = reversed ? b->altpoints : b->points;
  // Each row holds five doubles and row 0 is skipped: a = 3 starts at offset 15. Without a table
  // the basis supplies the node itself.
  return rows ? rows + 5 * a : Basis::node(b->id, a, reversed);
}

// Collects local numbers from 1 in basis order, not global ones. The level is an upper limit, so 1
// takes levels 0 and 1.
int CompMesh::select_coefficients(LVector& list, int mask, int level) const {
  list.length = 0;
  for (int i = 0, m = entry_count(basis); i < m; ++i) {
    const Entry en = decode(basis->entries[i]);
    if (en.level <= level && in_mask(en, mask)) list.push(i + 1);
  }
  return list.length;
}

// The order is fixed: the slots of each corner node, then the side, then in three dimensions each
// leg of the face. Missing coefficients are pushed as 0 so that positions keep their meaning. The
// members snodes and slegs serve as work space and are overwritten by every call.
void CompMesh::side_coefficients(LVector& list, int cell, int side) {
  list.length = 0;
  side_nodes(snodes, cell, side);
  for (int i = 1; i <= snodes.length; ++i)
    for (int s = 1; s <= nodecoflist.length; ++s) list.push(entry_of(nodecoflist, s, snodes[i]));
  const int d = validsides ? sidix(cell, side) : 0;
  for (int s = 1; s <= sidecoflist.length; ++s) list.push(entry_of(sidecoflist, s, d));
  if (dim == 3) {
    face_legs(slegs, cell, side);
    for (int i = 1; i <= slegs.length; ++i)
      for (int s = 1; s <= legcoflist.length; ++s) list.push(entry_of(legcoflist, s, slegs[i]));
  }
}

// Lists both end nodes, then the leg itself, with 0 for missing entries. The return value is
// constant; the count is list.length.
int CompMesh::leg_coefficients(LVector& list, int cell, int leg) const {
  list.length = 0;
  int a = 0, b = 0;
  leg_nodes(a, b, cell, leg);
  for (int n : {a, b})
    for (int s = 1; s <= nodecoflist.length; ++s) list.push(entry_of(nodecoflist, s, n));
  const int l = validlegs ? legix(cell, leg) : 0;
  for (int s = 1; s <= legcoflist.length; ++s) list.push(entry_of(legcoflist, s, l));
  return 0;
}

void CompMesh::set_coefficient_values(int c, const DVector& values) {
  // Value k goes to vector k, and the shorter of the two lists sets the end. Vectors that are null
  // or do not reach c are passed over.
  for (int k = 1; k <= ucoflist.length && k <= values.length; ++k) {
    DVector* v = static_cast<DVector*>(ucoflist[k]);
    if (v && c >= 1 && c <= v->length) (*v)[c] = values[k];
  }
}

void CompMesh::print_coefficients(FILE* file) const {
  nodecoflist.print(file, "NODECOF", 7, 10);
  cellcoflist.print(file, "CELLCOF", 7, 10);
  sidecoflist.print(file, "SIDECOF", 7, 10);
  legcoflist.print(file, "LEGCOF", 7, 10);
  fprintf(file, "\n %d COEFFICIENTS\n", meshdof);
  for (int c = 1; c <= meshdof && c <= ucofflags.length && c <= ucofindex.length; ++c) {
    // Read as signed, a word that is not positive marks a dead coefficient, printed as NULL with a
    // star.
    const int word = static_cast<int16_t>(ucofflags[c]);
    fprintf(file, " %6d: %s%c %6d.%d  ", c, kind_word(word > 0 ? word & 7 : 0), word > 0 ? ' ' : '*', ucofindex[c],
            (ucofflags[c] >> 6) & 3);
    if (c % 5 == 0) fprintf(file, "\n");
  }
}

void CompMesh::selection_names(BStringVector& names, int mask, int level) const {
  names.resize(0);
  static constexpr char letters[] = {'X', 'N', 'S', 'L', 'C'};
  for (int i = 0, m = entry_count(basis); i < m; ++i) {
    const Entry en = decode(basis->entries[i]);
    // The mask test also rejects unknown kinds, which keeps the index into letters in range.
    if (en.level > level || !in_mask(en, mask)) continue;
    char text[24];
    // Entity letter, local index, then the slot: node 2 in slot 1 prints as N2a, and any other
    // slot prints b.
    snprintf(text, sizeof text, "%c%d%c", letters[en.kind], en.index, en.slot == 1 ? 'a' : 'b');
    names.push_text(text);
  }
}

void CompMesh::print_selection(FILE* file, int mask, int level) const {
  BStringVector names;
  selection_names(names, mask, level);
  for (int i = 1; i <= names.length(); ++i) fprintf(file, "%s ", names[i].c_str());
  fprintf(file, "\n");
}

void CompMesh::print_cell_selections(FILE* file, const LVector& cells, const LVector& masks, int level) const {
  for (int i = 1; i <= cells.length; ++i) {
    fprintf(file, "Cell %d ", cells[i]);
    // A cell without a mask of its own takes 0, which selects nothing and leaves the rest of its
    // line empty.
    print_selection(file, i <= masks.length ? masks[i] : 0, level);
    fflush(file);
  }
}
