// A contour-like stream of filled triangles with their colour words appended to a load list,
// swapped in and written as a plot record section. Appends are read against the serial
// triad ("of_triad"); write_list against a plain buffered write of the same bytes
// ("of_plain_write": plain time over write_list time). Each figure is the fastest of the runs:
// on a shared machine a run that lost the processor says nothing about the code, and from
// the second run on the lists reuse freed blocks, as every redraw of a plot does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "../BenchTriad.h"
#include "draw/DrawList.h"
#include "text/BFile.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// As the canvas's band fill appends them: the band colour, then the triangle's points.
void append_triangles(DrawList& list, int n) {
  SPointVector p(3);
  for (int i = 0; i < n; ++i) {
    const float x = float(i % 1000) * 1e-3f, y = float(i / 1000) * 1e-3f;
    p[1] = {x, y};
    p[2] = {x + 1e-3f, y};
    p[3] = {x, y + 1e-3f};
    list.put_colors(14 + i % 127, 14 + i % 127);
    list.put_poly(DLpolyfill, p);
  }
}

void BM_TriangleStream(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::string path = "/tmp/varnoke-drawlist-bench-" + std::to_string(getpid());
  double append_s = 1e300, triad_s = 1e300, write_s = 1e300, plain_s = 1e300, bytes = 0;
  auto keep_fastest = [](double& best, double s) { best = std::min(best, s); };
  for (auto _ : state) {
    DrawList list;
    auto t0 = Clock::now();
    append_triangles(list, n);
    keep_fastest(append_s, seconds_since(t0));
    list.swap();
    bytes = 0;
    for (const DrawBlock* b = list.display_head(); b; b = b->next) bytes += 4.0 * b->write_count;
    // The triad over as many bytes as the list holds (24 bytes per element).
    const int elements = int(bytes / 24) + 1;
    bench_triad::TriadVectors v(elements);
    bench_triad::TriadData t = v.data();
    bench_triad::triad_kernel(&t, 1, elements, 1, 0);  // first touch of the pages
    t0 = Clock::now();
    bench_triad::triad_kernel(&t, 1, elements, 1, 0);
    benchmark::ClobberMemory();
    keep_fastest(triad_s, seconds_since(t0));
    {
      BFile out;
      out.create(1 << 16, path.c_str());
      t0 = Clock::now();
      DrawList::write_list(&list, out, 0);
      out.close_output();
      keep_fastest(write_s, seconds_since(t0));
    }
    {
      // The same words through the same stream, without the list's op decoding.
      BFile out;
      out.create(1 << 16, path.c_str());
      t0 = Clock::now();
      for (const DrawBlock* b = list.display_head(); b; b = b->next)
        for (int i = 0; i < b->write_count; ++i) out.write_int(int32_t(b->words[i]));
      out.close_output();
      keep_fastest(plain_s, seconds_since(t0));
    }
  }
  remove(path.c_str());
  const double append_rate = bytes / append_s, triad_rate = bytes / triad_s;
  state.counters["append_bytes_per_second"] =
      benchmark::Counter(append_rate, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
  state.counters["of_triad"] = append_rate / triad_rate;
  state.counters["of_plain_write"] = plain_s / write_s;
}

BENCHMARK(BM_TriangleStream)->Arg(1000000)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
