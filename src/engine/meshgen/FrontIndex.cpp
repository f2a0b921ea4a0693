// The front's bins and vertex queue: square bins of about two segment lengths in the mapped
// plane, kept only where something lies; a segment is listed in every bin its box meets, or
// with the long pieces that every search sees; lapsed queue entries drop at the top.
#include "meshgen/FrontIndex.h"

#include <algorithm>
#include <cmath>

#include "meshgen/FrontMesh.h"

namespace {
// A piece whose box covers more bins than this goes to the list of long pieces, which every
// search looks at.
constexpr int64_t max_span = 256;
// Cell coordinates stay well inside 32 bits.
constexpr double max_cell = 1e9;
// Most bins laid out flat over the front's box (24 bytes each while empty).
constexpr int64_t max_flat_bins = int64_t(1) << 20;
}  // namespace

void FrontIndex::Bins::clear() {
  x0_ = y0_ = nx_ = ny_ = 0;
  flat_.clear();
  kept_.clear();
}

// Sets the window of bins held in one array, row after row. A window from (-2,-2) of 10 by 8
// covers columns -2 to 7 and rows -2 to 5. A size of zero or less leaves no window, and bins then
// go to kept_.
void FrontIndex::Bins::lay_out(int x0, int y0, int nx, int ny) {
  clear();
  if (nx <= 0 || ny <= 0) return;
  x0_ = x0, y0_ = y0, nx_ = nx, ny_ = ny;
  flat_.resize(static_cast<size_t>(nx) * static_cast<size_t>(ny));
}

// Looks without creating, unlike at(), so searching and removing never add bins. In a window from
// (-2,-2) with 10 columns, bin (0,1) is element 3 * 10 + 2 = 32.
std::vector<int32_t>* FrontIndex::Bins::find(int i, int j) {
  if (flat(i, j)) return &flat_[static_cast<size_t>(j - y0_) * static_cast<size_t>(nx_) + static_cast<size_t>(i - x0_)];
  if (kept_.empty()) return nullptr;
  const auto it = kept_.find(key(i, j));
  return it == kept_.end() ? nullptr : &it->second;
}

std::vector<int32_t>& FrontIndex::Bins::at(int i, int j) {
  if (flat(i, j)) return flat_[static_cast<size_t>(j - y0_) * static_cast<size_t>(nx_) + static_cast<size_t>(i - x0_)];
  return kept_[key(i, j)];
}

// An empty flat bin keeps its place, but an empty kept one is erased: each_in weighs the number of
// kept bins against the span and may walk through all of them.
void FrontIndex::Bins::release(int i, int j) {
  if (flat(i, j)) return;
  const auto it = kept_.find(key(i, j));
  if (it != kept_.end() && it->second.empty()) kept_.erase(it);
}

// Hands over whole lists, so an item listed in several bins of the span arrives several times;
// gather filters the repeats.
template <class Take>
void FrontIndex::Bins::each_in(int x0, int y0, int x1, int y1, Take take) const {
  // The flat bins inside the span, by index.
  const int fx0 = std::max(x0, x0_), fx1 = std::min(x1, x0_ + nx_ - 1);
  const int fy0 = std::max(y0, y0_), fy1 = std::min(y1, y0_ + ny_ - 1);
  // Without a window y0_ and ny_ are 0, so fy1 is at most -1 and fy0 at least 0; the loop does not
  // run and flat_ is not touched.
  for (int j = fy0; j <= fy1; ++j) {
    const std::vector<int32_t>* row = &flat_[static_cast<size_t>(j - y0_) * static_cast<size_t>(nx_)];
    for (int i = fx0; i <= fx1; ++i) {
      const std::vector<int32_t>& list = row[i - x0_];
      if (!list.empty()) take(list);
    }
  }
  if (kept_.empty()) return;
  // The kept bins: each looked up when the span has fewer cells than there are kept bins,
  // else every kept bin tested against the span (a span wider than the front).
  const int64_t count = (int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1);
  if (count > static_cast<int64_t>(kept_.size())) {
    for (const auto& [k, list] : kept_) {
      // The key holds i in its upper 32 bits and j in its lower ones; the casts bring back the
      // sign, so 0xffffffff becomes -1.
      const int i = static_cast<int32_t>(k >> 32), j = static_cast<int32_t>(k & 0xffffffffu);
      if (i >= x0 && i <= x1 && j >= y0 && j <= y1 && !list.empty()) take(list);
    }
    return;
  }
  for (int j = y0; j <= y1; ++j)
    for (int i = x0; i <= x1; ++i) {
      // Bins inside the window were already handed over by the first loop.
      if (flat(i, j)) continue;
      const auto it = kept_.find(key(i, j));
      if (it != kept_.end()) take(it->second);
    }
}

DPoint2 FrontIndex::mapped(int n) const {
  const DPoint3& p = front_->pos[n];
  return {DPoint::dot(p, u_), DPoint::dot(p, v_)};
}

void FrontIndex::clear() {
  // With built_ false, updates, searches and queueing do nothing until the next build.
  built_ = false;
  node_bins_.clear();
  segment_bins_.clear();
  node_big_.clear();
  segment_big_.clear();
  node_span_.clear();
  segment_span_.clear();
  node_stamp_.clear();
  segment_stamp_.clear();
  heap_ = {};
  version_.clear();
}

// Measures the live front first, its box from the nodes and its bin size from the segments, and
// then enters each item through the same calls that later updates use. The front is kept by
// pointer and must outlive the index's use.
void FrontIndex::build(const FrontMesh& front, const DPoint3& u, const DPoint3& v) {
  clear();
  front_ = &front;
  u_ = u;
  v_ = v;
  double xmin = 1e300, ymin = 1e300, xmax = -1e300, ymax = -1e300, total = 0;
  int segments = 0;
  for (int n = 1; n <= front.nnodes; ++n) {
    if (!front.node_live(n)) continue;
    const DPoint2 q = mapped(n);
    xmin = std::min(xmin, q.x), ymin = std::min(ymin, q.y);
    xmax = std::max(xmax, q.x), ymax = std::max(ymax, q.y);
  }
  for (int s = 1; s <= front.ncells; ++s) {
    if (!front.cell_live(s)) continue;
    const int a = front.nodix(s, 1), b = front.nodix(s, 2);
    if (a < 1 || b < 1 || a > front.nnodes || b > front.nnodes) continue;
    const DPoint2 p = mapped(a), q = mapped(b);
    const double l = std::hypot(q.x - p.x, q.y - p.y);
    if (std::isfinite(l)) total += l, ++segments;
  }
  // With no live node the bounds still hold their start values, and the origin falls back to 0.
  if (!std::isfinite(xmin) || xmin > 1e299) xmin = 0;
  if (!std::isfinite(ymin) || ymin > 1e299) ymin = 0;
  // Bins about twice the mean segment length.
  double size = segments > 0 ? 2 * total / segments : 1;
  // Written as a negated comparison so that a size that is not a number is caught too; segments
  // all of length zero also give 1.
  if (!(size > 0) || !std::isfinite(size)) size = 1;
  size_ = size;
  x0_ = xmin;
  y0_ = ymin;
  // A front grows inside its box: the box's bins (and a margin of two) are flat when there
  // are not too many of them; bins beyond go by key.
  if (xmax >= xmin && ymax >= ymin) {
    // For a width of 10 and bins of 2 this gives 5 + 5 = 10 columns, -2 to 7, with the box itself
    // in 0 to 5. The counts stay in double until the limit is checked, so a huge front cannot
    // overflow an int.
    const double nx = std::floor((xmax - xmin) / size_) + 5, ny = std::floor((ymax - ymin) / size_) + 5;
    if (nx * ny <= static_cast<double>(max_flat_bins)) {
      node_bins_.lay_out(-2, -2, static_cast<int>(nx), static_cast<int>(ny));
      segment_bins_.lay_out(-2, -2, static_cast<int>(nx), static_cast<int>(ny));
    }
  }
  // Nodes and segments are numbered from 1, hence the extra element.
  node_span_.assign(static_cast<size_t>(front.nnodes) + 1, Span{});
  segment_span_.assign(static_cast<size_t>(front.ncells) + 1, Span{});
  node_stamp_.assign(static_cast<size_t>(front.nnodes) + 1, 0);
  segment_stamp_.assign(static_cast<size_t>(front.ncells) + 1, 0);
  version_.assign(static_cast<size_t>(front.nnodes) + 1, 0);
  // Must be set before the loops below, because node_moved and segment_moved return at once while
  // it is false.
  built_ = true;
  for (int n = 1; n <= front.nnodes; ++n) node_moved(n);
  for (int s = 1; s <= front.ncells; ++s) segment_moved(s);
}

// Clamps before converting, since casting a double beyond the range of int is undefined.
int FrontIndex::cell(double x, double lo) const {
  const double t = std::floor((x - lo) / size_);
  if (!(t > -max_cell)) return static_cast<int>(-max_cell);  // far below, or not a number
  return t >= max_cell ? static_cast<int>(max_cell) : static_cast<int>(t);
}

FrontIndex::Span FrontIndex::span_of(const Box& b) const {
  Span s;
  s.x0 = cell(b.xmin, x0_);
  s.x1 = cell(b.xmax, x0_);
  s.y0 = cell(b.ymin, y0_);
  s.y1 = cell(b.ymax, y0_);
  // A bound that is not a number becomes the lowest cell and can put the upper end below the
  // lower. Swapping keeps the span in order, as unbin takes a reversed one to mean that nothing is
  // stored.
  if (s.x1 < s.x0) std::swap(s.x0, s.x1);
  if (s.y1 < s.y0) std::swap(s.y0, s.y1);
  // A box over 16 by 16 bins, 256 in all, is still binned; one over 16 by 17 goes to the long
  // pieces.
  s.big = (int64_t(s.x1) - s.x0 + 1) * (int64_t(s.y1) - s.y0 + 1) > max_span;
  return s;
}

// Works from the remembered span and not from the present position, since the item may already
// have moved: these are exactly the bins that bin() put it in. The last entry fills the gap, so
// lists keep no order.
void FrontIndex::unbin(Bins& bins, std::vector<int32_t>& big, Span& span, int item) {
  auto drop = [item](std::vector<int32_t>& list) {
    const auto at = std::find(list.begin(), list.end(), item);
    if (at != list.end()) {
      *at = list.back();
      list.pop_back();
    }
  };
  if (span.x1 >= span.x0) {
    if (span.big) {
      drop(big);
    } else {
      for (int j = span.y0; j <= span.y1; ++j)
        for (int i = span.x0; i <= span.x1; ++i) {
          std::vector<int32_t>* list = bins.find(i, j);
          if (!list) continue;
          drop(*list);
          // This may erase the bin, so list must not be used afterwards.
          if (list->empty()) bins.release(i, j);
        }
    }
  }
  span = Span{};
}

void FrontIndex::bin(Bins& bins, std::vector<int32_t>& big, Span& span, int item) {
  if (span.big) {
    big.push_back(item);
    return;
  }
  for (int j = span.y0; j <= span.y1; ++j)
    for (int i = span.x0; i <= span.x1; ++i) bins.at(i, j).push_back(item);
}

// To be called after a node is added, moved or deleted. The old entry goes first, and a dead node
// is not entered again. Segments ending at the node are not touched; each needs its own
// segment_moved.
void FrontIndex::node_moved(int n) {
  if (!built_ || n < 1) return;
  if (n >= static_cast<int>(node_span_.size())) {
    node_span_.resize(static_cast<size_t>(n) + 1);
    node_stamp_.resize(static_cast<size_t>(n) + 1, 0);
  }
  // Taken after the resize, which may move the storage.
  Span& span = node_span_[n];
  unbin(node_bins_, node_big_, span, n);
  if (!front_->node_live(n)) return;
  const DPoint2 q = mapped(n);
  span = span_of({q.x, q.y, q.x, q.y});
  bin(node_bins_, node_big_, span, n);
}

void FrontIndex::segment_moved(int s) {
  if (!built_ || s < 1) return;
  if (s >= static_cast<int>(segment_span_.size())) {
    segment_span_.resize(static_cast<size_t>(s) + 1);
    segment_stamp_.resize(static_cast<size_t>(s) + 1, 0);
  }
  Span& span = segment_span_[s];
  unbin(segment_bins_, segment_big_, span, s);
  if (!front_->cell_live(s)) return;
  const int a = front_->nodix(s, 1), b = front_->nodix(s, 2);
  if (a < 1 || b < 1 || a > front_->nnodes || b > front_->nnodes) return;
  const DPoint2 p = mapped(a), q = mapped(b);
  // The box of both ends, so the segment is found from each bin its box meets, even one that the
  // line itself misses.
  span = span_of({std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)});
  bin(segment_bins_, segment_big_, span, s);
}

// Gives candidates in ascending order without repeats. Whole bins and all long pieces are taken,
// so an item may lie outside the box and the caller has to test it exactly.
template <class Live>
void FrontIndex::gather(const Bins& bins, const std::vector<int32_t>& big, const Box& box, std::vector<int>& out,
                        std::vector<uint32_t>& stamps, Live live) {
  out.clear();
  if (!built_) return;
  // A new stamp for each search makes all earlier marks stale without clearing them. When the
  // counter wraps to 0 it would match unmarked items, so the marks are cleared and counting
  // restarts at 1.
  if (++stamp_ == 0) {
    std::fill(node_stamp_.begin(), node_stamp_.end(), 0);
    std::fill(segment_stamp_.begin(), segment_stamp_.end(), 0);
    stamp_ = 1;
  }
  auto take = [&](const std::vector<int32_t>& list) {
    for (const int item : list) {
      if (stamps[item] == stamp_) continue;
      stamps[item] = stamp_;
      // Drops items that have died in the front but are still listed because their update has not
      // been called.
      if (live(item)) out.push_back(item);
    }
  };
  take(big);
  const Span s = span_of(box);
  bins.each_in(s.x0, s.y0, s.x1, s.y1, take);
  // Bin order and removals shuffle the lists; sorting makes the result independent of both.
  std::sort(out.begin(), out.end());
}

void FrontIndex::segments_in(const Box& box, std::vector<int>& out) {
  gather(segment_bins_, segment_big_, box, out, segment_stamp_, [this](int s) { return front_->cell_live(s); });
}

void FrontIndex::nodes_in(const Box& box, std::vector<int>& out) {
  gather(node_bins_, node_big_, box, out, node_stamp_, [this](int n) { return front_->node_live(n); });
}

// Raising the version makes the node's earlier entries lapse. A cosine of -2 or less, below any
// real cosine, therefore only takes the node out: after queue(7, 0.3) and queue(7, -2) the heap
// holds version 1 while the node is at version 2.
void FrontIndex::queue(int node, double cosine) {
  if (!built_ || node < 1) return;
  if (node >= static_cast<int>(version_.size())) version_.resize(static_cast<size_t>(node) + 1, 0);
  const uint32_t version = ++version_[node];
  if (cosine > -2) heap_.push({cosine, node, version});
}
