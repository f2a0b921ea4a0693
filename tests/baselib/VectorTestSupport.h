// Test helpers of the vector family tests: the text a print writes, and the message of the
// run-time error an operation raises (with the program log it wrote meanwhile).
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "LogCapture.h"
#include "RTException.h"

// What write prints to a file.
inline std::string captured(const std::function<void(FILE*)>& write) {
  FILE* f = tmpfile();
  write(f);
  fflush(f);
  std::string out(static_cast<size_t>(ftell(f)), '\0');
  rewind(f);
  if (!out.empty() && fread(out.data(), 1, out.size(), f) != out.size()) out.clear();
  fclose(f);
  return out;
}

// The message of the RTException that body raises ("" when none is raised, "category N: ..."
// when the category is not 1); the program log written meanwhile goes to log_text when given.
inline std::string raised(const std::function<void()>& body, std::string* log_text = nullptr) {
  LogCapture log(true);
  std::string message;
  try {
    body();
  } catch (const RTException& e) {
    message = e.message() ? e.message() : "";
    if (e.category() != stop_exec) message = "category " + std::to_string(e.category()) + ": " + message;
  }
  if (log_text) *log_text = log.text();
  return message;
}
