// Classification of the coefficients and their rows in the master matrix.
#include <cstdio>

#include "base/GlobalData.h"
#include "base/ThreadRecord.h"
#include "base/TraceGuard.h"
#include "domain/BCTable.h"
#include "domain/Domain.h"
#include "domain/Region.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "problem/PDEData.h"
#include "solve/BCTabulation.h"
#include "solve/Loading.h"
#include "solve/MasterMatrix.h"
#include "solve/Residual.h"
#include "symbolic/Formulas.h"

// Sorts each pair of field variable and mesh coefficient into active, explicit or inactive, then
// gives the unknowns their rows in the master matrix. The classes come from the activity of each
// live cell's region; sides with explicit boundary values then override them. The result is kept
// in the problem record, where the row mapping reads the active sets. Unless the all-active flag
// is set, the classification therefore has to run first.
void SolveRelease::operator()(CoefficientClasses* classes) const { delete classes; }

CoefficientClasses& Loading::classes(PDEData& p) {
  if (!p.coefficient_classes) p.coefficient_classes.reset(new CoefficientClasses());
  return *p.coefficient_classes;
}

namespace {
constexpr const char* coefficient_kind_names[] = {"", "ISNODECOF", "ISSIDECOF", "ISLEGCOF", "ISCELLCOF"};

// Clears each row itself, so the result does not depend on what resize_all leaves in the bits.
void size_bits(BitVector2& set, int rows, int bits) {
  set.resize_all(rows, bits);
  for (int v = 1; v <= rows; ++v) set[v].clear();
}

// Marks (v, c) explicit with formula F, overriding active and inactive.
void mark_explicit(CoefficientClasses& k, int v, int c, const Tree* F) {
  k.explicit_coefficients[v].set(c);
  // Clearing the other two bits keeps the three sets disjoint for this pair.
  k.active_coefficients[v].clear(c);
  k.inactive_coefficients[v].clear(c);
  // A later call for the same pair replaces the formula, so a boundary value marked after the cell
  // loop wins over a region's formula.
  k.explicit_eq[static_cast<size_t>(v)][static_cast<size_t>(c)] = F;
}

// Null when the region or variable has no tree; the caller still marks the pair explicit, so an
// explicit pair can carry a null formula.
const Tree* region_formula(const PDEData& p, int region, int v) {
  if (!p.domain || !p.domain->regions || region < 1 || region > p.domain->regions->count) return nullptr;
  const Region& r = (*p.domain->regions)[region];
  return v <= r.explicit_trees.length ? r.explicit_trees[v] : nullptr;
}
}  // namespace

void Loading::map_active_coefficients(PDEData& p) {
  TRACE_ROUTINE("Loading::map_active_coefficients");
  if (p.all_active || p.active_mapped || !p.mesh) return;
  Residual::tabulate_bcs(p, false);
  CompMesh& M = *p.mesh;
  CoefficientClasses& k = classes(p);
  const int nvars = p.variable_count, ndof = M.meshdof;
  size_bits(k.active_coefficients, nvars, ndof);
  size_bits(k.inactive_coefficients, nvars, ndof);
  size_bits(k.explicit_coefficients, nvars, ndof);
  k.explicit_cell.resize(M.ncells, M.ncells);
  k.explicit_cell.clear();
  // Also drops the formulas of an earlier mapping, so no pair keeps a stale pointer.
  k.explicit_eq.assign(static_cast<size_t>(nvars) + 1, std::vector<const Tree*>(static_cast<size_t>(ndof) + 1, nullptr));
  CellElement& e = *M.element;
  for (int cell = 1; cell <= M.ncells; ++cell) {
    if (!(M.cellflags[cell] & CellFlag::LIVE)) continue;
    M.load_element(e, cell);
    const int region = M.cellreg[cell];
    for (int i = 1; i <= e.ncof; ++i) {
      const int c = e.ecofix[i];
      if (c < 1 || c > ndof) continue;
      for (int v = 1; v <= nvars; ++v) {
        const int kind = p.activity(v, region);
        if (kind == 1) {
          // A coefficient shared by cells of two regions is visited from both. With one region
          // active (1) and the other off (0), active first means the later 0 is skipped below; off
          // first means the inactive bit is set and then cleared here. Both orders end as active.
          if (!k.explicit_coefficients[v].test(c)) k.active_coefficients[v].set(c);
          k.inactive_coefficients[v].clear(c);
        } else if (kind == 2) {
          k.explicit_cell.set(cell);
          mark_explicit(k, v, c, region_formula(p, region, v));
        } else if (kind == 0) {
          if (!k.active_coefficients[v].test(c) && !k.explicit_coefficients[v].test(c)) k.inactive_coefficients[v].set(c);
        } else if (FILE* debug = find_thread_record(-1)->debug_file) {
          // The low three flag bits pick the label; 0 and 5 to 7 print an empty one.
          const int ckind = c <= M.ucofflags.length ? M.ucofflags[c] & 7 : 0;
          fprintf(debug, mislabeled_text, cell, v, c, coefficient_kind_names[ckind >= 1 && ckind <= 4 ? ckind : 0], kind);
        }
      }
    }
  }
  // Explicit boundary values: the side's own coefficients and those of its nodes.
  const BCTabulation& t = Residual::tables(p);
  LVector nodes;
  for (int i = 1; i <= t.xbcsides.length; ++i) {
    const int s = t.xbcsides[i];
    const int c1 = M.sidecells(s, 1), c2 = M.sidecells(s, 2);
    if (c1 > 0) k.explicit_cell.set(c1);
    if (c2 > 0) k.explicit_cell.set(c2);
    const int local = M.local_side(c1, s);
    // The list is reused from side to side, so the other branch empties it; otherwise the previous
    // side's nodes would be marked explicit here.
    if (local > 0) M.side_nodes(nodes, c1, local);
    else nodes.length = 0;
    const LVector& refs = t.xbcsidemap[i];
    for (int r = 1; r <= refs.length; ++r) {
      const int v = bc_reference::variable(refs[r]), b = bc_reference::number(refs[r]);
      if (v < 1 || v > nvars || !p.formulas) continue;
      const Tree* F = p.formulas->bcs.entry(b).value;
      for (int layer = 1; layer <= M.sidecoflist.length; ++layer) {
        const LVector& list = M.sidecoflist[layer];
        const int c = s <= list.length ? list[s] : 0;
        if (c >= 1 && c <= ndof) mark_explicit(k, v, c, F);
      }
      for (int n = 1; n <= nodes.length; ++n) {
        const LVector& list = M.nodecoflist[1];
        const int c = nodes[n] <= list.length ? list[nodes[n]] : 0;
        if (c >= 1 && c <= ndof) mark_explicit(k, v, c, F);
      }
    }
  }
  // Set only after both passes; later calls return at once while it stays set.
  p.active_mapped = 1;
  k.cofcount.resize(nvars, nvars);
  // Counted after the boundary pass, because mark_explicit may have taken active bits away.
  for (int v = 1; v <= nvars; ++v) k.cofcount[v] = k.active_coefficients[v].count();
}

void Loading::map_master(PDEData& p) {
  TRACE_ROUTINE("Loading::map_master");
  if (!p.master || !p.mesh) return;
  const uint32_t start = GlobalData::clock_ms();
  MasterMatrix& T = *p.master;
  CompMesh& M = *p.mesh;
  T.clear_maps();
  const int nvars = p.variable_count, ndof = M.meshdof;
  T.create_row_maps(nvars, ndof, p.global_count, p.constraint_count);
  Residual::tabulate_bcs(p, false);
  const BCTabulation& t = Residual::tables(p);
  BitVector2 VBCtags;
  size_bits(VBCtags, nvars, ndof);
  // Turns the table, keyed by coefficient, into one bit set per variable, which the test below can
  // index directly.
  for (int r = 1; r <= t.vbccofs.count; ++r) {
    const int c = t.vbccofs.keys[r];
    if (c < 1 || c > ndof) continue;
    for (int v = 1; v <= nvars; ++v)
      if (t.vbccofs.test(r, v)) VBCtags[v].set(c);
  }
  const CoefficientClasses* k = p.coefficient_classes.get();
  // True when the pair is active, lies on the requested side of the interior/boundary split, and
  // is within the variable's basis order.
  auto mappable = [&](int v, int c, bool boundary) {
    if (v < 1 || v > nvars) return false;
    if (!p.all_active && !(k && v <= k->active_coefficients.length && k->active_coefficients[v].test(c))) return false;
    if (VBCtags[v].test(c) != boundary) return false;
    // Bits 8 and 9 hold a level from 0 to 3. Flags of 0x302 give level 3, so a variable of order 2
    // gets no row for that coefficient, while one of order 3 does.
    const int level = c <= M.ucofflags.length ? (M.ucofflags[c] >> 8) & 3 : 0;
    const int order = v <= p.variables.count() && p.variables[v].basis_order > 0 ? p.variables[v].basis_order : M.order;
    return order >= level;
  };
  // All interior rows come before any boundary row, and the coefficient loop lies outside the
  // variable loop. With variables 1 and 2 and interior coefficients 1 and 2, the rows are (1,1),
  // (2,1), (1,2), (2,2) as (variable, coefficient). make_blocks finds its blocks from such
  // neighbouring rows.
  for (const char block : {'I', 'B'})
    for (int c = 1; c <= ndof; ++c)
      for (int i = 1; i <= p.group_variables.length; ++i) {
        const int v = p.group_variables[i];
        if (mappable(v, c, block == 'B')) T.map_block(block, v, c);
      }
  for (int g = 1; g <= p.global_count; ++g) {
    // Globals are numbered after the fields: with 3 fields, global 2 is variable 5. It gets a row
    // only if the equation set lists it and its kind is not 2; a missing kind counts as 1.
    const int v = nvars + g;
    bool listed = false;
    for (int i = 1; i <= p.group_variables.length && !listed; ++i) listed = p.group_variables[i] == v;
    const int kind = g <= static_cast<int>(p.gvaractive.size()) ? p.gvaractive[static_cast<size_t>(g) - 1] : 1;
    if (listed && kind != 2) T.map_block('G', v, g);
  }
  for (int c = 1; c <= p.constraint_count; ++c) T.map_block('K', nvars + p.global_count + c, c);
  // Must follow the last map_block, since the matrix and vectors are sized from the final row
  // count.
  T.map_matrix();
  if (p.timing)
    if (FILE* debug = find_thread_record(-1)->debug_file)
      fprintf(debug, "Timing: Matrix Mapping=%d\n", static_cast<int>(GlobalData::clock_ms() - start));
}
