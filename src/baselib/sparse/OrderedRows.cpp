// In-order copy of a sparse matrix's rows: layout, refresh and the scatter test.
#include "sparse/OrderedRows.h"

#include <algorithm>
#include <cstring>

#include "base/ServiceThreadVector.h"

OrderedRows::~OrderedRows() { clear_headers(); }

void OrderedRows::clear_headers() {
  if (!headers_) return;
  for (int i = 0; i <= n_; ++i) {
    headers_[i].keys = nullptr;
    headers_[i].values = nullptr;
    headers_[i].length = 0;
  }
}

bool OrderedRows::scattered(const LDVector* rows, int n) {
  int out_of_order = 0;
  for (int i = 2; i <= n; ++i) {
    const LDVector& a = rows[i - 1];
    const LDVector& b = rows[i];
    if (!a.values || !b.values) continue;
    // Consecutive allocations of both rows' arrays put b's values at most a few row sizes
    // past a's (allocator headers and rounding included).
    const auto step = reinterpret_cast<intptr_t>(b.values) - reinterpret_cast<intptr_t>(a.values);
    const intptr_t reach =
        2 * static_cast<intptr_t>(sizeof(int32_t) + sizeof(double)) * (a.limit() + b.limit() + 2) +
        256;
    if (step <= 0 || step > reach) ++out_of_order;
  }
  return out_of_order > n / 8;
}

bool OrderedRows::lay_out(const LDVector* rows, int n, ServiceThreadVector* team) {
  // The rows' pairs lie back to back after one leading spare pair, so that a product streams
  // nothing but pairs. A header's entry 0 is then the previous row's last pair (row 1's is the
  // spare): the headers are read only, and their readers start at entry 1.
  int64_t total = 1;
  for (int i = 1; i <= n; ++i) total += rows[i].length;
  if (total > max_pairs + 1) return false;
  if (!headers_ || n != n_) {
    clear_headers();
    headers_ = std::make_unique<LDVector[]>(static_cast<size_t>(n) + 1);
    starts_ = std::make_unique_for_overwrite<int32_t[]>(static_cast<size_t>(n) + 2);
    n_ = n;
  }
  // Left unset here: the copy below writes every pair (and first touches the pages on the
  // threads that copy them).
  if (total != pairs_ || !keys_) {
    keys_ = LargeArray<int32_t>(static_cast<size_t>(total));
    values_ = LargeArray<double>(static_cast<size_t>(total));
    pairs_ = total;
  }
  keys_[0] = 0;
  values_[0] = 0.0;
  headers_[0].keys = keys_.get();
  headers_[0].values = values_.get();
  headers_[0].length = 0;
  starts_[0] = 0;
  int32_t at = 0;  // row i's pairs at at + 1 .. at + length
  for (int i = 1; i <= n; ++i) {
    starts_[i] = at;
    at += rows[i].length;
  }
  starts_[n + 1] = at;
  // The headers and pairs row by row, in row chunks on the team.
  struct Record {
    const LDVector* rows;
    LDVector* headers;
    const int32_t* starts;
    int32_t* keys;
    double* values;
  } record{rows, headers_.get(), starts_.get(), keys_.get(), values_.get()};
  ServiceKernel kernel = [](void* data, int first, int last, int, ThreadIndex) {
    const Record& rec = *static_cast<Record*>(data);
    for (int i = first; i <= last; ++i) {
      const LDVector& r = rec.rows[i];
      LDVector& h = rec.headers[i];
      const int32_t start = rec.starts[i];
      h.keys = rec.keys + start;
      h.values = rec.values + start;
      h.length = r.length;
      if (r.length > 0) {
        std::memcpy(h.keys + 1, r.keys + 1, sizeof(int32_t) * static_cast<size_t>(r.length));
        std::memcpy(h.values + 1, r.values + 1, sizeof(double) * static_cast<size_t>(r.length));
      }
    }
  };
  ServiceThreadVector::run_shared(team, kernel, &record, n, "OrderedRows::lay_out");
  ++layouts_;
  return true;
}

namespace {

struct RefreshRecord {
  const LDVector* rows;
  LDVector* copy;
};

}  // namespace

bool OrderedRows::refresh(const LDVector* rows, int n, ServiceThreadVector* team) {
  bool same_lengths = headers_ && n == n_;
  for (int i = 1; same_lengths && i <= n; ++i) same_lengths = headers_[i].length == rows[i].length;
  if (!same_lengths) return lay_out(rows, n, team);
  // Same lengths: the arrays stay where they are; a row whose columns changed takes them.
  RefreshRecord record{rows, headers_.get()};
  ServiceKernel kernel = [](void* data, int first, int last, int, ThreadIndex) {
    const RefreshRecord& r = *static_cast<RefreshRecord*>(data);
    for (int i = first; i <= last; ++i) {
      const LDVector& a = r.rows[i];
      LDVector& h = r.copy[i];
      const size_t len = static_cast<size_t>(a.length);
      if (len == 0) continue;
      if (std::memcmp(h.keys + 1, a.keys + 1, sizeof(int32_t) * len) != 0)
        std::memcpy(h.keys + 1, a.keys + 1, sizeof(int32_t) * len);
      std::memcpy(h.values + 1, a.values + 1, sizeof(double) * len);
    }
  };
  ServiceThreadVector::run(team, kernel, &record, n, "OrderedRows::refresh");
  return true;
}
