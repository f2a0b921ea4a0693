// The nodal values of a transfer file's fields on the job's worker team. A pass over the
// cells of one material, split in cell ranges over the workers, finds for every coefficient
// the first cell (in cell order) and basis point that reach it; the claimed points, listed in
// cell and point order, are then evaluated in equal shares of the list. So every value is the
// one the serial loop computes, whichever worker computes it, and no two workers write the
// same entry; and the work is even however the claims fall over the cells (the cells first
// in order own most of their points, the later ones few).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <typeinfo>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "eval/BorrowedEvaluator.h"
#include "eval/CellElement.h"
#include "eval/BasisPoint.h"
#include "mesh/CompMesh.h"
#include "plot/DataExport.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "vector/BVector.h"
#include "vector/BitVector.h"
#include "vector/DVector2.h"

namespace {

constexpr int64_t unclaimed = std::numeric_limits<int64_t>::max();
// Fewer cells than this per worker are not worth a worker's wake-up.
constexpr int cells_per_worker = 128;
// Likewise for the claimed points a worker evaluates.
constexpr int points_per_worker = 256;

struct TransferPass {
  // The value trees by value and region (index 0 for a region outside the table).
  std::vector<std::vector<const Tree*>> trees;
  CompMesh* mesh = nullptr;
  SolutionSet* set = nullptr;
  double time = 0;
  int material = 0;
  int ndof = 0;
  const BVector* isfield = nullptr;
  DVector2* tnodal = nullptr;
  int nvalues = 0;
  // Per coefficient: cell * ndof + (basis point - 1) of its first reach, or unclaimed.
  std::vector<std::atomic<int64_t>> owner;
  // The claimed points in key order, each with its coefficient.
  struct Claim {
    int64_t key;
    int coefficient;
  };
  std::vector<Claim> claims;
  std::atomic<bool> failed{false};
};

void claim(std::atomic<int64_t>& slot, int64_t key) {
  int64_t now = slot.load(std::memory_order_relaxed);
  while (key < now && !slot.compare_exchange_weak(now, key, std::memory_order_relaxed)) {
  }
}

void claim_pass(void* data, int first, int last, int, ThreadIndex index) {
  TransferPass& k = *static_cast<TransferPass*>(data);
  try {
    CompMesh& M = *k.mesh;
    BorrowedEvaluator ev(index, M, k.set, k.time);
    CellElement& e = *ev->cell;
    for (int c = first; c <= last && !k.failed.load(std::memory_order_relaxed); ++c) {
      if (!M.cell_live(c) || M.cellmat[c] != k.material) continue;
      M.load_element(e, c);
      for (int j = 1; j <= k.ndof; ++j) {
        const int l = e.ecofix[j];
        if (l < 1 || l > M.meshdof) continue;
        claim(k.owner[static_cast<size_t>(l)], static_cast<int64_t>(c) * k.ndof + (j - 1));
      }
    }
  } catch (...) {
    // The serial loop runs again and raises the failure at its own place.
    k.failed.store(true);
  }
}

// Claims first..last of the list; a cell is loaded once for its run of claims in the share.
void evaluate_pass(void* data, int first, int last, int, ThreadIndex index) {
  TransferPass& k = *static_cast<TransferPass*>(data);
  try {
    CompMesh& M = *k.mesh;
    BorrowedEvaluator ev(index, M, k.set, k.time);
    CellElement& e = *ev->cell;
    const BasisDescriptor* basis = M.basis;
    int loaded = 0;
    for (int i = first; i <= last && !k.failed.load(std::memory_order_relaxed); ++i) {
      const TransferPass::Claim& claimed = k.claims[static_cast<size_t>(i - 1)];
      const int c = static_cast<int>(claimed.key / k.ndof);
      const int j = static_cast<int>(claimed.key % k.ndof) + 1;
      if (c != loaded) {
        M.load_element(e, c);
        loaded = c;
      }
      ev->point->set_reference(basis->points + 5 * j);
      for (int v = 1; v <= k.nvalues; ++v) {
        if (!(*k.isfield)[v]) continue;
        const std::vector<const Tree*>& by_region = k.trees[static_cast<size_t>(v)];
        const size_t r = e.region >= 1 && static_cast<size_t>(e.region) < by_region.size() ? e.region : 0;
        double value = ev->eval_root(by_region[r]);
        if (std::fabs(value) < 1e-300) value = 0;
        (*k.tnodal)[v][claimed.coefficient] = value;
      }
    }
  } catch (...) {
    k.failed.store(true);
  }
}

// The claimed coefficients as a list in key order (cells in order, each cell's points in
// order): a counting sort by cell, then the few points of each cell put in order.
void list_claims(TransferPass& k, int ncells, int meshdof) {
  std::vector<int> start(static_cast<size_t>(ncells) + 2, 0);
  for (int l = 1; l <= meshdof; ++l) {
    const int64_t key = k.owner[static_cast<size_t>(l)].load(std::memory_order_relaxed);
    if (key != unclaimed) ++start[static_cast<size_t>(key / k.ndof) + 1];
  }
  for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  k.claims.resize(static_cast<size_t>(start.back()));
  std::vector<int> next(start.begin(), start.end() - 1);
  for (int l = 1; l <= meshdof; ++l) {
    const int64_t key = k.owner[static_cast<size_t>(l)].load(std::memory_order_relaxed);
    if (key == unclaimed) continue;
    k.claims[static_cast<size_t>(next[static_cast<size_t>(key / k.ndof)]++)] = {key, l};
  }
  for (int c = 1; c <= ncells; ++c) {
    const auto begin = k.claims.begin() + start[static_cast<size_t>(c)];
    const auto end = k.claims.begin() + start[static_cast<size_t>(c) + 1];
    std::sort(begin, end, [](const TransferPass::Claim& a, const TransferPass::Claim& b) { return a.key < b.key; });
  }
}

}  // namespace

int DataExport::team_transfer_data(int k, BitVector& didcof, DVector2& tnodal, const BVector& isfield,
                                   Evaluator* eval) {
  PDEData& P = *problem;
  ServiceThreadVector* team = P.service_team;
  CompMesh& M = *P.mesh;
  if (!team || team->count() < 2 || !eval || typeid(*eval) != typeid(Evaluator) || !M.basis) return -1;
  if (plotbase) return -1;
  TransferPass pass;
  int regions = 0;
  for (int c = 1; c <= M.ncells; ++c) regions = std::max(regions, static_cast<int>(M.cellreg[c]));
  for (int v = 1; v <= region_exprs.length; ++v) regions = std::max(regions, region_exprs[v].length);
  pass.trees.resize(static_cast<size_t>(exprs.length) + 1);
  for (int v = 1; v <= exprs.length; ++v) {
    std::vector<const Tree*>& by_region = pass.trees[static_cast<size_t>(v)];
    by_region.push_back(value_tree(v, 0));
    for (int r = 1; r <= regions; ++r) by_region.push_back(value_tree(v, r));
  }
  pass.mesh = &M;
  pass.set = eval->solution;
  pass.time = eval->time;
  pass.material = k;
  pass.ndof = M.basis->Ndof;
  pass.isfield = &isfield;
  pass.tnodal = &tnodal;
  pass.nvalues = exprs.length;
  pass.owner = std::vector<std::atomic<int64_t>>(static_cast<size_t>(M.meshdof) + 1);
  for (std::atomic<int64_t>& slot : pass.owner) slot.store(unclaimed, std::memory_order_relaxed);
  ServiceThreadVector::run_shared(team, claim_pass, &pass, M.ncells, "transfer_pass", cells_per_worker);
  if (pass.failed.load()) return -1;
  list_claims(pass, M.ncells, M.meshdof);
  const int count = static_cast<int>(pass.claims.size());
  ServiceThreadVector::run_shared(team, evaluate_pass, &pass, count, "transfer_values", points_per_worker);
  if (pass.failed.load()) return -1;
  for (const TransferPass::Claim& claimed : pass.claims) didcof.set(claimed.coefficient);
  return count;
}
