// FormChoice: the trials, the decisive first pair, the choice by each form's least recent
// time, the retries and their gaps, and what one slow run changes (nothing) against a form
// that stays slow (it is left), driven by given times.
#include "sparse/FormChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Form = FormChoice::Form;

// Runs the choice for the given number of runs, each form taking the time that time(run,
// form) gives, and returns the forms taken ('s' serial, 't' team).
template <class Time>
std::string drive(FormChoice& choice, int runs, const Time& time) {
  std::string taken;
  for (int k = 0; k < runs; ++k) {
    const Form form = choice.next();
    taken += form == FormChoice::team ? 't' : 's';
    choice.record(form, time(k, form));
  }
  return taken;
}

TEST(FormChoiceTest, TakesTheFasterFormAfterItsTrials) {
  struct Case {
    const char* name;
    double serial, team;
    const char* taken;  // the first ten runs
  };
  const Case cases[] = {
      // Far faster: the trials end after the first pair.
      {"team by far", 3.0, 1.0, "sttttttttt"},
      // A little faster: all six trials, then the team form.
      {"team a little", 1.2, 1.0, "stststtttt"},
      {"serial faster", 1.0, 2.0, "stststssss"},
      {"equal times take the team", 1.0, 1.0, "stststtttt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormChoice choice;
    const std::string taken =
        drive(choice, 10, [&](int, Form f) { return f == FormChoice::team ? c.team : c.serial; });
    EXPECT_EQ(taken, c.taken);
  }
}

TEST(FormChoiceTest, RetriesComeFurtherApartTheMoreTheOtherFormLoses) {
  struct Case {
    const char* name;
    double serial, team;
    int gap;
  };
  const Case cases[] = {
      // The difference over a hundredth of the faster time, in runs.
      {"team three times faster", 3.0, 1.0, 200},
      {"serial twice as fast", 1.0, 2.0, 100},
      {"close: the least gap", 1.2, 1.0, FormChoice::retry_gap},
      {"far apart: the largest gap", 100.0, 1.0, FormChoice::max_retry_gap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormChoice choice;
    const std::string taken = drive(choice, 3 * c.gap + 40, [&](int, Form f) {
      return f == FormChoice::team ? c.team : c.serial;
    });
    EXPECT_EQ(choice.gap(), c.gap);
    // After the trials, gap runs of the faster form, then one of the other.
    const char faster = c.team < c.serial ? 't' : 's';
    size_t k = c.serial > c.team * FormChoice::decisive_ratio ? 2 : FormChoice::trial_runs;
    for (int retry = 0; retry < 3; ++retry) {
      SCOPED_TRACE(retry);
      EXPECT_EQ(taken.substr(k, static_cast<size_t>(c.gap)), std::string(static_cast<size_t>(c.gap), faster));
      k += static_cast<size_t>(c.gap);
      EXPECT_NE(taken[k], faster);
      ++k;
    }
  }
}

TEST(FormChoiceTest, OneSlowRunKeepsTheChoiceAndAFormThatStaysSlowIsLeft) {
  struct Case {
    const char* name;
    int slow_runs;     // the team form takes 5.0 in these runs from run 20 on
    int serial_after;  // the first run after run 20 that takes the serial form (-1: none)
  };
  const Case cases[] = {
      {"one slow run", 1, -1},
      {"slow runs fewer than the window", FormChoice::window - 1, -1},
      // Every time in the window slow: the next run is serial.
      {"slow for the whole window", 1000, FormChoice::window},
  };
  constexpr int slow_from = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormChoice choice;
    auto time = [&](int k, Form f) {
      if (f == FormChoice::serial) return 3.0;
      return k >= slow_from && k < slow_from + c.slow_runs ? 5.0 : 1.0;
    };
    // The runs before the first retry.
    const std::string taken = drive(choice, FormChoice::retry_gap + 2, time);
    const size_t first_serial = taken.find('s', static_cast<size_t>(slow_from));
    if (c.serial_after < 0)
      EXPECT_EQ(first_serial, std::string::npos) << taken;
    else
      EXPECT_EQ(first_serial, static_cast<size_t>(slow_from + c.serial_after)) << taken;
  }
}

TEST(FormChoiceTest, ARetryReplacesTheRetriedFormsTimes) {
  // The serial form is the faster in the trials (gap 100); the team form, retried, has got
  // faster and is taken from then on (gap 100 again); the serial form's retry is slow, and
  // its time replaces its old ones.
  FormChoice choice;
  auto time = [&](int k, Form f) {
    if (f == FormChoice::team) return k < FormChoice::trial_runs ? 2.0 : 0.5;
    return k < 150 ? 1.0 : 9.0;
  };
  const std::string taken = drive(choice, 220, time);
  EXPECT_EQ(taken.substr(0, 8), "stststss");
  EXPECT_EQ(taken.substr(105, 3), "stt");
  EXPECT_EQ(taken.substr(206, 3), "tst");
  EXPECT_DOUBLE_EQ(choice.estimate(FormChoice::team), 0.5);
  EXPECT_DOUBLE_EQ(choice.estimate(FormChoice::serial), 9.0);
  EXPECT_EQ(choice.gap(), FormChoice::max_retry_gap);
}

TEST(FormChoiceTest, ResetStartsTheTrialsAgain) {
  FormChoice choice;
  drive(choice, 20, [](int, Form f) { return f == FormChoice::team ? 1.0 : 3.0; });
  choice.reset();
  EXPECT_EQ(choice.estimate(FormChoice::team), 1e300);
  EXPECT_EQ(choice.next(), FormChoice::serial);
}

}  // namespace
