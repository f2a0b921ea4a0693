// Indexing a stored plot file of 10^4 groups (three plots each, 100 line segments in each
// data list) beside a plain buffered read of the same bytes; both report bytes per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "plot/PlotFileIndex.h"
#include "support/PlotFileWrite.h"
#include "text/BFile.h"

namespace {

// The initializer of the local static runs on the first call and writes the fixture; later calls
// return the same path. Both benchmarks call this before their timed loop, so writing the file is
// not measured.
const std::string& fixture_path() {
  static const std::string path = [] {
    char name[] = "/tmp/plotindexbench-XXXXXX";
    // mkstemp creates the file and overwrites the X's in place, so name must be a writable array;
    // only the path is needed afterwards, so the descriptor is closed.
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    FixtureFile f;
    for (int g = 1; g <= 10000; ++g) {
      FixtureGroup group;
      group.step = g;
      for (int p = 1; p <= 3; ++p) group.plots.push_back({p, "plot", 1, 100});
      f.groups.push_back(group);
    }
    write_plot_fixture(name, f);
    std::atexit([] { std::remove(fixture_path().c_str()); });
    return std::string(name);
  }();
  return path;
}

void BM_IndexPlotFile(benchmark::State& state) {
  const std::string& path = fixture_path();
  int64_t bytes = 0;
  for (auto _ : state) {
    BFile in;
    in.open(1 << 20, path.c_str());
    PlotFileIndex index;
    index.read_header(in, 8);
    index.index(in);
    // 10000 must match the group loop in fixture_path; a different count is reported as an error
    // instead of a rate.
    if (index.group_count() != 10000) state.SkipWithError("wrong group count");
    bytes += in.file_size();
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_IndexPlotFile)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_PlainRead(benchmark::State& state) {
  const std::string& path = fixture_path();
  static char buffer[1 << 16];
  int64_t bytes = 0;
  for (auto _ : state) {
    BFile in;
    in.open(1 << 20, path.c_str());
    int64_t n = 0;
    // The loop ends at the first read that returns zero or less, so n counts exactly the bytes
    // delivered.
    for (int got; (got = in.read_bytes(buffer, sizeof buffer)) > 0;) n += got;
    benchmark::DoNotOptimize(n);
    bytes += n;
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
