// Tests of the job thread: its state machine driven by scripted stages, the error handlers,
// the service team and the job files, with the test's main thread draining the task queue.
#include "job/PDEThread.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "base/GlobalData.h"
#include "base/OutOfMemory.h"
#include "base/ThreadTable.h"
#include "eval/EvaluatorPool.h"
#include "expr/ThreadWorkspace.h"
#include "job/JobState.h"
#include "problem/FrontEnd.h"
#include "problem/TaskList.h"
#include "support/CompMeshFixtures.h"
#include "support/DialogRecord.h"
#include "support/JobRun.h"
#include "support/TempDir.h"

namespace {

// What the scripted parse stage does.
enum class Raise {
  none, exec, segv, parse, close, now, cat104, integer, foreign, sys, no_memory, worker_no_memory
};
// Set by the test thread and read by the job thread inside the parse stage, hence atomic. A test
// sets it before run_command, and after SetUp, which puts it back to none.
std::atomic<Raise> raise_kind{Raise::none};
std::atomic<int> team_size{0};
// Counts entries to the parse stage, raising or not, so a test can tell that a failed run was not
// tried again.
std::atomic<int> parses{0};

// The cases that only call a raiser have no break: they rely on Exec_Error, throw_stop_close and
// throw_stop_now leaving by exception. If Exec_Error returned, control would run on into the
// SIGSEGV case.
int scripted_parse(PDEData*) {
  ++parses;
  switch (raise_kind.load()) {
    case Raise::none: return PDEParsed;
    case Raise::exec: Exec_Error("boom");
    // In a threaded program raise() signals the calling thread, here the job thread, so the fault
    // arrives where a real one in a stage would. The return is reached only if the signal handler
    // itself returns.
    case Raise::segv: raise(SIGSEGV); return PDEParsed;
    case Raise::parse: throw RTException("Line 3 Col 1: bad", stop_parse);
    case Raise::close: throw_stop_close();
    case Raise::now: throw_stop_now();
    case Raise::cat104: throw RTException("Finish Iteration", stop_resits);
    case Raise::integer: throw 7;
    case Raise::foreign: throw std::runtime_error("foreign");
    case Raise::sys: throw RTException("disk", sys_err);
    case Raise::no_memory: throw std::bad_alloc();
    // What a team raises for a worker whose allocation failed.
    case Raise::worker_no_memory: throw RTException(out_of_memory_text, stop_exec);
  }
  return PDEParsed;
}

// The job whose team the scripted mesh stage looks at, and what it saw on each call.
std::atomic<PDEThread*> watched{nullptr};
// Plain vectors, filled on the job thread. The test thread clears them before the run starts and
// reads them only after the job is idle again, so they need no lock.
std::vector<const ServiceThreadVector*> teams_seen;
std::vector<int> team_sizes;
std::atomic<int> definitions{0};

// Workers whose evaluation workspace is bound to the job's problem slot with an empty pool.
std::atomic<int> bound_workers{0};
// Runs on the team's workers, so it only reads the worker's own record and bumps an atomic. The
// workspace is compared with the address of the job's problem pointer, not with the record it
// points to: that address stays the same when a re-definition puts a new record in the slot.
void count_bound(void* slot, int, int, int, ThreadIndex index) {
  const ThreadWorkspace* ws = get_thread_record(index)->workspace;
  if (ws && ws->problem == slot && ws->pool->top == 0) ++bound_workers;
}

// Grid stages that found the job thread's own workspace bound to the job's problem slot.
std::atomic<int> job_thread_bound{0};

std::atomic<int> records_in_step{0};  // records whose stage and batch flag are the thread's
// Stands in for the mesher and records what the job has set up by the time gridding starts. It
// runs on the job thread, so ThreadWorkspace::current() is that thread's own workspace. The tested
// job must be in watched before the run begins.
int watching_gridgen(PDEData* problem) {
  PDEThread* job = watched.load();
  if (problem->stage == job->stage && problem->batch == job->batch_child) ++records_in_step;
  const ThreadWorkspace* own = ThreadWorkspace::current();
  if (own && own->problem == &job->problem) ++job_thread_bound;
  teams_seen.push_back(job->service_team.get());
  // A job without a team is recorded as size 0, which keeps this list in step with teams_seen, one
  // entry per call.
  team_sizes.push_back(job->service_team ? job->service_team->count() : 0);
  if (job->service_team) job->service_team->parallel_service(count_bound, &job->problem, 0, "count_bound");
  return PDEGridded;
}

// One re-definition, then done.
int redefine_once(PDEData*) { return ++definitions == 1 ? PDEDefined : PDEDone; }

// A file that cannot be opened gives an empty string, not an error. Where the existence of a file
// is the point, the tests ask access or stat instead.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

class PDEThreadTest : public JobRun {
protected:
  // Also called by hand at the head of each pass in the tests that loop over cases, so whatever
  // one case changes and the next relies on has to be reset here.
  void SetUp() override {
    JobRun::SetUp();
    raise_kind = Raise::none;
    parses = 0;
    stages.parse = scripted_parse;
  }
  // The results of unlink are ignored: a test need not have made all three files, and after a loop
  // that calls TearDown itself the final call finds them already gone.
  void TearDown() override {
    for (const char* f : {"job_log.txt", "job.pg8", "job_debug.txt"}) unlink(dir.file(f).c_str());
  }
};

TEST_F(PDEThreadTest, CloseWhileIdleEndsTheLoopAndClearsTheInterrupt) {
  auto thread = make();
  EXPECT_EQ(thread->state.load(), PDEIdle);
  close(thread);
  EXPECT_EQ(front_end_calls(), (std::vector<std::string>{"editmode 8", "activetab 0", "closejob"}));
}

TEST_F(PDEThreadTest, HaltWhileIdleRunsDoneAndReturnsToIdle) {
  auto thread = make();
  // Waits for the first idle state, so that the halt meets a waiting thread and not one still
  // starting up.
  drain_until_idle(0);
  thread->request_halt();
  drain_until_idle(1);
  EXPECT_EQ(thread->state.load(), PDEIdle);
  // The first two calls belong to the first idle state and the last two to the return to it. The
  // single editmode 8 between them comes from the pass through PDEDone.
  EXPECT_EQ(front_end_calls(),
            (std::vector<std::string>{"editmode 8", "activetab 0", "editmode 8", "editmode 8",
                                      "activetab 0"}));
  close(thread);
}

TEST_F(PDEThreadTest, AFullRunWalksTheStatesInOrderAndLogsTheirNamesWithTiming) {
  options.timing = true;
  auto thread = make();
  thread->threads = 8;
  thread->run_command(0);
  drain_until_idle(1);
  EXPECT_EQ(front_end_calls(),
            (std::vector<std::string>{"editmode 8", "activetab 0", "clearplotpanel 1",
                                      "editmode 4", "activetab 1", "editmode 2",
                                      "displayplotgroup 0", "editmode 8", "editmode 8",
                                      "activetab 0"}));
  EXPECT_EQ(thread->service_team, nullptr);  // stopped at PDEDone
  ASSERT_NE(thread->problem, nullptr);         // kept for the plots
  // The log is read after the close because the last names looked for, PDEClose and Stop Time, are
  // written while the job closes.
  close(thread);
  const std::string log = read_file(dir.file("job_log.txt"));
  size_t at = 0;
  for (const char* name : {"PDENamed", "PDEDefined", "PDEParsed", "PDEGridded", "PDEAnalyzed",
                           "PDESolved", "PDEEndStage", "PDEDone", "Problem Time:", "PDEIdle",
                           "PDEClose", "Stop Time:"}) {
    // Each search starts at the previous hit, so the names must appear in this order. A PDEIdle
    // logged before the run, for example, lies ahead of PDENamed and cannot stand for the one
    // expected after Problem Time.
    const size_t found = log.find(name, at);
    ASSERT_NE(found, std::string::npos) << name << "\n" << log;
    at = found;
  }
  // The column header must be the second thing in the log: it starts right after the first
  // newline.
  EXPECT_EQ(log.find("Format:\n +   wall | charged | \n +  clock |   CPU   | ...progress data...).\n"),
            log.find('\n') + 1);
  const std::string debug = read_file(dir.file("job_debug.txt"));
  EXPECT_NE(debug.find("\n" + std::string(64, '=') + "\n===  "), std::string::npos);
}

TEST_F(PDEThreadTest, TheTeamIsMadeOncePerJobAndReboundOnRedefinition) {
  stages.gridgen = watching_gridgen;
  stages.nextstage = redefine_once;
  teams_seen.clear();
  team_sizes.clear();
  // The counters are globals that outlive a test, so they start from zero here. With definitions
  // left at 2, redefine_once would answer PDEDone at once and the mesh stage would run a single
  // time.
  definitions = 0;
  bound_workers = 0;
  job_thread_bound = 0;
  records_in_step = 0;
  auto thread = make();
  // The thread already exists but has no run yet, so this store comes before the mesh stage loads
  // the pointer.
  watched = thread.get();
  thread->threads = 8;
  thread->run_command(0);
  drain_until_idle(1);
  // Read after the job is idle again: the stage calls happened before its idle hand-over.
  ASSERT_EQ(teams_seen.size(), 2u);
  EXPECT_NE(teams_seen[0], nullptr);
  // The same address in both calls shows that the team was kept across the re-definition, not
  // stopped and made anew.
  EXPECT_EQ(teams_seen[0], teams_seen[1]);
  EXPECT_EQ(team_sizes, (std::vector<int>{8, 8}));
  // 8 workers seen in 2 mesh stages give 16. A team bound only when it was made, or to the old
  // record, would give less.
  EXPECT_EQ(bound_workers.load(), 16) << "every worker's workspace is bound at each start-up";
  EXPECT_EQ(job_thread_bound.load(), 2) << "the job thread's own workspace is bound at each definition";
  EXPECT_EQ(records_in_step.load(), 2) << "each new record takes the thread's stage and batch flag";
  EXPECT_EQ(thread->service_team, nullptr);
  close(thread);
}

TEST_F(PDEThreadTest, WithoutTimingNoStateNamesAreLogged) {
  auto thread = make();
  thread->run_command(0);
  drain_until_idle(1);
  close(thread);
  EXPECT_EQ(read_file(dir.file("job_log.txt")).find("PDEParsed"), std::string::npos);
}

// One row of the error table. A null dialog asserts that no box was shown, while a null call
// leaves the front-end calls unchecked.
struct HandlerCase {
  Raise kind;
  bool quiet;
  const char* dialog;  // start of the one box shown, or null for none
  const char* call;    // a front-end call that must have been made
  bool closes;         // the job closed itself
};

TEST_F(PDEThreadTest, EachErrorCategoryHasItsTextsAndNextState) {
  const HandlerCase cases[] = {
      {Raise::exec, false, "halt job: ***** Error: boom\n", "editmode 1", false},
      {Raise::exec, true, nullptr, nullptr, true},
      {Raise::segv, false, "halt job: *****  Memory Protection Fault SIGNAL 11", "editmode 1", false},
      {Raise::parse, false, nullptr, "catch_parserror |Line 3 Col 1: bad", false},
      {Raise::close, false, nullptr, nullptr, true},
      {Raise::now, false, "warning Interrupt: Program Stopped by User!", "editmode 1", false},
      {Raise::cat104, false, "halt job: ***** Finish Iteration\n", "editmode 1", false},
      {Raise::integer, false,
       "halt Exception: PDEThread has caught an INT=7 exception.\nProblem will terminate.",
       nullptr, false},
      {Raise::foreign, false,
       "halt Exception: PDEThread has caught an unknown exception.\nProblem will terminate.",
       nullptr, true},
      // A failed allocation is a run error of its own, with a text that says what happened.
      {Raise::no_memory, false,
       "halt job: ***** Out of memory: the run needs more memory than the system can give it.\n",
       "editmode 1", false},
      {Raise::no_memory, true, nullptr, nullptr, true},
  };
  for (const HandlerCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // Every row needs fresh records, since the checks below expect exactly one dialog and one
    // parse for that row alone. Options are changed after this call and before make(), which hands
    // them to the job.
    SetUp();
    options.quiet = c.quiet;
    auto thread = make();
    raise_kind = c.kind;
    thread->run_command(0);
    if (c.closes) {
      // A job that closes itself does not come back to idle, so waiting for idle would not end
      // here. The wait is for the closed-job record to name this thread.
      drain_until([&] { return closed_job().load() == thread.get(); });
      EXPECT_EQ(thread->state.load(), PDEEnded);
      // The job has already closed, so the object is only destroyed, without the close() that the
      // idle branch needs.
      thread.reset();
    } else {
      drain_until_idle(1);
      EXPECT_EQ(thread->state.load(), PDEIdle);
      EXPECT_EQ(parses.load(), 1);  // never repeated
      close(thread);
    }
    if (c.dialog) {
      ASSERT_EQ(dialog_texts().size(), 1u);
      // rfind with position 0 can match only at the start, so this tests a prefix. The rest of the
      // text, which may vary, is left open.
      EXPECT_EQ(dialog_texts()[0].rfind(c.dialog, 0), 0u) << dialog_texts()[0];
    } else {
      EXPECT_TRUE(dialog_texts().empty());
    }
    if (c.call) {
      EXPECT_TRUE(has(front_end_calls(), c.call)) << c.call;
    }
    TearDown();
  }
}

// Memory that stays exhausted makes the close fail as well: the job still ends once, with
// the message once, instead of running the failing close again and again.
TEST_F(PDEThreadTest, AnAllocationThatKeepsFailingEndsTheJobOnce) {
  // The same failure comes in two forms: bad_alloc thrown on the job thread itself, and the run
  // error a team raises for a worker, which carries only the text. Both must end alike.
  for (Raise kind : {Raise::no_memory, Raise::worker_no_memory}) {
    SCOPED_TRACE(static_cast<int>(kind));
    SetUp();
    options.quiet = true;
    // With quiet set, a run error makes the job close itself. This stage then fails in that very
    // close, which is where a job could go round in circles.
    stages.close = [](PDEData*) { throw std::bad_alloc(); };
    auto thread = make();
    raise_kind = kind;
    thread->run_command(0);
    drain_until([&] { return closed_job().load() == thread.get(); });
    EXPECT_EQ(thread->state.load(), PDEEnded);
    // The outcome stays that of the run error, though the close failed after it.
    EXPECT_EQ(thread->outcome.load(), stop_exec);
    EXPECT_EQ(parses.load(), 1);
    thread.reset();
    const std::string log = read_file(dir.file("job_log.txt"));
    const std::string text = "***** Out of memory: the run needs more memory than the system can give it.";
    const size_t first = log.find(text);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(text, first + 1), std::string::npos) << log;
    TearDown();
  }
}

// While a job of the script lives, a second one in the same folder is refused before it
// opens any file; once the first is gone the script runs again.
TEST_F(PDEThreadTest, ASecondJobOfTheScriptInTheFolderIsRefused) {
  auto first = make();
  first->run_command(0);
  drain_until_idle(1);
  // Snapshot of the first job's log. It is compared again after the refusal, so that a second job
  // which emptied or added to the file would show.
  const std::string log = read_file(dir.file("job_log.txt"));
  auto second = PDEThread::create(BString(script.c_str()), false, nullptr, options, stages);
  ASSERT_NE(second, nullptr);
  // A refusal still returns an object, with failed set. It has no running job, so it is destroyed
  // below without close().
  EXPECT_TRUE(second->failed);
  ASSERT_EQ(dialog_texts().size(), 1u);
  EXPECT_EQ(dialog_texts()[0],
            "halt Error: Job job is already running in this folder: its log " + dir.file("job_log.txt") + " is in use.");
  second.reset();
  EXPECT_EQ(read_file(dir.file("job_log.txt")), log);
  close(first);
  auto again = make();
  EXPECT_FALSE(again->failed);
  close(again);
}

TEST_F(PDEThreadTest, AStopNowLogsTheUserInterrupt) {
  auto thread = make();
  raise_kind = Raise::now;
  thread->run_command(0);
  drain_until_idle(1);
  close(thread);
  EXPECT_NE(read_file(dir.file("job_log.txt")).find("|  User Interrupt\n"), std::string::npos);
}

// The error count belongs to the thread and carries over from run to run. The first system error
// shows a box and returns to idle; the second closes the job without another box, so the dialog
// count stays at 1.
TEST_F(PDEThreadTest, TheSecondSystemErrorClosesTheJob) {
  auto thread = make();
  raise_kind = Raise::sys;
  thread->run_command(0);
  drain_until_idle(1);
  EXPECT_EQ(dialog_texts().size(), 1u);
  thread->run_command(0);
  drain_until([&] { return closed_job().load() == thread.get(); });
  EXPECT_EQ(thread->sys_errors, 2);
  EXPECT_EQ(dialog_texts().size(), 1u);
  thread.reset();
}

TEST_F(PDEThreadTest, TheRestartFileIsWrittenOnlyAfterANormalRun) {
  options.autotransfer = true;
  stages.parse = [](PDEData* p) {
    p->AUTOTRANSFER = 1;
    return scripted_parse(p);
  };
  // The run's mesh: two cells of the unit square (the restart file holds it).
  static NumberedSquare square(1, 1);
  stages.gridgen = [](PDEData* p) -> int {
    p->mesh = &square.mesh;
    return PDEGridded;
  };
  auto thread = make();
  thread->run_command(0);
  drain_until_idle(1);
  const std::string restart = dir.file("job_restart.xfr");
  const std::string text = read_file(restart);
  EXPECT_NE(text.find(" 2 CELLS {"), std::string::npos) << text;
  // The first run's file is removed, so a file found after the failing run could only have been
  // written by that run.
  unlink(restart.c_str());
  raise_kind = Raise::exec;
  thread->run_command(0);
  drain_until_idle(0);
  EXPECT_NE(access(restart.c_str(), F_OK), 0);
  close(thread);
}

TEST_F(PDEThreadTest, AStopTestBetweenStagesStopsTheRun) {
  auto thread = make();
  drain_until_idle(0);
  // The interrupt is stored before the semaphore is posted: the post wakes the idle thread, which
  // must find the request already there. No run_command is involved.
  thread->interrupt = interrupt_stop_test;
  thread->idle_sem.post("PDEThreadTest");
  drain_until_idle(1);
  EXPECT_EQ(thread->state.load(), PDEIdle);
  close(thread);
}

// Only the last dot splits off the extension, so b.c.pde gives the name b.c and the extension
// .pde. With consolidated output the log, plot and debug files go to a folder named after the
// script, b.c_output, beside it.
TEST_F(PDEThreadTest, NamesComeFromTheScriptPath) {
  mkdir(dir.file("a").c_str(), 0755);
  script = dir.file("a/b.c.pde");
  options.consolidate_output = true;
  auto thread = make();
  EXPECT_STREQ(thread->folder.c_str(), (dir.path() + "/a/").c_str());
  EXPECT_STREQ(thread->name.c_str(), "b.c");
  EXPECT_STREQ(thread->extension.c_str(), ".pde");
  EXPECT_STREQ(thread->log_path.c_str(), (dir.path() + "/a/b.c_output/b.c_log.txt").c_str());
  EXPECT_STREQ(thread->plot_path.c_str(), (dir.path() + "/a/b.c_output/b.c.pg8").c_str());
  EXPECT_STREQ(thread->debug_path.c_str(), (dir.path() + "/a/b.c_output/b.c_debug.txt").c_str());
  struct stat st {};
  ASSERT_EQ(stat(dir.file("a/b.c_output").c_str(), &st), 0);
  // The mask keeps only the bits outside 0755, so a stricter umask still passes: 0700 leaves 0,
  // whereas 0775 leaves 020 and fails.
  EXPECT_EQ(st.st_mode & 0777 & ~0755u, 0u);  // never wider than 0755
  // find_file: the output folder's copy first, then the script folder.
  TempDir::write_file(dir.file("a/b.c_output/x.dat"), "1");
  TempDir::write_file(dir.file("a/x.dat"), "2");
  mkdir(dir.file("a/sub").c_str(), 0755);
  TempDir::write_file(dir.file("a/sub/y.dat"), "3");
  BString out;
  EXPECT_EQ(thread->find_file(BString("x.dat"), out), 1);
  EXPECT_STREQ(out.c_str(), (dir.path() + "/a/b.c_output/x.dat").c_str());
  EXPECT_EQ(thread->find_file(BString("sub/y.dat"), out), 1);
  EXPECT_STREQ(out.c_str(), (dir.path() + "/a/sub/y.dat").c_str());
  EXPECT_EQ(thread->find_file(BString("none.dat"), out), 0);
  close(thread);
  // The debug file held the thread's start line, so it stays.
  EXPECT_EQ(access(dir.file("a/b.c_output/b.c_debug.txt").c_str(), F_OK), 0);
  for (const char* f : {"a/b.c_output/x.dat", "a/b.c_output/b.c_debug.txt", "a/x.dat",
                        "a/sub/y.dat"})
    unlink(dir.file(f).c_str());
  // rmdir removes only empty folders, so the files go first and the parent folder comes last.
  for (const char* d : {"a/sub", "a/b.c_output", "a"}) rmdir(dir.file(d).c_str());
}

TEST_F(PDEThreadTest, AScriptWithoutFolderUsesTheWorkingFolder) {
  // The working folder belongs to the whole process, so it is saved here and put back at the end
  // for the tests that follow.
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  script = "job.pde";
  auto thread = make();
  EXPECT_STREQ(thread->folder.c_str(), (dir.path() + "/").c_str());
  close(thread);
  ASSERT_EQ(chdir(old), 0);
}

TEST_F(PDEThreadTest, AnUnwritableFolderFailsWithoutAThread) {
  // The folder is never created. The result is an object with failed set, which needs no close().
  script = dir.file("missing/job.pde");
  auto thread = PDEThread::create(BString(script.c_str()), false, nullptr, options, stages);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(thread->failed, 1);
}

TEST_F(PDEThreadTest, LogLinesCarryTheTimeColumnsAndBecomeOneLine) {
  auto thread = make();
  thread->run_command(0);
  drain_until_idle(1);
  thread->log_line("two\nparts");
  close(thread);
  const std::string log = read_file(dir.file("job_log.txt"));
  const size_t at = log.find("two parts\n");
  ASSERT_NE(at, std::string::npos) << log;
  // Steps back to the start of the line that holds the text. If it were the first line, rfind
  // would give npos and adding 1 would wrap to 0, still the right start.
  const size_t start = log.rfind('\n', at) + 1;
  // The two columns are wall clock and charged CPU time in whole seconds, so the expected text
  // holds while both are under one second.
  EXPECT_EQ(log.substr(start, at - start), " +    0:00|     0:00| ");
}

// Seconds are cut, not rounded: 59999 ms is 0:59. From 3600000 ms an hour field appears, and both
// forms fill eight characters, so the log columns stay aligned.
TEST(FormatElapsed, MinutesUnderAnHourThenHours) {
  const struct { uint32_t ms; const char* text; } cases[] = {
      {59999, "    0:59"}, {60000, "    1:00"}, {3600000, " 1:00:00"}, {120, "    0:00"}};
  for (const auto& c : cases) {
    char buffer[80];
    GlobalData::format_elapsed(buffer, sizeof buffer, c.ms);
    EXPECT_STREQ(buffer, c.text) << c.ms;
  }
  char ms[80];
  // This form adds the milliseconds as three digits and has no leading blanks: 120 ms gives
  // 0:00.120, where the plain form shows 0:00.
  GlobalData::format_elapsed_ms(ms, sizeof ms, 120);
  EXPECT_STREQ(ms, "0:00.120");
}

}  // namespace
