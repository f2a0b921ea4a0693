// Test entry: the toolkit's base library is initialised as the programs do it, and the
// program's signal handlers are installed.
#include <gtest/gtest.h>

#include <wx/init.h>

#include "base/Platform.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  wxInitializer toolkit;
  if (!toolkit.IsOk()) return 1;
  platform::set_signals();
  return RUN_ALL_TESTS();
}
