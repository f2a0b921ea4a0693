// Reading the HISTORIES block of a transfer file back: the history times and, per history,
// its window, abscissa, names and series. Counts are checked against what the rest of the
// file can hold before anything is sized, as for every other block.
#include <algorithm>
#include <cstdint>

#include "base/TraceGuard.h"
#include "base/ThreadTable.h"
#include "text/TableToken.h"
#include "problem/Transfer.h"

namespace {
constexpr int bytes_per_number = 2;  // the shortest number with its separator
}

void Transfer::read_histories(int count) {
  TraceGuard trace(find_thread_record(-1), "Transfer::read_histories");
  checked_count(count, 8, "HISTORIES");
  const int ntimes = checked_count(read_integer(), bytes_per_number, "history times");
  token->skip_line();
  history_times.reserve(static_cast<size_t>(ntimes));
  for (int i = 1; i <= ntimes; ++i) history_times.push_back(read_number());
  auto read_series = [&](std::vector<double>& out, int n) {
    out.reserve(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) out.push_back(read_number());
  };
  BString name;
  auto read_text = [&](std::vector<std::string>& out) {
    if (!read_name(name)) invalid_file("Name Expected");
    out.emplace_back(name.c_str());
  };
  for (int h = 1; h <= count; ++h) {
    const int nvalues = checked_count(read_count_keyword(), bytes_per_number, "HISTORY");
    expect_keyword("HISTORY", "Expected HISTORY");
    const int npoints = checked_count(read_integer(), bytes_per_number, "history points");
    for (std::vector<double>& w : history_windows) w.push_back(read_number());
    history_sequences.push_back(read_integer());
    const int nabscissas = checked_count(read_integer(), bytes_per_number, "history abscissas");
    vstext.emplace_back();
    histaxis.emplace_back();
    if (nabscissas > 0) {
      if (!read_name(name)) invalid_file("Name Expected");
      vstext.back() = name.c_str();
      read_series(histaxis.back(), nabscissas);
    }
    const int series = npoints > 0 ? npoints : 1;
    // Every series takes at least its length in the file.
    const int64_t all_series = static_cast<int64_t>(nvalues) * series;
    checked_count(static_cast<int>(std::min<int64_t>(all_series, INT32_MAX)), bytes_per_number, "history series");
    attext.emplace_back();
    for (int j = 1; j <= npoints; ++j) read_text(attext.back());
    funtext.emplace_back();
    histdat.emplace_back(static_cast<size_t>(nvalues));
    for (auto& value : histdat.back()) {
      read_text(funtext.back());
      value.resize(static_cast<size_t>(series));
      for (std::vector<double>& s : value) read_series(s, checked_count(read_integer(), bytes_per_number, "series"));
    }
  }
}
