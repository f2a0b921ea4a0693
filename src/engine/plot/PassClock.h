// Milliseconds since a pass began, for the timing lines of the plot-mesh passes.
#pragma once

#include <chrono>

class PassClock {
public:
  int elapsed() const {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start_)
                                .count());
  }

private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
