// Tests of the problem record's poll point: each interrupt word's answer and acknowledgement,
// and a pause that waits until the word changes.
#include "problem/PDEData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/RTException.h"
#include "support/LogCapture.h"

namespace {

TEST(PDEData, TickAnswersTheInterruptWord) {
  struct Case {
    int word;
    int category;  // 0: returns
    const char* message;
    int after;
  };
  const Case cases[] = {{0, 0, nullptr, 0},
                        {2, stop_exec, "TEST_STOP INTERRUPT", 5},
                        {3, stop_close, nullptr, 5},
                        {4, stop_now, nullptr, 5},
                        {5, 0, nullptr, 5}};
  LogCapture log;
  for (const Case& c : cases) {
    PDEData pde;
    pde.interrupt_word = c.word;
    int category = 0;
    std::string message;
    try {
      pde.tick();
    } catch (const RTException& e) {
      category = e.category();
      message = e.message() ? e.message() : "";
    }
    EXPECT_EQ(category, c.category) << c.word;
    if (c.message) {
      EXPECT_EQ(message, c.message);
    }
    EXPECT_EQ(pde.interrupt_word.load(), c.after) << c.word;
    EXPECT_EQ(pde.ticks, 1);
  }
}

TEST(PDEData, PauseWaitsUntilTheWordChanges) {
  PDEData pde;
  pde.interrupt_word = 1;
  std::thread resume([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pde.interrupt_word = 0;
  });
  const auto start = std::chrono::steady_clock::now();
  pde.tick();
  resume.join();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  EXPECT_EQ(pde.interrupt_word.load(), 0);
}

}  // namespace
