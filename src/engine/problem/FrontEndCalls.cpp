// The shared record of the recording front-end fakes (see FrontEndCalls.h).
#include "problem/FrontEndCalls.h"

#include <mutex>

namespace {
std::mutex calls_lock;
std::vector<std::string>& calls() {
  static std::vector<std::string> list;
  return list;
}
}  // namespace

void record_front_end_call(std::string line) {
  std::lock_guard<std::mutex> hold(calls_lock);
  calls().push_back(std::move(line));
}

std::vector<std::string> front_end_calls() {
  std::lock_guard<std::mutex> hold(calls_lock);
  return calls();
}

void clear_front_end_calls() {
  std::lock_guard<std::mutex> hold(calls_lock);
  calls().clear();
}
