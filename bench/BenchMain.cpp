// Benchmark entry: the toolkit's base library is initialised and the signal handlers are
// installed as the programs do it, then Google Benchmark runs.
#include <benchmark/benchmark.h>

#include <wx/init.h>

#include "base/Platform.h"

int main(int argc, char** argv) {
  wxInitializer toolkit;
  if (!toolkit.IsOk()) return 1;
  platform::set_signals();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
