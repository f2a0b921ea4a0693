// The start and the run of the desktop benchmarks: the toolkit on the X display the session
// gives (tests/support/gui-session.sh), then Google Benchmark over the registered cases.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>

#include <wx/app.h>
#include <wx/init.h>

namespace gui_bench {

// The toolkit with its GUI under a plain application object; false (with the reason on
// stderr) when there is no display.
inline bool start_toolkit(int& argc, char** argv) {
  wxDisableAsserts();
  wxApp::SetInstance(new wxApp);
  if (wxEntryStart(argc, argv)) return true;
  fprintf(stderr, "the toolkit did not start (is DISPLAY set?)\n");
  return false;
}

// Runs the benchmarks the command line selects; 1 on an argument it does not know.
inline int run_benchmarks(int& argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace gui_bench
