// The box grid and the per-region array of grids.
#include "mesh/BoxGrid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/TraceGuard.h"

// Sorts item numbers into cubic boxes by position, so that items near a point come from a few
// lists. setup must run first: while nx is 0, the calls that take a point store nothing and return
// key 0. A point becomes clamped indices, these become a packed key, and move uses that key later
// to find the old box. gather leaves pointers to box lists in `gathered`, good only until the next
// setup or clear.
int BoxGrid::index_of(double p, double origin, int n) const {
  const double t = (p - origin) / delta;
  // Clamped before the conversion, so a point far outside (or not a number) cannot overflow.
  if (!(t >= 0)) return 1;
  // With n = 50, t = 49.5 gives box 50 and so does any larger t, so points outside the grid land
  // in its border boxes.
  if (t >= n) return n;
  return std::min(static_cast<int>(t) + 1, n);
}

double BoxGrid::setup(const DRect3& box, int reach_boxes, double wanted_delta) {
  TRACE_ROUTINE("BoxGrid::setup");
  clear();
  const double ex = box.xmax - box.xmin, ey = box.ymax - box.ymin, ez = box.zmax - box.zmin;
  double d = wanted_delta;
  if (!(d > 0) || !std::isfinite(d)) {
    // No usable box size: one box over the whole box.
    d = std::max({ex, ey, ez, 0.0}) * 1.01;
    if (!(d > 0) || !std::isfinite(d)) d = 1;
  }
  double cx, cy, cz;
  for (;;) {
    // The margin covers the origin shift of 0.001 * d made below. Counts stay doubles because a
    // tiny wanted size could need more boxes than an int holds. Extent 1 with d = 0.01 needs 101
    // boxes, so d becomes 0.0202 and the next pass needs 50.
    const double m = 0.002 * d;
    cx = std::floor((ex + m) / d) + 1;
    cy = std::floor((ey + m) / d) + 1;
    cz = std::floor((ez + m) / d) + 1;
    const double largest = std::max({cx, cy, cz});
    if (!(largest > max_boxes)) break;
    d *= static_cast<double>(static_cast<float>(largest) / 50.0f);
  }
  nx = std::max(1, static_cast<int>(cx));
  ny = std::max(1, static_cast<int>(cy));
  nz = std::max(1, static_cast<int>(cz));
  delta = d;
  origin_x = box.xmin - 0.001 * d;
  origin_y = box.ymin - 0.001 * d;
  origin_z = box.zmin - 0.001 * d;
  const int n = nx * ny * nz;
  boxes.Resize(n, n);
  for (int i = 1; i <= n; ++i) {
    boxes[i].length = 0;
    boxes[i].name = "box";
  }
  reach = reach_boxes;
  // Slot 0 is unused. The first gather raises stamp_ to 1, so no box looks gathered already.
  stamps_.assign(static_cast<size_t>(n) + 1, 0);
  stamp_ = 0;
  return delta;
}

void BoxGrid::clear() {
  // `gathered` points at lists held in `boxes`, so it is emptied before they go.
  gathered.release();
  boxes.Release(true);
  stamps_.clear();
  nx = ny = nz = 0;
}

void BoxGrid::gather_box(int s) {
  if (stamps_[s] == stamp_) return;
  stamps_[s] = stamp_;
  gathered.push(&boxes[s]);
}

int BoxGrid::key_of(const DPoint3& p) const {
  if (nx == 0) return 0;
  // Box (2,3,1) packs to 2 + 3*256 + 1*65536 = 66306. Indices run from 1 to 50, so each fits its
  // byte and no box has key 0.
  return pack(index_of(p.x, origin_x, nx), index_of(p.y, origin_y, ny), index_of(p.z, origin_z, nz));
}

int BoxGrid::add(int item, const DPoint3& p) {
  const int key = key_of(p);
  if (key != 0) box_of_key(key).push(item);
  return key;
}

int BoxGrid::add_unique(int item, const DPoint3& p) {
  const int key = key_of(p);
  if (key == 0) return 0;
  LVector& list = box_of_key(key);
  // Item 0 skips the search, so it can stand in a list more than once.
  if (item == 0 || list.find(item) == 0) list.push(item);
  return key;
}

int BoxGrid::move(int item, int old_key, const DPoint3& p) {
  const int key = key_of(p);
  if (key == old_key || key == 0) return key;
  const int oi = old_key & 255, oj = (old_key >> 8) & 255, ok = (old_key >> 16) & 255;
  // An old key of 0, or one outside this grid, names no box to remove from; the move is then a
  // plain append.
  if (oi >= 1 && oi <= nx && oj >= 1 && oj <= ny && ok >= 1 && ok <= nz)
    box(oi, oj, ok).remove_ordered(item);
  box_of_key(key).push(item);
  return key;
}

int BoxGrid::gather(const DPoint3& p, bool clear_first) {
  if (clear_first) gathered.length = 0;
  if (nx == 0) return 0;
  const int ci = index_of(p.x, origin_x, nx), cj = index_of(p.y, origin_y, ny),
            ck = index_of(p.z, origin_z, nz);
  // A list that starts empty takes a new stamp (all stamps are cleared when it wraps).
  if (gathered.length == 0 && ++stamp_ == 0) {
    // After a wrap, a leftover stamp could equal a reused number and hide its box from the gather.
    std::fill(stamps_.begin(), stamps_.end(), 0);
    stamp_ = 1;
  }
  // The point's own box goes first, so its items head the result; the loops meet it again and the
  // stamp skips it.
  gather_box(slot(ci, cj, ck));
  for (int i = std::max(1, ci - reach); i <= std::min(nx, ci + reach); ++i)
    for (int j = std::max(1, cj - reach); j <= std::min(ny, cj + reach); ++j)
      for (int k = std::max(1, ck - reach); k <= std::min(nz, ck + reach); ++k)
        gather_box(slot(i, j, k));
  // The caller walks every gathered list next: their reads start together here rather than
  // one after another.
  for (int b = 1; b <= gathered.length; ++b)
    if (gathered.data[b]->length > 0) __builtin_prefetch(&(*gathered.data[b])[1]);
  return pack(ci, cj, ck);
}

void BoxGrid::renumber(const LVector& map) {
  for (LVector& list : boxes) {
    int kept = 0;
    for (int t = 1; t <= list.length; ++t) {
      const int x = list[t];
      const int y = x >= 1 && x <= map.length ? map[x] : 0;
      // Compacts in place: kept never passes t, so no unread item is overwritten. Items 4, 7, 9
      // mapped to 2, 0, 5 leave 2, 5.
      if (y > 0) list[++kept] = y;
    }
    list.length = kept;
  }
}

void BoxGrid::print(FILE* file, const char* title) const {
  fprintf(file, "%s (%d,%d,%d) DELTA=%g\n", title ? title : "", nx, ny, nz, delta);
  fprintf(file, "BOXES\n");
  for (int k = 1; k <= nz; ++k)
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) {
        const LVector& list = boxes[slot(i, j, k)];
        if (list.length == 0) continue;
        fprintf(file, " (%d,%d,%d):", i, j, k);
        for (int t = 1; t <= list.length; ++t) fprintf(file, " %d", list[t]);
        fprintf(file, "\n");
      }
}

const char* BoxGrid::key_text(const uint8_t* key) {
  // The next call on the same thread overwrites this text, so print each key before asking for
  // another.
  thread_local char text[80];
  snprintf(text, sizeof text, "(%d,%d,%d)", key[0], key[1], key[2]);
  return text;
}

void BoxGrid::print_keys(FILE* file, const char* title, const BVector& keys) {
  fprintf(file, "%s", title ? title : "");
  const int n = keys.length / 3;
  for (int t = 1; t <= n; ++t) {
    if (t % 10 == 1) fprintf(file, "\n %d|", t);
    fprintf(file, " %s", key_text(&keys.data[3 * (t - 1) + 1]));
  }
  fprintf(file, "\n");
}

void BoxGridArray::resize(int n, int cap) {
  const int keep = std::max(n, cap);
  auto grown = std::make_unique<BoxGrid[]>(static_cast<size_t>(keep) + 1);
  // A capacity of 0 still means one grid, number 0, so a missing array is marked by -1 and the
  // loop does not run.
  const int old = grids_ ? capacity : -1;
  for (int r = 0; r <= std::min(old, keep); ++r) {
    BoxGrid& to = grown[r];
    BoxGrid& from = grids_[r];
    std::swap(to.reach, from.reach);
    std::swap(to.nx, from.nx);
    std::swap(to.ny, from.ny);
    std::swap(to.nz, from.nz);
    std::swap(to.delta, from.delta);
    std::swap(to.origin_x, from.origin_x);
    std::swap(to.origin_y, from.origin_y);
    std::swap(to.origin_z, from.origin_z);
    to.boxes.swap_header(from.boxes);
    to.gathered.swap_header(from.gathered);
  }
  grids_ = std::move(grown);
  capacity = static_cast<uint16_t>(keep);
  count = static_cast<uint16_t>(n);
}

void BoxGridArray::swap(BoxGridArray& other) {
  std::swap(count, other.count);
  std::swap(capacity, other.capacity);
  grids_.swap(other.grids_);
}

void BoxGridArray::release() {
  if (grids_)
    for (int r = 0; r <= capacity; ++r) grids_[r].clear();
  grids_.reset();
  count = capacity = 0;
}
