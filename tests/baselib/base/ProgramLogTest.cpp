// Program-log lines: prefix, elapsed-time texts, null log, concurrent whole lines.
#include "base/ProgramLog.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/GlobalData.h"
#include "support/LogCapture.h"

// The first field is unpadded and the hours field appears from 3,600,000 ms on: 3599999 gives
// "59:59.999", one more millisecond gives "1:00:00.000". 125250 is 2 * 60000 + 5 * 1000 + 250,
// hence "2:05.250". Hours do not roll over into days, as 25:01:01.001 shows.
TEST(GlobalData, ElapsedTexts) {
  struct Case {
    uint32_t ms;
    const char* text;
  } cases[] = {{0, "0:00.000"},          {125250, "2:05.250"},        {3599999, "59:59.999"},
               {3600000, "1:00:00.000"}, {90061001, "25:01:01.001"},  {999, "0:00.999"}};
  for (const Case& c : cases) {
    char buf[80];
    int n = GlobalData::format_elapsed_ms(buf, sizeof buf, c.ms);
    EXPECT_STREQ(buf, c.text) << c.ms;
    // The return value counts the characters without the terminating null, as snprintf does.
    EXPECT_EQ(n, static_cast<int>(strlen(c.text)));
  }
}

TEST(GlobalData, ClockAdvances) {
  uint32_t a = GlobalData::clock_ms();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  uint32_t b = GlobalData::clock_ms();
  // Unsigned subtraction stays right even if the clock wraps between the two readings. The lower
  // bound leaves 5 ms for a coarse clock, the upper one leaves room for a busy machine.
  EXPECT_GE(b - a, 15u);
  EXPECT_LT(b - a, 5000u);
}

TEST(ProgramLog, LineHasThreadIndexAndElapsedTime) {
  LogCapture log;
  uint32_t saved = log_origin();
  // An origin 125,250 ms in the past gives "2:05.25x" (the line takes a few ms at most).
  set_log_origin(GlobalData::clock_ms() - 125250);
  EXPECT_EQ(log_line("hello %d\n", 42), 0);
  log_thread_line(3, "from three\n");
  set_log_origin(saved);
  std::string text = log.text();
  // The match stops after the first decimal: starting from 2:05.250, the text keeps this prefix
  // for another 49 ms.
  EXPECT_EQ(text.rfind("[T 0] 2:05.2", 0), 0u) << text;
  EXPECT_NE(text.find(" hello 42\n[T 3] 2:05.2"), std::string::npos) << text;
  EXPECT_NE(text.find(" from three\n"), std::string::npos);
}

TEST(ProgramLog, NullLogWritesNothingAndReturnsZero) {
  FILE* saved = program_log_file();
  set_log_file(nullptr, false);
  EXPECT_EQ(log_line("silent\n"), 0);
  EXPECT_EQ(log_line_noflush("silent\n"), 0);
  log_thread_line(2, "silent\n");
  set_log_file(saved, false);
}

TEST(ProgramLog, OpenFallsBackToStandardOutput) {
  EXPECT_EQ(open_log_file("/nonexistent-dir/x/log.txt"), stdout);
  close_log_file(nullptr);  // harmless
}

TEST(ProgramLog, ConcurrentLinesNeverInterleave) {
  LogCapture log;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      // Four threads times 200 lines give the 800 newlines counted below. The alphabet at the end
      // of each line shows up a line that was cut by another.
      for (int i = 0; i < 200; ++i) log_thread_line(t, "line %d of %d abcdefghijklmnopqrstuvwxyz\n", i, t);
    });
  for (auto& th : threads) th.join();
  std::string text = log.text();
  size_t lines = 0, pos = 0;
  while ((pos = text.find('\n', pos)) != std::string::npos) {
    ++lines;
    ++pos;
  }
  EXPECT_EQ(lines, 800u);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    EXPECT_EQ(line.rfind("[T ", 0), 0u) << line;
    EXPECT_NE(line.find(" abcdefghijklmnopqrstuvwxyz"), std::string::npos) << line;
    start = end + 1;
  }
}
