// Test helper: one problem record parsed from a script text through the lexer, the driver and
// the semantic actions, with lookups of the names it declared.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "problem/PDEData.h"
#include "script/PDEParser.h"
#include "script/PDEParserData.h"
#include "support/Raised.h"
#include "support/ThreadLog.h"
#include "text/symtab.h"

class ScriptRun {
public:
  ScriptRun() { problem.scopes.nest(); }
  ~ScriptRun() { problem.scopes.release(true); }
  ScriptRun(const ScriptRun&) = delete;
  ScriptRun& operator=(const ScriptRun&) = delete;

  // "" when the script is accepted, else the error as raised() gives it; also kept in message.
  std::string run(const std::string& text) {
    ThreadLog quiet(nullptr);
    EXPECT_TRUE(data.initialize("s.pde", text.c_str()));
    data.require_end = 1;
    message = raised([&] { parser.parse(); });
    return message;
  }
  // The record of a declared name, null when none.
  IDRecord* record(const char* name) {
    BString n(name);
    return static_cast<IDRecord*>(problem.scopes.find(n, n.hash()));
  }

  PDEData problem;
  PDEParserData data{&problem};
  PDEParser parser{data};
  std::string message;
};
