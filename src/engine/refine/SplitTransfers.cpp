// The deferred split transfers: the record the split hooks keep, the levels of the splits,
// and the transfers of each level on the team, every worker with its own element work space.
#include "refine/SplitTransfers.h"

#include <algorithm>
#include <utility>

#include "base/ServiceThreadVector.h"
#include "base/TraceGuard.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"

namespace {

// Fewer transfers than this per thread are not worth waking one.
constexpr int transfers_per_worker = 16;

}  // namespace

// The element, old elements, fitted lists and node values of one thread's transfers.
struct SplitTransfers::Scratch {
  CellElement e;
  CellElementArray old;
  DVector2 values;
  // The coefficients each entity mask selects: the selection depends on the mask alone, and
  // the splits meet about ten masks, so each is made once per thread and pass.
  std::vector<std::pair<int, std::unique_ptr<LVector>>> selections;
  const LVector& selection(const CompMesh& m, int mask) {
    for (const auto& [known, list] : selections)
      if (known == mask) return *list;
    selections.emplace_back(mask, std::make_unique<LVector>());
    LVector& list = *selections.back().second;
    m.select_coefficients(list, mask, 3);
    return list;
  }
};

struct SplitTransfers::Pass {
  SplitTransfers* self = nullptr;
  const int* order = nullptr;  // the splits of the level
  std::vector<std::unique_ptr<Scratch>>* scratch = nullptr;
};

SplitTransfers::SplitTransfers(CompMesh& mesh) : mesh_(mesh) {}

SplitTransfers::~SplitTransfers() = default;

bool SplitTransfers::applies(const CompMesh& m) {
  if (m.dim != 2 || m.nvert != 3 || !m.built || m.ucoflist.length == 0 || !m.basis || m.validlegs) return false;
  for (int k = 1; k <= m.ucofnum.length && k <= m.ucoflist.length; ++k)
    if (m.ucofnum[k] < m.basis->Ndof) return false;
  return true;
}

int& SplitTransfers::level_of(int cell) {
  if (static_cast<size_t>(cell) >= cell_level_.size())
    cell_level_.resize(std::max(static_cast<size_t>(cell) + 1, 2 * cell_level_.size()), 0);
  return cell_level_[static_cast<size_t>(cell)];
}

void SplitTransfers::reserve(int splits) {
  const size_t n = static_cast<size_t>(std::max(splits, 0));
  if (splits_.capacity() < n) splits_.reserve(n);
  if (shapes_.capacity() < 6 * n) shapes_.reserve(6 * n);
  // Each split makes at most two cells.
  const size_t cells = static_cast<size_t>(std::max(mesh_.ncells, 0)) + 2 * n + 1;
  if (cell_level_.size() < cells) cell_level_.resize(cells, 0);
}

void SplitTransfers::record_old(int a, int b) {
  Split s;
  s.first_shape = static_cast<int>(shapes_.size());
  s.olds = b > 0 ? 2 : 1;
  const int after_a = level_of(a), after_b = b > 0 ? level_of(b) : 0;
  s.level = 1 + std::max(after_a, after_b);
  for (int c : {a, b}) {
    if (c <= 0) continue;
    shapes_.emplace_back();
    mesh_.take_shape(shapes_.back(), c, bulges_);
  }
  top_level_ = std::max(top_level_, s.level);
  splits_.push_back(s);
}

void SplitTransfers::record_new(const int* cells, const int* masks, int count) {
  Split& s = splits_.back();
  s.news = count;
  for (int i = 0; i < count; ++i) {
    s.masks[i] = masks[i];
    shapes_.emplace_back();
    mesh_.take_shape(shapes_.back(), cells[i], bulges_);
    level_of(cells[i]) = s.level;
  }
}

void SplitTransfers::replay(const Split& split, Scratch& s) {
  CompMesh& m = mesh_;
  const CellShape* shape = shapes_.data() + split.first_shape;
  s.old.resize(0, s.old.capacity);
  for (int i = 0; i < split.olds; ++i) m.add_shape(shape[i], bulges_, s.old);
  for (int i = 0; i < split.news; ++i) {
    const LVector& selection = s.selection(m, split.masks[i]);
    if (selection.length == 0) continue;
    m.load_shape(s.e, shape[split.olds + i], bulges_);
    m.transfer_cell(s.e, s.old, 1, s.old.count, selection, s.values, CompMesh::Write::fitted);
  }
}

void SplitTransfers::run_level(void* data, int first, int last, int worker, ThreadIndex) {
  Pass& p = *static_cast<Pass*>(data);
  Scratch& s = *(*p.scratch)[static_cast<size_t>(worker)];
  for (int i = first; i <= last; ++i) p.self->replay(p.self->splits_[static_cast<size_t>(p.order[i - 1])], s);
}

void SplitTransfers::carry_out(ServiceThreadVector* team) {
  TRACE_ROUTINE("SplitTransfers::carry_out");
  if (splits_.empty()) return;
  // The splits by level, each level in the splits' order.
  std::vector<int> start(static_cast<size_t>(top_level_) + 2, 0), order(splits_.size());
  for (const Split& s : splits_) ++start[static_cast<size_t>(s.level) + 1];
  for (size_t l = 1; l < start.size(); ++l) start[l] += start[l - 1];
  {
    std::vector<int> next(start);
    for (size_t i = 0; i < splits_.size(); ++i) order[static_cast<size_t>(next[static_cast<size_t>(splits_[i].level)]++)] = static_cast<int>(i);
  }
  const int workers = team && team->count() >= 2 ? team->count() : 1;
  std::vector<std::unique_ptr<Scratch>> scratch(static_cast<size_t>(workers) + 1);
  const int nvec = mesh_.ucoflist.length, N = mesh_.basis ? mesh_.basis->Ndof : 0;
  for (auto& s : scratch) {
    s = std::make_unique<Scratch>();
    s->values.resize_all(nvec, N);
  }
  Pass pass;
  pass.self = this;
  pass.scratch = &scratch;
  for (int level = 1; level <= top_level_; ++level) {
    const int from = start[static_cast<size_t>(level)], n = start[static_cast<size_t>(level) + 1] - from;
    if (n == 0) continue;
    pass.order = order.data() + from;
    if (workers >= 2)
      ServiceThreadVector::run_shared(team, run_level, &pass, n, "split_transfers", transfers_per_worker);
    else
      run_level(&pass, 1, n, 1, 0);
  }
  splits_.clear();
  shapes_.clear();
  bulges_.clear();
  std::fill(cell_level_.begin(), cell_level_.end(), 0);
  top_level_ = 0;
}
