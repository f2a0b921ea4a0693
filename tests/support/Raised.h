// Test helper: the message of the run-time error a piece of code raises, with the program log
// and the thread's own log it wrote meanwhile.
#pragma once

#include <functional>
#include <string>

#include "base/RTException.h"
#include "support/LogCapture.h"

// The message of the RTException that body raises ("" when none is raised, "category N: ..."
// when the category is not stop_exec). The program log and the thread's own log written
// meanwhile (one file) go to log_text when given, and never to the test's output.
inline std::string raised(const std::function<void()>& body, std::string* log_text = nullptr) {
  LogCapture log(true);
  std::string message;
  try {
    body();
  } catch (const RTException& e) {
    message = e.message() ? e.message() : "";
    if (e.category() != stop_exec)
      message = "category " + std::to_string(e.category()) + ": " + message;
  }
  if (log_text) *log_text = log.text();
  return message;
}
