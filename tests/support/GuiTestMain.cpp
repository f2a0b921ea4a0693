// Entry of the in-process GUI tests: the toolkit with its GUI (on the X display the test
// launcher made) under the program's application object, whose start-up is not run; the
// program's signal handlers, task bodies and the basis and quadrature tables; each test then builds the windows it needs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <wx/app.h>
#include <wx/init.h>

#include "base/Platform.h"
#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "problem/TaskList.h"
#include "shell/DesktopTasks.h"
#include "shell/Varnoke.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  wxDisableAsserts();
  wxApp::SetInstance(new wxw::Varnoke);
  if (!wxEntryStart(argc, argv)) {
    fprintf(stderr, "the toolkit did not start (is DISPLAY set? run through tests/support/gui-session.sh)\n");
    return 1;
  }
  platform::set_signals();
  // The tables a job's run uses, as the program's start-up builds them.
  if (!QuadratureTable) Quadrature::build_table();
  Basis::init_tables();
  wxw::install_desktop_tasks(task_list());
  const int status = RUN_ALL_TESTS();
  // The toolkit's clean-up waits for every thread it knows to end. Once in CI a notebook test
  // program, all its tests passed, never came back from it; should that happen again the
  // program ends after 30 s with its tests' status and says so, instead of running into the
  // test timeout.
  std::thread([status] {
    std::this_thread::sleep_for(std::chrono::seconds(30));
    fprintf(stderr, "the toolkit's clean-up did not end within 30 s: ending with the tests' status %d\n", status);
    fflush(stderr);
    _exit(status);
  }).detach();
  wxEntryCleanup();
  return status;
}
