// Test helper: runs the independent page checker (tests/readers/check_pages.py under Debian's
// own python3, with xml.etree, numpy and ghostscript) on a plot page or print file and returns
// its exit status: 0 when the page or file holds what the arguments say. The arguments are
// one shell word each (quoted here), so points, texts and JSON pass through unchanged.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <string>

// One argument as a single-quoted shell word.
inline std::string page_check_word(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// check_pages.py MODE ARGS...; quiet sends its output away (for runs expected to fail).
inline int page_check(std::initializer_list<std::string> args, bool quiet = false) {
  const std::string here = __FILE__;
  const std::string script = here.substr(0, here.rfind("/support/")) + "/readers/check_pages.py";
  std::string command = "/usr/bin/python3 " + script;
  for (const std::string& a : args) command += " " + page_check_word(a);
  command += quiet ? " >/dev/null 2>&1" : " 2>&1";
  return std::system(command.c_str());
}
