// Test helper: a problem record parsed from a script text and reached through a problem
// handle, as evaluators expect, with the stage-dependent controls the parse stage looks up.
#pragma once

#include <memory>
#include <string>

#include "job/Control.h"
#include "problem/PDEData.h"
#include "support/ScriptRun.h"

struct ParsedProblem {
  explicit ParsedProblem(const std::string& text) {
    message = s.run(text);
    slot.reset(&s.problem);
    PDEData& p = s.problem;
    p.handle = &slot;
    p.quiet = true;
    p.errlim_param = Control::find_magic(&p, "ERRLIM");
    p.xerrlim_param = Control::find_magic(&p, "XERRLIM");
    p.terrlim_param = Control::find_magic(&p, "TERRLIM");
    p.order_param = Control::find_magic(&p, "ORDER");
  }
  ~ParsedProblem() { (void)slot.release(); }
  ParsedProblem(const ParsedProblem&) = delete;
  ParsedProblem& operator=(const ParsedProblem&) = delete;
  PDEData& p() { return s.problem; }
  ScriptRun s;
  std::unique_ptr<PDEData> slot;  // borrows the script's record
  std::string message;  // "" when the script was accepted
};
