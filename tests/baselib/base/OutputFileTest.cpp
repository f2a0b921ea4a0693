// Output files appear whole or not at all: the replace form's temporary and rename, the
// append form's single write, and every way a write can end early.
#include "base/OutputFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

std::set<std::string> names_in(const TempDir& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.path().c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    closedir(d);
  }
  return names;
}

// Lowers the file-size limit for one scope (writes beyond it fail with EFBIG instead of
// killing the process), so a full disk can be imitated without one.
class SizeLimit {
public:
  explicit SizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~SizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_handler_);
  }

private:
  rlimit saved_{};
  sighandler_t old_handler_;
};

TEST(OutputFileTest, ReplaceAppearsOnlyAtCommit) {
  TempDir dir;
  const std::string target = dir.file("heat.tbl");
  OutputFile out;
  ASSERT_TRUE(out.open(target.c_str()));
  fprintf(out.stream(), "x=%d\n", 1);
  out.write_text("end\n");
  const std::string temporary = out.temporary_path();
  EXPECT_EQ(temporary.rfind(target + OutputFile::temporary_suffix, 0), 0u);
  EXPECT_EQ(names_in(dir).size(), 1u);  // only the temporary
  EXPECT_TRUE(TempDir::read_file(target).empty());
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(TempDir::read_file(target), "x=1\nend\n");
  EXPECT_EQ(names_in(dir), std::set<std::string>{"heat.tbl"});
  struct stat facts;
  ASSERT_EQ(stat(target.c_str(), &facts), 0);
  EXPECT_EQ(facts.st_mode & 0777, 0644u);
  EXPECT_FALSE(out.commit());  // nothing left to commit
}

TEST(OutputFileTest, ReplaceKeepsOldContentUntilCommitAndItsPermissions) {
  TempDir dir;
  const std::string target = dir.file("run.xfr");
  TempDir::write_file(target, "old run\n");
  chmod(target.c_str(), 0600);
  OutputFile out;
  ASSERT_TRUE(out.open(target.c_str()));
  out.write_text("new run\n");
  EXPECT_EQ(TempDir::read_file(target), "old run\n");
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(TempDir::read_file(target), "new run\n");
  struct stat facts;
  ASSERT_EQ(stat(target.c_str(), &facts), 0);
  EXPECT_EQ(facts.st_mode & 0777, 0600u);
}

// An error or a stop raised while the file is written, an explicit discard and a reopen all
// leave the last complete file and no temporary.
TEST(OutputFileTest, UnfinishedOutputLeavesTheOldFile) {
  enum { thrown, discarded, reopened };
  for (int way : {thrown, discarded, reopened}) {
    SCOPED_TRACE(way);
    TempDir dir;
    const std::string target = dir.file("a.p01");
    TempDir::write_file(target, "complete\n");
    try {
      OutputFile out;
      ASSERT_TRUE(out.open(target.c_str()));
      out.write_text("half");
      if (way == thrown) throw std::runtime_error("stop");
      if (way == discarded) out.discard();
      if (way == reopened) {
        ASSERT_TRUE(out.open(dir.file("b.p01").c_str()));
        out.discard();
      }
      EXPECT_FALSE(out.commit());
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(TempDir::read_file(target), "complete\n");
    EXPECT_EQ(names_in(dir), std::set<std::string>{"a.p01"});
  }
}

TEST(OutputFileTest, KilledWriterLeavesTheLastRunsFile) {
  TempDir dir;
  const std::string target = dir.file("poisson_initialmesh.xfr");
  TempDir::write_file(target, "last run\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OutputFile out;
    if (out.open(target.c_str())) {
      out.write_text("cut short");
      fflush(out.stream());
    }
    raise(SIGKILL);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(TempDir::read_file(target), "last run\n");
}

TEST(OutputFileTest, FailuresAreReportedAndLeaveNothing) {
  TempDir dir;
  OutputFile out;
  // Missing folder: nothing to create.
  EXPECT_FALSE(out.open(dir.file("none/x.tbl").c_str()));
  EXPECT_STREQ(out.error_text(), "No such file or directory");
  EXPECT_FALSE(out.is_open());
  EXPECT_FALSE(out.open(dir.file("none/x.tbl").c_str(), OutputFile::append));
  EXPECT_STREQ(out.error_text(), "No such file or directory");
  EXPECT_FALSE(out.open(""));
  EXPECT_STREQ(out.error_text(), "No file name");
  // A folder in the way of the rename.
  const std::string folder = dir.file("taken");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ASSERT_TRUE(out.open(folder.c_str()));
  out.write_text("data");
  EXPECT_FALSE(out.commit());
  EXPECT_STREQ(out.error_text(), "Is a directory");
  EXPECT_EQ(names_in(dir), std::set<std::string>{"taken"});
}

TEST(OutputFileTest, FullDiskKeepsTheOldFile) {
  TempDir dir;
  const std::string target = dir.file("big.tbl");
  TempDir::write_file(target, "old\n");
  const std::string block(200000, 'v');
  OutputFile out;
  {
    SizeLimit limit(65536);
    ASSERT_TRUE(out.open(target.c_str()));
    out.write(block.data(), block.size());
    EXPECT_FALSE(out.commit());
  }
  EXPECT_STREQ(out.error_text(), "File too large");
  EXPECT_EQ(TempDir::read_file(target), "old\n");
  EXPECT_EQ(names_in(dir), std::set<std::string>{"big.tbl"});
}

TEST(OutputFileTest, AppendWritesTheBlockOnlyAtCommit) {
  TempDir dir;
  const std::string target = dir.file("merged.tbl");
  TempDir::write_file(target, "frame 1\n");
  OutputFile out;
  ASSERT_TRUE(out.open(target.c_str(), OutputFile::append));
  fprintf(out.stream(), "frame %d\n", 2);
  EXPECT_EQ(TempDir::read_file(target), "frame 1\n");
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(TempDir::read_file(target), "frame 1\nframe 2\n");
  ASSERT_TRUE(out.open(target.c_str(), OutputFile::append));
  out.write_text("frame 3\n");
  out.discard();
  EXPECT_EQ(TempDir::read_file(target), "frame 1\nframe 2\n");
  // Appending to a file that does not exist yet creates it.
  ASSERT_TRUE(out.open(dir.file("fresh.tbl").c_str(), OutputFile::append));
  out.write_text("first\n");
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(TempDir::read_file(dir.file("fresh.tbl")), "first\n");
}

// A block that does not fit is cut back off: the file keeps exactly its earlier frames.
TEST(OutputFileTest, FailedAppendIsCutBack) {
  TempDir dir;
  const std::string target = dir.file("merged.tbl");
  TempDir::write_file(target, "frame 1\n");
  const std::string block(200000, 'w');
  OutputFile out;
  {
    SizeLimit limit(65536);
    ASSERT_TRUE(out.open(target.c_str(), OutputFile::append));
    out.write(block.data(), block.size());
    EXPECT_FALSE(out.commit());
  }
  EXPECT_STREQ(out.error_text(), "File too large");
  EXPECT_EQ(TempDir::read_file(target), "frame 1\n");
  ASSERT_TRUE(out.open("/dev/full", OutputFile::append));
  out.write_text("x");
  EXPECT_FALSE(out.commit());
  EXPECT_STREQ(out.error_text(), "No space left on device");
}

// A temporary is named after its target and the process writing it, so that a later run can
// tell an abandoned one from one still being written.
TEST(OutputFileTest, TheTemporaryNamesItsWriter) {
  TempDir dir;
  const std::string target = dir.file("heat_01.tbl");
  OutputFile out;
  ASSERT_TRUE(out.open(target.c_str()));
  const std::string temporary = out.temporary_path();
  const std::string writer = target + OutputFile::temporary_suffix + std::to_string(getpid()) + "-";
  EXPECT_EQ(temporary.rfind(writer, 0), 0u) << temporary;
  EXPECT_EQ(temporary.size(), writer.size() + 6) << temporary;
  EXPECT_EQ(OutputFile::writer_of(temporary.c_str()), getpid());
  for (const char* other : {"heat_01.tbl", "heat_01.tbl.part-", "heat_01.tbl.part-12-abc", "x.part-1x-abcdef"})
    EXPECT_EQ(OutputFile::writer_of(dir.file(other).c_str()), 0) << other;
  out.discard();
}

// A signal that ends the process removes the temporaries still open, from the handler.
TEST(OutputFileTest, ASignalRemovesTheUnfinishedTemporaries) {
  TempDir dir;
  TempDir::write_file(dir.file("u.vtk"), "last run\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGTERM, [](int s) {
      OutputFile::remove_unfinished();
      signal(s, SIG_DFL);
      raise(s);
    });
    OutputFile a, b, done;
    if (a.open(dir.file("u.vtk").c_str()) && b.open(dir.file("u.cdf").c_str()) && done.open(dir.file("v.tbl").c_str())) {
      a.write_text("cut short");
      fflush(a.stream());
      done.write_text("whole\n");
      if (done.commit()) raise(SIGTERM);
    }
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"u.vtk", "v.tbl"}));
  EXPECT_EQ(TempDir::read_file(dir.file("u.vtk")), "last run\n");
}

// Only temporaries of writers that are gone are removed, and only those the prefix names.
TEST(OutputFileTest, StaleTemporariesOfEndedWritersAreRemoved) {
  TempDir dir;
  // A child that has ended gives a process number that is no longer running.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const std::string ended = std::string(OutputFile::temporary_suffix) + std::to_string(gone) + "-abcdef";
  const std::string running = std::string(OutputFile::temporary_suffix) + std::to_string(getpid()) + "-abcdef";
  for (const std::string& name : std::vector<std::string>{"a.pg8" + ended, "a_01.cdf" + ended, "a.pg8" + running, "b.pg8" + ended,
                                  "a_01.cdf", "a_02.tbl.part-x"})
    TempDir::write_file(dir.file(name.c_str()), "x");
  EXPECT_EQ(OutputFile::remove_stale((dir.path() + "/").c_str(), "a.pg8"), 1);
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"a_01.cdf" + ended, "a.pg8" + running, "b.pg8" + ended,
                                                  "a_01.cdf", "a_02.tbl.part-x"}));
  EXPECT_EQ(OutputFile::remove_stale(dir.path().c_str(), ""), 2);
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"a.pg8" + running, "a_01.cdf", "a_02.tbl.part-x"}));
  EXPECT_EQ(OutputFile::remove_stale(dir.file("missing").c_str(), ""), 0);
}

// A target that is a device or a pipe is written as it is: no temporary beside it, nothing
// renamed over it; a pipe that nobody reads is refused at once.
TEST(OutputFileTest, ADeviceTargetIsWrittenDirectly) {
  TempDir dir;
  const std::string pipe = dir.file("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  OutputFile out;
  EXPECT_FALSE(out.open(pipe.c_str()));
  EXPECT_STREQ(out.error_text(), "No such device or address");
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(out.open(pipe.c_str()));
  EXPECT_STREQ(out.temporary_path(), "");
  EXPECT_STREQ(out.writing_path(), pipe.c_str());
  out.write_text("through\n");
  EXPECT_TRUE(out.commit());
  char line[64] = {};
  EXPECT_EQ(read(reader, line, sizeof line), 8);
  EXPECT_STREQ(line, "through\n");
  close(reader);
  EXPECT_EQ(names_in(dir), std::set<std::string>{"pipe"});
  struct stat facts;
  ASSERT_EQ(stat(pipe.c_str(), &facts), 0);
  EXPECT_TRUE(S_ISFIFO(facts.st_mode));
  ASSERT_TRUE(out.open("/dev/full"));
  out.write_text("x");
  EXPECT_FALSE(out.commit());
  EXPECT_STREQ(out.error_text(), "No space left on device");
}

// The written-files record lists what was written after a mark, each path once in the order
// first written; a discarded output and a failed commit are not listed.
TEST(OutputFileTest, TheWrittenFilesSinceAMarkEachOnce) {
  TempDir dir;
  const size_t mark = OutputFile::written_mark();
  const std::string first = dir.file("a.txt"), second = dir.file("b.txt"), dropped = dir.file("c.txt");
  for (const std::string& path : {first, second, first}) {
    OutputFile out;
    ASSERT_TRUE(out.open(path.c_str(), path == second ? OutputFile::append : OutputFile::replace));
    out.write_text("x\n");
    ASSERT_TRUE(out.commit());
  }
  {
    OutputFile out;
    ASSERT_TRUE(out.open(dropped.c_str()));
    out.write_text("never\n");
    out.discard();
  }
  OutputFile::note_written(dir.file("d.cdf").c_str());
  const std::vector<std::string> expected = {first, second, dir.file("d.cdf")};
  EXPECT_EQ(OutputFile::written_since(mark), expected);
  const size_t later = OutputFile::written_mark();
  EXPECT_TRUE(OutputFile::written_since(later).empty());
  OutputFile again;
  ASSERT_TRUE(again.open(second.c_str()));
  ASSERT_TRUE(again.commit());
  EXPECT_EQ(OutputFile::written_since(later), std::vector<std::string>{second}) << "written again after the mark";
}

}  // namespace
