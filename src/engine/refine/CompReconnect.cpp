// The reconnection driver of a moving mesh: passes over the entities that changed recently;
// per pass, for each operation of the script's RECONNECT list in order, the candidates whose
// priority exceeds 1 are collected, sorted and applied from the highest priority down. A stop
// request above 102 stops further changes; after any change the mesh is compacted and checked.
#include <algorithm>
#include <cmath>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"
#include "refine/ReconnectTags.h"

using namespace reconnect;

namespace {

FILE* log_file() {
  ThreadRecord* r = find_thread_record(-1);
  return r ? r->log_file : nullptr;
}

bool operation_on(const PDEData& p, int code) {
  switch (code) {
    case SWAP: return p.any_swap != 0;
    case SPLIT: return p.any_split != 0;
    case INSERT: return p.any_insert != 0;
    case PURGE: return p.any_purge != 0;
    case RECENTER: return p.any_recenter != 0;
    default: return false;
  }
}

// Sizes a work list to the count (a size changes only when it differs; growing keeps bits).
void size_bits(BitVector& b, int n) {
  if (b.length != n) b.resize(n, std::max(n, b.limit()));
}

}  // namespace

void CompMesh::add_candidate(int code, int entity, double priority) {
  cand_priority.push(priority);
  cand_code.push(code);
  cand_entity.push(entity);
}

void CompMesh::add_candidate_if(int tag, int code, int entity, double priority) {
  if (tag == RECONNECTOK && priority > 1.0) add_candidate(code, entity, priority);
}

void CompMesh::push_split_code(int cell, int a, int b) { splitnode[cell].push((16 * a + b) % 256); }

int CompMesh::evaluate_reconnects(int code) {
  cand_priority.length = cand_code.length = cand_entity.length = cand_order.length = 0;
  if (!problem || !operation_on(*problem, code)) return 0;
  if (dim != 2 && dim != 3) return 0;
  BitVector *R = nullptr, *V = nullptr;
  int N = 0;
  if (code == SWAP || code == SPLIT) {
    R = &relinkedlegs, V = &revallinks, N = dim == 3 ? nlegs : nsides;
  } else if (code == INSERT) {
    R = &relinkedcells, V = &revalcells, N = ncells;
  } else {
    R = &relinkednodes, V = &revalnodes, N = nnodes;
  }
  // Every member of either list, in increasing order, also those of R beyond the last of V.
  // Each list's next member is kept until the walk passes it, so that each list is read once.
  int r = R->next(0, N + 1), v = V->next(0, N + 1);
  for (int e = std::min(r, v); e >= 1 && e <= N; e = std::min(r, v)) {
    if (r == e) r = R->next(e, N + 1);
    if (v == e) v = V->next(e, N + 1);
    double priority = 0;
    int tag = RECONNECTOK;
    if (dim == 3) {
      switch (code) {
        case SWAP: tag = evaluate_swapleg(priority, e); break;
        case SPLIT: tag = evaluate_splitleg(priority, e); break;
        case INSERT: tag = evaluate_insert_3dnode(priority, e); break;
        case PURGE: tag = evaluate_purge_3dnode(priority, e); break;
        default: tag = evaluate_recenter_3dnode(priority, e); break;
      }
    } else {
      switch (code) {
        case SWAP: tag = evaluate_swapside(priority, e); break;
        case SPLIT: tag = evaluate_splitside(priority, e); break;
        case INSERT: tag = evaluate_insert_2dnode(priority, e); break;
        case PURGE: tag = evaluate_purge_2dnode(priority, e); break;
        default: tag = evaluate_recenter_2dnode(priority, e); break;
      }
    }
    add_candidate_if(tag, code, e, priority);
  }
  cand_priority.sort_index(cand_order);
  return cand_priority.length;
}

int CompMesh::apply_reconnect(int code, int entity, Evaluator* evaluator) {
  if (code == 0) return BLOCKED;
  if (code < 0 || code > 5) Exec_Error(illegal_reconnect_tag);
  if (dim == 3) {
    switch (code) {
      case SWAP: return swap_leg(entity, evaluator);
      case SPLIT: return split_leg(entity, evaluator);
      case INSERT: return insert_3dnode(entity, evaluator);
      case PURGE: return purge_3dnode(entity, evaluator);
      default: return recenter_3dnode(entity, evaluator);
    }
  }
  if (dim != 2) return FLAGOFF;
  switch (code) {
    case SWAP: return swap_side(entity, evaluator);
    case SPLIT: return split_edge_side(entity, evaluator);
    case INSERT: return insert_2dnode(entity, evaluator);
    case PURGE: return purge_2dnode(entity, evaluator);
    default: return recenter_2dnode(entity, evaluator);
  }
}

void CompMesh::relink_cell(int cell, Evaluator* evaluator) {
  relinkedcells.set(cell);
  for (int k = 1; k <= dim + 1; ++k) relinkednodes.set(nodix(cell, k));
  if (dim == 2) {
    get_cell_reconnect_data_2d(cell, evaluator);
    if (validsides)
      for (int k = 1; k <= 3; ++k) relinkedlegs.set(sidix(cell, k));
  } else if (dim == 3) {
    get_cell_reconnect_data_3d(cell, evaluator);
    if (validlegs)
      for (int l = 1; l <= 6; ++l) relinkedlegs.set(legix(cell, l));
  }
}

int CompMesh::do_reconnections(Evaluator* evaluator) {
  TRACE_ROUTINE("CompRefine::do_reconnections");
  if (!problem) return 0;
  PDEData& p = *problem;
  const int passes = static_cast<int>(p.settings.RECONNECT_PASSES);
  p.progress.start("Mesh Reconnect", passes);
  if (FILE* f = log_file()) fprintf(f, "Mesh Reconnect Cycle=%d\n", p.cycle);
  relinking = 1;
  if (dim == 2) {
    border_spacing2(evaluator);
    if (p.reconnect) get_reconnect_data_2d(evaluator);
  } else if (dim == 3) {
    border_spacing3(evaluator);
    if (p.reconnect) get_reconnect_data_3d(evaluator);
  }
  reconnect_angle = dim == 2 ? smallest_cell_angle() : dim == 3 ? smallest_dihedral_angle() : 0;
  const int links = dim == 3 ? nlegs : nsides;
  size_bits(revalcells, ncells);
  size_bits(relinkedcells, ncells);
  size_bits(revalnodes, nnodes);
  size_bits(relinkednodes, nnodes);
  size_bits(revallinks, links);
  size_bits(relinkedlegs, links);
  if (ncells >= 1) relinkedcells.set_range(1, ncells);
  if (nnodes >= 1) relinkednodes.set_range(1, nnodes);
  if (links >= 1) relinkedlegs.set_range(1, links);
  int successes = 0;
  int done[6] = {0, 0, 0, 0, 0, 0};  // per operation code
  for (int pass = 1; pass <= passes; ++pass) {
    revalcells.copy(relinkedcells);
    revalnodes.copy(relinkednodes);
    revallinks.copy(relinkedlegs);
    relinkedcells.clear_all();
    relinkednodes.clear_all();
    relinkedlegs.clear_all();
    for (int code : p.settings.adjust_passes) {
      const int n = evaluate_reconnects(code);
      for (int k = n; k >= 1; --k) {
        if (p.stop_code.load() > 102) break;
        const int e = cand_order[k];
        if (apply_reconnect(cand_code[e], cand_entity[e], evaluator) == RECONNECTOK) {
          ++successes;
          ++done[cand_code[e]];
        }
        if ((k - 1) % 64 == 0) {
          p.test_interrupt(thread);
          p.status_times(p.elapsed_row.load(), 0);
        }
      }
    }
    p.progress.increment();
  }
  if (successes > 0) {
    if (FILE* f = log_file())
      fprintf(f, "Mesh Reconnect: %d SWAP %d SPLIT %d INSERT %d PURGE %d RECENTER\n", done[SWAP], done[SPLIT],
              done[INSERT], done[PURGE], done[RECENTER]);
    mesh_compress(0x13F, 0);
    const std::string text =
        check_mesh("AFTER DO_RECONNECTIONS_3D", 0x13F, std::max<int>(debug_refine, debug_compmesh));
    if (!text.empty()) Exec_Error(text.c_str());
  }
  return successes;
}

void CompMesh::print_priorities(bool sorted, const char* title) {
  FILE* f = log_file();
  if (!f) return;
  const int n = cand_priority.length;
  fprintf(f, "\n %d %s Reconnect Priorities Cycle %d ", n, title ? title : "", problem ? problem->cycle : 0);
  fputs(sorted ? "(Sorted)\n" : "(UnSorted)\n", f);
  for (int k = 1; k <= n; ++k) {
    const int i = sorted && cand_order.length == n ? cand_order[n + 1 - k] : k;
    fprintf(f, " %d %12s %d Gwate=%12g\n", i, code_name(cand_code[i]), cand_entity[i], cand_priority[i]);
  }
}

void CompMesh::print_rejects(FILE* file, int tag, int code, int count) {
  if (tag == 0 || !file) return;
  fprintf(file, "Reconnect %s %d Rejects ", code_name(code), count);
  if (tag > 21)
    fputs("ILLEGAL RejectionTag\n", file);
  else
    fprintf(file, "%s\n", tag_name(tag));
}
