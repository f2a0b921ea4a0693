// The boundary-condition tables of a meshed problem: sides, legs and joint nodes with their
// conditions, the value-fixed and contact coefficients and the mesh flags the assemblies read.
#include <cstdio>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/BCTabulation.h"
#include "solve/Residual.h"
#include "symbolic/Formulas.h"

// Builds the boundary-condition tables of a problem from its domain, its mesh and the conditions
// in its formulas. tabulate_bcs visits sides, then legs, then joint nodes, listing each entity
// with its conditions, setting mesh flags and tagging the coefficients that value or contact
// conditions touch. The tags are afterwards packed into compact coefficient sets. The periodic and
// rigid tabulations run last, the periodic one because it needs the finished pbcsides list. The
// results live in one BCTabulation per problem, created on first use by tables().
void SolveRelease::operator()(BCTabulation* tables) const { delete tables; }

BCTabulation& Residual::tables(PDEData& p) {
  if (!p.bc_tables) p.bc_tables.reset(new BCTabulation());
  return *p.bc_tables;
}

namespace {
// Bits 8 and 9 of the flag word hold the level, so a word of 0x204 gives 2. A coefficient past the
// end of the flags counts as level 0.
int level_of(const CompMesh& mesh, int c) { return c <= mesh.ucofflags.length ? (mesh.ucofflags[c] >> 8) & 3 : 0; }

// The variable's own order counts when it is positive, else the mesh's order, else 1.
int basis_order(const PDEData& p, int v) {
  const int order = v <= p.variables.count() ? p.variables[v].basis_order : 0;
  return order > 0 ? order : (p.mesh ? p.mesh->order : 1);
}

// Appends the entity to the list once (it is the last entry when already listed, since the
// entities are visited in order) and the reference to its map entry.
void list_once(LVector& list, LVector2& map, int entity, int reference) {
  if (list.length == 0 || list[list.length] != entity) {
    list.push(entity);
    if (map.length < list.length) map.grow();
    // The row may still hold references from an earlier tabulation, so it is emptied when an
    // entity takes it.
    map[list.length].length = 0;
  }
  // Side 7 with two conditions and then side 9 with one give the list 7, 9 and map rows of two
  // references and one.
  map[list.length].push(reference);
}

// Stops with a parse error when the condition number reaches the limit, before it is packed with a
// variable number or stored in 16 bits.
int checked_bc(int b) {
  if (b >= bc_reference::bc_number_limit) {
    char text[128];
    snprintf(text, sizeof text, Residual::too_many_bcs, b);
    Parse_Error(text);
  }
  return b;
}

bool is_value_type(int kind) { return kind == bc_value || kind == bc_velocity || kind == bc_normal || kind == bc_tangent; }

// The range test lets callers pass an id of 0, as for a side without a boundary, and get false.
bool has_bit(const BitVector& set, int i) { return i >= 1 && i <= set.length && set.test(i); }

// The work state of one tabulation: the coefficient tags and the contact images.
struct Tags {
  VariableSetList valcoftag, jumpcoftag;
  LVector cofimage, cofreimage;
};
}  // namespace

// Does nothing while bc_tabulated is set, so the flag must be cleared to have changed conditions
// take effect. Without a mesh or formulas it returns with the flag still unset, and a later call
// can do the work. The argument w says whether cofvbc, the condition number per variable and
// coefficient, is rebuilt too.
void Residual::tabulate_bcs(PDEData& p, bool w) {
  TRACE_ROUTINE("Residual::tabulate_bcs");
  if (p.bc_tabulated) return;
  CompMesh* mesh = p.mesh;
  if (!mesh || !p.formulas) return;
  CompMesh& M = *mesh;
  const Domain* domain = p.domain;
  const BCTable& table = p.formulas->bcs;
  BCTabulation& t = tables(p);
  const int nvars = p.variable_count;
  const int ncols = nvars + p.global_count;
  const int ndof = M.meshdof;
  const int dim = M.dim;
  const bool contact = p.has_contact != 0;

  // Steps 2-4: work tags, empty lists, the value-tag vectors.
  Tags tags;
  tags.valcoftag.create(ndof, ncols, 0);
  // Row i must stand for coefficient i, because the steps below set and test tags directly by
  // coefficient number.
  tags.valcoftag.reset_identity();
  if (contact) {
    tags.jumpcoftag.create(ndof, ncols, 0);
    tags.jumpcoftag.reset_identity();
    tags.cofimage.resize(ndof, ndof);
    tags.cofimage.fill(0);
    tags.cofreimage.resize(ndof, ndof);
    tags.cofreimage.fill(0);
  }
  for (LVector* list : {&t.pointbcnodes, &t.xbcsides, &t.vbcsides, &t.nbcsides, &t.pbcsides, &t.vbclegs, &t.nbclegs})
    list->length = 0;
  // pointbcmap is not among these; its rows are emptied one by one as joint nodes take them in
  // step 8.
  for (LVector2* map : {&t.xbcsidemap, &t.vbcsidemap, &t.nbcsidemap, &t.vbclegmap, &t.nbclegmap}) map->Resize(0, map->limit());
  if (w) {
    t.cofvbc.resize_all(nvars, ndof);
    t.cofvbc.fill(0);
  }
  // Step 5: clear the condition flags of nodes and sides, and of legs (a re-tabulation after
  // changed conditions must not keep the old leg marks).
  const int node_bits = NodeFlag::VBC | NodeFlag::NBC | NodeFlag::JBC | NodeFlag::PBC;
  for (int n = 1; n <= M.nnodes; ++n) M.nodeflags[n] &= static_cast<uint8_t>(~node_bits);
  const int side_bits = SideFlag::VBC | SideFlag::NBC | SideFlag::JBC | SideFlag::PBC | SideFlag::XBC;
  for (int s = 1; s <= M.nsides && s <= M.sideflags.length; ++s) M.sideflags[s] &= static_cast<uint8_t>(~side_bits);
  const int leg_bits = LegFlag::VBC | LegFlag::NBC | LegFlag::DBC | LegFlag::JBC;
  for (int l = 1; l <= M.nlegs && l <= M.legflags.length; ++l) M.legflags[l] &= static_cast<uint8_t>(~leg_bits);

  LVector cofix, from, to;
  // Step 6: sides with a boundary id.
  if (M.validsides)
    for (int s = 1; s <= M.nsides; ++s) {
      if (!(M.sideflags[s] & SideFlag::LIVE)) continue;
      const int d = M.sbdid[s];
      if (d <= 0) continue;
      const int c1 = M.sidecells(s, 1), c2 = M.sidecells(s, 2);
      if (c1 < 1) continue;
      M.cellflags[c1] |= CellFlag::BOUNDING;
      if (c2 > 0) M.cellflags[c2] |= CellFlag::BOUNDING;
      const int k = M.local_side(c1, s);
      if (k == 0) continue;
      // The coefficients depend on the side alone, so they are fetched once and serve all
      // variables below.
      M.side_coefficients(cofix, c1, k);
      int mate = 0;
      if (M.imaging && s <= M.sideimage.length && M.sideimage[s] > 0) {
        mate = M.sideimage[s];
        int number = 0;
        if (domain && dim == 2 && domain->edges && d <= domain->edges->count) number = (*domain->edges)[d].pimage_map;
        if (domain && dim == 3 && domain->faces && d <= domain->faces->count) number = (*domain->faces)[d].pimage_map;
        // Only an image with a map number is periodic. Without one, mate still stays set, and the
        // contact branch below uses it.
        if (number > 0) {
          t.pbcsides.push(s);
          M.sideflags[s] |= SideFlag::PBC;
          M.sideflags[mate] |= SideFlag::PBC;
        }
      }
      const int r1 = M.cellreg[c1], r2 = c2 > 0 ? M.cellreg[c2] : 0;
      for (int v = 1; v <= nvars; ++v) {
        // The variable has to be active in at least one of the two cells; an outer side has only
        // the first.
        if (p.activity(v, r1) != 1 && !(c2 > 0 && p.activity(v, r2) == 1)) continue;
        const int b = domain ? domain->find_surf_bc(d, v, table) : 0;
        if (b < 1) continue;
        const int K = table.entry(checked_bc(b)).kind;
        M.cellflags[c1] |= CellFlag::BC;
        if (c2 > 0) M.cellflags[c2] |= CellFlag::BC;
        const int ref = bc_reference::pack(v, b);
        if (is_value_type(K)) {
          list_once(t.vbcsides, t.vbcsidemap, s, ref);
          const int order = basis_order(p, v);
          if (K == bc_value) M.sideflags[s] |= SideFlag::VBC;
          for (int i = 1; i <= cofix.length; ++i) {
            const int c = cofix[i];
            // Coefficients above the variable's order are not fixed: a variable of order 2 on a
            // mesh of order 3 skips those of level 3.
            if (c < 1 || c > ndof || level_of(M, c) > order) continue;
            // The last writer wins where entities share a coefficient. As legs follow sides and
            // joint nodes follow legs, a joint's value condition replaces that of a side through
            // the same node.
            if (K == bc_value && w) t.cofvbc[v][c] = static_cast<uint16_t>(b);
            tags.valcoftag.set(c, v);
          }
        } else if (K == bc_explicit) {
          list_once(t.xbcsides, t.xbcsidemap, s, ref);
          M.sideflags[s] |= SideFlag::XBC;
        } else {
          list_once(t.nbcsides, t.nbcsidemap, s, ref);
          if (K == bc_natural) M.sideflags[s] |= SideFlag::NBC;
          if (K == bc_contact) {
            M.sideflags[s] |= SideFlag::JBC;
            M.cellflags[c1] |= 256;
            if (c2 > 0) M.cellflags[c2] |= 256;
            // Testing s < mate handles a contact pair once: sides 12 and 40 are matched at 12 and
            // skipped at 40.
            if (contact && mate > 0 && s < mate) {
              M.find_images(from, to, s, mate, nullptr);
              for (int i = 1; i <= from.length; ++i) {
                const int a = from[i], a2 = to[i];
                if (a < 1 || a > ndof || a2 < 1 || a2 > ndof) continue;
                // Only the coefficient on side s is tagged; its partner is reached through
                // cofimage.
                tags.jumpcoftag.set(a, v);
                tags.cofimage[a] = a2;
                tags.cofreimage[a2] = a;
              }
            }
          }
        }
      }
    }

  // Step 7: legs on domain edges (3D), unless the condition comes from an adjacent face.
  if (dim == 3 && M.validlegs && domain && domain->edges)
    for (int L = 1; L <= M.nlegs; ++L) {
      if (!(M.legflags[L] & LegFlag::LIVE) || M.legkind[L] != EntityKind::Edge) continue;
      const int e = M.lbdid[L];
      if (e < 1 || e > domain->edges->count || M.legcells[L].length < 1) continue;
      const int c = M.legcells[L][1];
      // Finds the leg's local number, 1 to 6, in its first cell, which leg_coefficients needs.
      int j = 0;
      for (int l = 1; l <= 6 && j == 0; ++l)
        if (M.legix(c, l) == L) j = l;
      if (j == 0) continue;
      M.leg_coefficients(cofix, c, j);
      const Edge& edge = (*domain->edges)[e];
      for (int v = 1; v <= nvars; ++v) {
        const int b = domain->find_edge_bc(e, v, table);
        if (b < 1) continue;
        // An edge condition with the same number as one on an adjoining face was already applied
        // with that face's sides. Listing it again here would enter it twice.
        bool inherited = false;
        for (int f = 1; f <= edge.faces.length && !inherited; ++f)
          inherited = domain->find_face_bc(edge.faces[f], v, table) == b;
        if (inherited) continue;
        const int K = table.entry(checked_bc(b)).kind;
        const int ref = bc_reference::pack(v, b);
        if (is_value_type(K)) {
          list_once(t.vbclegs, t.vbclegmap, L, ref);
          M.legflags[L] |= K == bc_value ? LegFlag::VBC : LegFlag::DBC;
          for (int i = 1; i <= cofix.length; ++i) {
            const int a = cofix[i];
            if (a < 1 || a > ndof) continue;
            if (K == bc_value && w) t.cofvbc[v][a] = static_cast<uint16_t>(b);
            tags.valcoftag.set(a, v);
          }
        } else if (K == bc_natural || K == bc_contact) {
          list_once(t.nbclegs, t.nbclegmap, L, ref);
          M.legflags[L] |= K == bc_natural ? LegFlag::NBC : LegFlag::JBC;
        }
      }
    }

  // Step 8: joint nodes with point conditions (and the periodic joints of a 1D mesh).
  if (domain)
    for (int n = 1; n <= M.nnodes; ++n) {
      if (!(M.nodeflags[n] & NodeFlag::LIVE) || M.nodekind[n] != EntityKind::Joint) continue;
      const int j = M.nbdid[n];
      if (j < 1) continue;
      // A 1D mesh enters the node number in pbcsides, which tabulate_periodic_bcs reads
      // accordingly. This comes before the condition lookup, so a periodic joint needs no
      // condition of its own.
      if (dim == 1 && domain->joints && j <= domain->joints->count && (*domain->joints)[j].pimage > 0)
        t.pbcsides.push(n);
      const int first = M.nodecoflist.length >= 1 && n <= M.nodecoflist[1].length ? M.nodecoflist[1][n] : 0;
      for (int v = 1; v <= nvars; ++v) {
        const int b = domain->find_joint_bc(j, v, table);
        if (b < 1) continue;
        const int K = table.entry(checked_bc(b)).kind;
        if (K != bc_contact && K != bc_point_value && K != bc_point_load && K != bc_point_velocity) continue;
        if (t.pointbcnodes.length == 0 || t.pointbcnodes[t.pointbcnodes.length] != n) {
          t.pointbcnodes.push(n);
          if (t.pointbcmap.length < t.pointbcnodes.length) t.pointbcmap.grow();
          t.pointbcmap[t.pointbcnodes.length].length = 0;
        }
        LVector& pairs = t.pointbcmap[t.pointbcnodes.length];
        // Variable and condition are stored as two plain entries, not packed: conditions 4 on
        // variable 1 and 7 on variable 3 give the row 1, 4, 3, 7.
        pairs.push(v);
        pairs.push(b);
        if ((K == bc_point_value || K == bc_point_velocity) && first >= 1 && first <= ndof) {
          tags.valcoftag.set(first, v);
          if (w) t.cofvbc[v][first] = static_cast<uint16_t>(b);
        }
        if (K == bc_contact) M.nodeflags[n] |= NodeFlag::JBC;
      }
    }

  // Step 9: cells that contribute to a constraint.
  for (int k : p.constraints) {
    if (k < 1 || k > p.equations.count) continue;
    const Equation& e = *p.equations[k];
    for (int c = 1; c <= M.ncells; ++c) {
      if (!(M.cellflags[c] & CellFlag::LIVE)) continue;
      const int r = M.cellreg[c];
      // A cell in a volume region of the constraint is flagged outright. One in a surface region
      // is flagged only if one of its sides lies on a listed edge or face.
      if (has_bit(e.flag_vregions, r)) {
        M.cellflags[c] |= CellFlag::CONST;
      } else if (has_bit(e.flag_sregions, r)) {
        for (int s = 1; s <= dim + 1; ++s) {
          const int id = M.side_bdid(c, s);
          if (has_bit(e.flag_edges, id) || has_bit(e.flag_faces, id)) {
            M.cellflags[c] |= CellFlag::CONST;
            break;
          }
        }
      }
    }
  }

  // Steps 10-11: the coefficient sets.
  t.vbccofs.create(0, ncols, 100);
  // Only tagged coefficients get a row, so row numbers differ from coefficient numbers: if just 7
  // and 31 are tagged, they take rows 1 and 2.
  for (int i = 1; i <= ndof; ++i) {
    if (!tags.valcoftag.any(i)) continue;
    const int row = t.vbccofs.push(i);
    for (int v = 1; v <= nvars; ++v)
      if (tags.valcoftag.test(i, v)) t.vbccofs.set(row, v);
  }
  t.nonjumpcofs.create(0, ncols, 100);
  t.nonjumpimages.length = 0;
  if (contact)
    for (int i = 1; i <= ndof; ++i) {
      if (!tags.jumpcoftag.any(i)) continue;
      const int row = t.nonjumpcofs.push(i);
      // Pushed together with the row, so entry k of nonjumpimages is the image of the coefficient
      // in row k of nonjumpcofs.
      t.nonjumpimages.push(tags.cofimage[i]);
      for (int v = 1; v <= nvars; ++v)
        if (!tags.jumpcoftag.test(i, v)) t.nonjumpcofs.set(row, v);
    }

  // Step 12: the tail steps and the tabulated flag.
  if (t.pbcsides.length > 0) tabulate_periodic_bcs(p);
  if (p.MOVING) tabulate_rigid_coefs(p);
  // Set last, so that an error thrown on the way leaves the tables marked as not done.
  p.bc_tabulated = 1;
}

// Collects the coefficients above level 1 that are held rigid, with the moved variables they
// belong to. The set is created before the mesh test, so without a mesh it is empty rather than
// stale.
void Residual::tabulate_rigid_coefs(PDEData& p) {
  TRACE_ROUTINE("Residual::tabulate_rigid_coefs");
  BCTabulation& t = tables(p);
  const int nvars = p.variable_count;
  t.rigidcofs.create(0, nvars + p.global_count, 100);
  if (!p.mesh) return;
  const CompMesh& M = *p.mesh;
  for (int a = 1; a <= M.meshdof && a <= M.ucofflags.length; ++a) {
    const int word = M.ucofflags[a];
    // The low three bits give the kind and bits 8 and 9 the level: 0x204 is kind 4, level 2.
    const int kind = word & 7, level = (word >> 8) & 3;
    const int owner = a <= M.ucofindex.length ? M.ucofindex[a] : 0;
    bool rigid = level == 3;
    // Level 3 is rigid throughout and levels 0 and 1 never are. At level 2 it depends on dimension
    // and kind, and a side in 2D or a leg in 3D that is marked WARPED leaves its coefficient free.
    if (level == 2) {
      if (M.dim == 1) rigid = true;
      else if (M.dim == 2) rigid = kind == 4 || (kind == 2 && owner >= 1 && !(M.sideflags[owner] & SideFlag::WARPED));
      else rigid = kind == 2 || kind == 4 || (kind == 3 && owner >= 1 && !(M.legflags[owner] & LegFlag::WARPED));
    }
    if (!rigid) continue;
    int row = 0;
    for (int v = 1; v <= nvars; ++v) {
      if (v > p.variables.count() || p.variables[v].moved_coordinate == 0) continue;
      // The row is made at the first moved variable, so a coefficient without one leaves no empty
      // row.
      if (row == 0) row = t.rigidcofs.push(a);
      t.rigidcofs.set(row, v);
    }
  }
}
