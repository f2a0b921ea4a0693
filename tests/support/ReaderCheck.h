// Test helper: runs the independent readers' check of an exported file (tests/readers/
// check_exports.py under Debian's own python3, which has vtk9, meshio, netCDF4 and numpy)
// and returns its exit status: 0 when the readers recover what the test wrote.
#pragma once

#include <cstdlib>
#include <string>

inline int reader_check(const std::string& args, bool quiet = false) {
  const std::string here = __FILE__;
  const std::string script = here.substr(0, here.rfind("/support/")) + "/readers/check_exports.py";
  const std::string command = "/usr/bin/python3 " + script + " " + args + (quiet ? " >/dev/null 2>&1" : " 2>&1");
  return std::system(command.c_str());
}
