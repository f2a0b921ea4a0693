// Test helper: points the calling thread's own log (where a job's failing trees are written)
// at a temporary file for the life of the object and returns what was written to it. The
// program log is left where it is.
#pragma once

#include <functional>
#include <string>

#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "support/ThreadFileCapture.h"
#include "support/LogCapture.h"

using OwnLogCapture = ThreadFileCapture<&ThreadRecord::log_file>;

// As raised() (support/Raised.h), but the program log alone is captured (and dropped): the
// thread's own log stays where the caller pointed it, an OwnLogCapture for instance.
inline std::string raised_keeping_own_log(const std::function<void()>& body) {
  LogCapture program_log(false);
  try {
    body();
  } catch (const RTException& e) {
    std::string message = e.message() ? e.message() : "";
    if (e.category() != stop_exec) message = "category " + std::to_string(e.category()) + ": " + message;
    return message;
  }
  return "";
}
