// Test helper: runs the independent line-plot page checker (tests/readers/check_lineout.py,
// on top of the page checker, under Debian's own python3 with numpy) on an SVG page and
// returns its exit status: 0 when the page holds what the arguments say.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "support/PageCheck.h"

inline int lineout_check(std::initializer_list<std::string> args) {
  const std::string here = __FILE__;
  const std::string script = here.substr(0, here.rfind("/support/")) + "/readers/check_lineout.py";
  std::string command = "/usr/bin/python3 " + script;
  for (const std::string& a : args) command += " " + page_check_word(a);
  return std::system((command + " 2>&1").c_str());
}
