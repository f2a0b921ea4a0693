// Benchmark helper: the size of a written file and the per-cell counters of the export and
// transfer benchmarks (cells per second, file bytes per cell).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

inline size_t file_size(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return 0;
  fseek(f, 0, SEEK_END);
  const long n = ftell(f);
  fclose(f);
  return static_cast<size_t>(n);
}

// Bytes per cell only when a file was written (bytes above 0).
inline void per_cell(benchmark::State& state, int64_t cells, size_t bytes) {
  state.counters["cells_per_s"] = benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsIterationInvariantRate);
  if (bytes) state.counters["bytes_per_cell"] = static_cast<double>(bytes) / static_cast<double>(cells);
}
