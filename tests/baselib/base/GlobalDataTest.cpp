// Tests of the settings record: construction values and the duration formats.
#include "base/GlobalData.h"

#include <cmath>
#include <regex>
#include <string>

#include <gtest/gtest.h>

TEST(GlobalDataTest, ConstructionSetsTheFixedNumbersAndTexts) {
  GlobalData g;
  // The value 2^-52 is the gap between 1.0 and the next double. It is a power of two, so an exact
  // comparison works without a tolerance.
  EXPECT_EQ(g.epsilon, std::ldexp(1.0, -52));
  EXPECT_EQ(g.side_panel_width, 180);
  EXPECT_EQ(g.thread_cap, 24);
  EXPECT_EQ(g.major_version, 8);
  EXPECT_STREQ(g.version.c_str(), "8.00/L64");
  EXPECT_STREQ(g.version_copy.c_str(), "8.00/L64");
  EXPECT_STREQ(g.name_version.c_str(), "Varnoke 8.00");
  EXPECT_STREQ(g.help_file.c_str(), "Varnoke8.chm");
  EXPECT_EQ(std::string(g.version_line.c_str()), std::string("Varnoke ") + g.version_stamp.c_str());
  // Build time "hh:mm:ss" and date "Mmm dd yyyy".
  const std::string stamp = "[0-9][0-9]:[0-9][0-9]:[0-9][0-9] [A-Z][a-z][a-z] [ 0-9][0-9] [0-9]{4}";
  EXPECT_TRUE(std::regex_match(g.version_stamp.c_str(), std::regex("Version 8\\.00/L64  " + stamp)))
      << g.version_stamp.c_str();
  EXPECT_TRUE(std::regex_match(g.build_stamp.c_str(),
                               std::regex(" Linux64  [0-9:]{8}  [A-Z][a-z][a-z] [ 0-9][0-9] [0-9]{4}")))
      << g.build_stamp.c_str();
  EXPECT_STREQ(g.initialmesh_suffix, "_initialmesh.xfr");
  EXPECT_STREQ(g.restart_suffix, "_restart.xfr");
  EXPECT_STREQ(g.output_folder, "_output/");
  EXPECT_STREQ(g.log_suffix.c_str(), "_log.txt");
  EXPECT_STREQ(g.pg8_ext.c_str(), ".pg8");
  // Flags that are 0 or 1 add up to 0 exactly when all five are clear, so one sum covers them.
  EXPECT_EQ(g.quit_when_done + g.run_on_start + g.minimized + g.quiet + g.running, 0);
}

TEST(GlobalDataTest, DurationsChangeFormAtOneHour) {
  struct Case {
    uint32_t ms;
    const char* time;
    const char* elapsed;
    const char* elapsed_ms;
  } cases[] = {
      {0, "0:00", "    0:00", "0:00.000"},
      {61001, "1:01", "    1:01", "1:01.001"},
      {3599999, "59:59", "   59:59", "59:59.999"},
      {3600000, "1:00:00", " 1:00:00", "1:00:00.000"},
      {90061001, "25:01:01", "25:01:01", "25:01:01.001"},
  };
  // The largest case is 25 h (90000000 ms) plus 61001 ms, so it reads 25:01:01.001: hours run on
  // past a day. Fractions are cut, not rounded, as 3599999 ms stays at 59:59. The elapsed form
  // pads on the left to eight characters, as in four blanks before 0:00.
  for (const Case& c : cases) {
    char text[80];
    GlobalData::format_time(text, sizeof text, c.ms);
    EXPECT_STREQ(text, c.time) << c.ms;
    GlobalData::format_elapsed(text, sizeof text, c.ms);
    EXPECT_STREQ(text, c.elapsed) << c.ms;
    GlobalData::format_elapsed_ms(text, sizeof text, c.ms);
    EXPECT_STREQ(text, c.elapsed_ms) << c.ms;
  }
}

TEST(GlobalDataTest, ElapsedTimeWrapsAndAMarkOfZeroGivesTheClock) {
  const uint32_t before = GlobalData::clock_ms();
  const uint32_t clock = GlobalData::elapsed_ms(0);
  // The earlier reading is subtracted from the later one in unsigned arithmetic, so the check also
  // holds if the clock passes 2^32 in between.
  EXPECT_LE(clock - before, 1000u);
  // A mark just ahead of the clock wraps to a large difference modulo 2^32.
  const uint32_t ahead = GlobalData::elapsed_ms(GlobalData::clock_ms() + 10000);
  // If no time passes between the two calls, the result is 2^32 - 10000, one more than the bound
  // 2^32 - 10001. Each millisecond that does pass raises it further.
  EXPECT_GT(ahead, 0xFFFFFFFFu - 10000u);
}
