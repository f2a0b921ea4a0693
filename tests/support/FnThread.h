// Test helper: a BThread (a registered thread with its own record and trace stack) that
// runs a function.
#pragma once

#include <cstdio>
#include <functional>
#include <utility>

#include "base/BThread.h"

class FnThread : public BThread {
public:
  explicit FnThread(std::function<void()> fn) : BThread(stdout, stdout), fn_(std::move(fn)) {}

protected:
  void run() override { fn_(); }

private:
  std::function<void()> fn_;
};
