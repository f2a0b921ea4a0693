// Bins of the live nodes and segments of a 2D front and the queue of vertices waiting to be
// worked on, so that the front searches (lens test, nearest node ahead, wall hit, sharpest
// vertex) look at the few front pieces near a point instead of the whole front.
#pragma once

#include <cstdint>
#include <queue>
#include <unordered_map>
#include <vector>

#include "geometry/DPoint.h"

class FrontMesh;

class FrontIndex {
public:
  // A box in the mapped plane.
  struct Box {
    double xmin, ymin, xmax, ymax;
  };

  // Bins every live node and segment of the front by its mapped position (axes u and v);
  // the bin size follows the mean segment length.
  void build(const FrontMesh& front, const DPoint3& u, const DPoint3& v);
  void clear();
  // Bins the front again with the same axes (after a renumbering); the queue starts empty.
  void rebuild(const FrontMesh& front) { build(front, u_, v_); }
  bool ready() const { return built_; }

  // Puts the node (or segment) in the bins of its present position; a dead one leaves them.
  void node_moved(int node);
  void segment_moved(int segment);

  // The live segments (nodes) whose bins meet the box, ascending and each once. A piece
  // inside the box is always listed; others near it may be.
  void segments_in(const Box& box, std::vector<int>& out);
  void nodes_in(const Box& box, std::vector<int>& out);

  // ---- The vertex queue: largest cosine first, the lowest node number on ties.
  // Files the node with its cosine under the node's next version; older entries lapse.
  void queue(int node, double cosine);
  // The top entry whose version is the node's current one and that `usable` accepts;
  // lapsed and refused entries are dropped. 0 when none is left.
  template <class Usable>
  int queue_top(Usable usable) {
    while (!heap_.empty()) {
      const Entry& e = heap_.top();
      if (e.node < static_cast<int>(version_.size()) && version_[e.node] == e.version && usable(e.node, e.cosine))
        return e.node;
      heap_.pop();
    }
    return 0;
  }

private:
  // Bins are addressed by integer cell coordinates: those over the front's box when it was
  // binned (with a margin) are a flat array, found by index; any others are kept by key, and
  // only while they hold something. Which bins list an item does not depend on where they
  // are kept, so the searches find the same pieces either way.
  class Bins {
  public:
    void clear();
    // Flat bins for cells x0..x0+nx-1 by y0..y0+ny-1 (none when nx or ny is 0).
    void lay_out(int x0, int y0, int nx, int ny);
    // The bin of a cell, null when it holds nothing (or was never made).
    std::vector<int32_t>* find(int i, int j);
    // The bin of a cell, made when missing.
    std::vector<int32_t>& at(int i, int j);
    // Lets go of a kept bin that has emptied (flat bins stay).
    void release(int i, int j);
    // Calls take(list) for every bin holding something inside the cells of span (each
    // bin once).
    template <class Take>
    void each_in(int x0, int y0, int x1, int y1, Take take) const;

  private:
    bool flat(int i, int j) const { return i >= x0_ && i < x0_ + nx_ && j >= y0_ && j < y0_ + ny_; }
    static uint64_t key(int i, int j) {
      return (static_cast<uint64_t>(static_cast<uint32_t>(i)) << 32) | static_cast<uint32_t>(j);
    }
    int x0_ = 0, y0_ = 0, nx_ = 0, ny_ = 0;
    std::vector<std::vector<int32_t>> flat_;
    std::unordered_map<uint64_t, std::vector<int32_t>> kept_;
  };
  struct Span {
    int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // x1 < x0: not binned
    bool big = false;                          // listed with the long pieces instead
  };
  struct Entry {
    double cosine;
    int32_t node;
    uint32_t version;
    bool operator<(const Entry& o) const {  // the heap's top is the largest
      return cosine != o.cosine ? cosine < o.cosine : node > o.node;
    }
  };
  DPoint2 mapped(int node) const;
  Span span_of(const Box& box) const;
  int cell(double x, double lo) const;
  void unbin(Bins& bins, std::vector<int32_t>& big, Span& span, int item);
  void bin(Bins& bins, std::vector<int32_t>& big, Span& span, int item);
  template <class Live>
  void gather(const Bins& bins, const std::vector<int32_t>& big, const Box& box, std::vector<int>& out,
              std::vector<uint32_t>& stamps, Live live);

  const FrontMesh* front_ = nullptr;
  DPoint3 u_{1, 0, 0}, v_{0, 1, 0};
  bool built_ = false;
  double x0_ = 0, y0_ = 0, size_ = 1;
  Bins node_bins_, segment_bins_;
  // Pieces spanning more bins than `max_span` (long segments beside short ones).
  std::vector<int32_t> node_big_, segment_big_;
  std::vector<Span> node_span_, segment_span_;
  std::vector<uint32_t> node_stamp_, segment_stamp_;
  uint32_t stamp_ = 0;
  std::priority_queue<Entry> heap_;
  std::vector<uint32_t> version_;
};
