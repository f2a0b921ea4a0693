// ASK USER through whole scripts: the question goes to the program as task 48 with its
// caption and prompt, and the answer (or the default, or 0) is the constant the script reads;
// a job thread waits for the main thread to run the task.
#include "script/PDEAskActions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/IDRecord.h"
#include "problem/TaskList.h"
#include "support/ScriptRun.h"

namespace {

std::string script(const char* value) {
  return std::string("VARIABLES u\nDEFINITIONS w = ") + value +
         "\nEQUATIONS u: div(grad(u)) + w = 0\nBOUNDARIES\n"
         "REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n";
}

// What the last task 48 was asked, and the answer it gives (none: the value stays).
struct Asked {
  std::string caption, prompt;
  double initial = -1;
};
Asked last_asked;
double answer = 0;
bool answers = false;

void ask_handler(const TaskRecord& r) {
  auto* value = static_cast<double*>(r.pointer1);
  last_asked = {static_cast<const char*>(r.pointer2), static_cast<const char*>(r.pointer3), *value};
  if (answers) *value = answer;
}

TEST(PDEAskActions, TheAnswerOrTheDefaultIsTheValue) {
  task_list().set_handler(task_get_double, ask_handler);
  const struct {
    const char* value;
    bool answers;
    const char* prompt;
    double initial;
    double definition;
  } cases[] = {
      {"ASK USER('Width', 2)", false, "Width", 2, 2},
      {"ASK USER('Width')", false, "Width", 0, 0},
      {"ASK USER('Wid' + 'th', 1 + 1)", true, "Width", 2, 7.5},
  };
  for (const auto& c : cases) {
    answers = c.answers;
    answer = 7.5;
    ScriptRun s;
    ASSERT_EQ(s.run(script(c.value)), "") << c.value;
    EXPECT_EQ(last_asked.caption, "Enter a numeric value") << c.value;
    EXPECT_EQ(last_asked.prompt, c.prompt) << c.value;
    EXPECT_EQ(last_asked.initial, c.initial) << c.value;
    const Tree* w = s.record("W")->tree;
    EXPECT_EQ(w->val, c.definition) << c.value;
  }
  task_list().set_handler(task_get_double, nullptr);
}

// A parse on another thread waits on its own reply until the main thread has run the task.
TEST(PDEAskActions, AJobThreadWaitsForTheMainThread) {
  task_list().set_handler(task_get_double, ask_handler);
  answers = true;
  answer = 3;
  std::atomic<bool> done{false};
  std::string message;
  double value = 0;
  std::thread job([&] {
    ScriptRun s;
    message = s.run(script("ASK USER('Depth', 1)"));
    if (IDRecord* r = s.record("W")) value = r->tree->val;
    done = true;
  });
  while (!done) {
    if (task_list().pushes().wait_timeout("PDEAskActionsTest", 5)) task_list().run_all(0);
  }
  job.join();
  EXPECT_EQ(message, "");
  EXPECT_EQ(value, 3);
  EXPECT_EQ(last_asked.prompt, "Depth");
  task_list().set_handler(task_get_double, nullptr);
}

}  // namespace
