// The job thread's files: names from the script path, the debug file's run banner, the job
// log with its header, time-stamped lines and banners, data-file lookup and memory report.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/GlobalData.h"
#include "base/OutputFile.h"
#include "base/Platform.h"
#include "base/ProgramLog.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "job/PDEThread.h"
#include "problem/FrontEnd.h"

namespace {

// Names and folders from setpdename feed the rest of this code, so it has to run before a log,
// plot stream or data file is opened or looked up. open_logfile stamps start_time when it creates
// a log, and log_banner measures from that stamp. Progress text passes through log_line into
// log_elapsed_time, which puts the clocks in front; these writers and log_banner return at once
// when log_file is null. The plot stream is written through plot_output and is either committed or
// discarded when it closes.
constexpr const char* not_writable =
    "Problem folder is not writable.\n Copy your script to a writable folder";

// Creates directory path and its missing parents (mode 0755); existing ones are no error.
void make_dirs(const std::string& path) {
  // Starting at 1 passes over a leading slash. For "/a/b/" the calls are "/a", "/a/b" and finally
  // the whole "/a/b/". Results are ignored, so a folder that could not be made shows up only when
  // a file in it is opened.
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos == path.size() || path[pos] == '/') mkdir(path.substr(0, pos).c_str(), 0755);
  }
}

// Reads the clock into the caller's object as well as returning text, which is how start_time and
// banner_time get set.
std::string now_text(BTime& time) {
  time.now(0);
  char text[80];
  time.text(text, sizeof text);
  return text;
}

}  // namespace

// Splits at the last separator and then at the last dot of the base: "/w/heat.v2.pde" gives folder
// "/w/", name "heat.v2" and extension ".pde". Without a dot the whole base is the name and the
// extension is empty.
void PDEThread::setpdename(const BString& path) {
  BString trimmed(path);
  trimmed.trim();
  const std::string whole(trimmed.view());
  const size_t cut = whole.find_last_of("/:");
  const std::string dir = cut == std::string::npos ? "" : whole.substr(0, cut + 1);
  const std::string base = cut == std::string::npos ? whole : whole.substr(cut + 1);
  const size_t dot = base.find_last_of('.');
  folder.assign_text(dir.c_str());
  name.assign_text(base.substr(0, dot).c_str());
  extension.assign_text(dot == std::string::npos ? "" : base.substr(dot).c_str());
  // A bare file name takes the current directory. The closing slash matters because the paths
  // below are joined by plain concatenation.
  if (folder.empty()) {
    char cwd[4096];
    platform::current_dir(cwd, sizeof cwd);
    folder.assign_text(cwd);
    if (folder[folder.length() - 1] != '/') folder.push('/');
  }
  BString out(folder);
  // Cleared first, so a repeated call without consolidated output does not keep the subfolder of
  // an earlier script.
  subfolder.assign_text("");
  if (options.consolidate_output) {
    subfolder.concat(name.c_str(), output_suffix);
    out.append(subfolder);
    make_dirs(out.c_str());
  }
  script_path.concat(folder.c_str(), name.c_str(), extension.c_str());
  plot_path.concat(out.c_str(), name.c_str(), plot_suffix);
  log_path.concat(out.c_str(), name.c_str(), log_suffix);
  debug_path.concat(folder.c_str(), subfolder.c_str(), name.c_str(), debug_suffix);
}

void PDEThread::open_logfile() {
  PDEThread* up = parent.load();
  if (batch_child && up) {
    // This is the same FILE pointer, not a second handle: parent and member write to one stream,
    // and closing it through either ends it for both.
    log_file = up->log_file;
  } else {
    if (log_file) fclose(log_file);
    log_file = fopen(log_path.c_str(), "w");
    if (!log_file) {
      // errno is tested straight after fopen, before the string building below could change it.
      if (errno == EACCES) Fatal_Error(not_writable);
      std::string text = std::string("Can't Open Log File ") + log_path.c_str();
      Fatal_Error(text.c_str());
    }
    const std::string when = now_text(start_time);
    fprintf(log_file, "%s  Time:%s  %s\n", global_data().version_line.c_str(), when.c_str(),
            platform::os_version());
    fprintf(log_file, "Format:\n +   wall | charged | \n");
    fprintf(log_file, " +  clock |   CPU   | ...progress data...).\n");
  }
  // log_file can still be null here when a member's parent has no log; the thread record then gets
  // the debug file.
  record()->log_file = log_file ? log_file : debug_file_;
  if (log_file) fflush(log_file);
}

// Text is written as given, so the caller supplies the newline; null text leaves only the clock
// columns. Both spans are held in 32 bits and start again from zero after about 49.7 days.
void PDEThread::log_elapsed_time(const char* text) {
  if (!log_file) return;
  Locker hold(log_lock, "log_elapsed_time", current_thread_index(-1));
  char wall[80], cpu[80];
  const uint32_t wall_ms = GlobalData::clock_ms() - start_clock;
  const uint32_t cpu_ms = static_cast<uint32_t>(platform::cpu_ms() - start_cpu);
  // A timed run (-TM) gives both clocks to the millisecond, so its stages can be measured.
  if (options.timing) {
    GlobalData::format_elapsed_ms(wall, sizeof wall, wall_ms);
    GlobalData::format_elapsed_ms(cpu, sizeof cpu, cpu_ms);
  } else {
    GlobalData::format_elapsed(wall, sizeof wall, wall_ms);
    GlobalData::format_elapsed(cpu, sizeof cpu, cpu_ms);
  }
  fprintf(log_file, " +%s| %s| ", wall, cpu);
  if (text) fputs(text, log_file);
  fflush(log_file);
}

void PDEThread::log_line(const char* text) {
  if (!log_file) return;
  std::string line = text ? text : "";
  // Inner newlines become blanks so that one call yields one time-stamped line: "PDEBatchrun\n" is
  // written with a blank and then a single newline.
  for (char& c : line)
    if (c == '\n') c = ' ';
  line += '\n';
  log_elapsed_time(line.c_str());
}

void PDEThread::log_banner(const char* label) {
  if (!log_file) return;
  const std::string when = now_text(banner_time);
  // The subtraction works on a copy, which leaves banner_time holding the moment itself.
  BTime elapsed = banner_time;
  elapsed.difference(start_time);
  char span[80];
  elapsed.hms_text(span, sizeof span);
  fprintf(log_file, "\n %s Time:%s  Elapsed Time:%s\n", label, when.c_str(), span);
  fflush(log_file);
}

// Writes to debug_file_ without testing it, so the caller must have opened that file.
void PDEThread::run_banner() {
  const std::string rule(64, '=');
  BTime now;
  const std::string when = now_text(now);
  fprintf(debug_file_, "\n%s\n===  %s  %s\n", rule.c_str(), global_data().version_line.c_str(),
          global_data().rights.c_str());
  fprintf(debug_file_, "===  %s%s%s %s\n%s\n", folder.c_str(), name.c_str(), extension.c_str(),
          when.c_str(), rule.c_str());
  fflush(debug_file_);
}

void PDEThread::remove_stale_temporaries() {
  if (options.consolidate_output) {
    BString out;
    out.concat(folder.c_str(), subfolder.c_str());
    OutputFile::remove_stale(out.c_str(), "");
  } else {
    BString plot_name;
    plot_name.concat(name.c_str(), plot_suffix);
    // Without consolidated output the folder is the script's own and may hold other files, so the
    // plot file's name is passed along.
    OutputFile::remove_stale(folder.c_str(), plot_name.c_str());
  }
}

void PDEThread::open_plot_stream() {
  // The previous stream must be finished first, since plot_output is reused for the new file.
  close_plot_stream();
  if (!plot_output.open(plot_path.c_str())) return;  // without a plot file the run goes on
  auto file = std::make_unique<BFile>();
  try {
    file->create(plot_buffer_size, plot_output.writing_path(), plot_path.c_str());
    // Ownership moves only after create has succeeded. If it throws, plot_file stays null and a
    // later close_plot_stream has nothing to commit.
    plot_file = std::move(file);
  } catch (const RTException&) {
    plot_output.discard();
  }
}

void PDEThread::close_plot_stream() {
  // The problem holds a plain pointer to this stream, so it is cleared before the reset below
  // destroys the object.
  if (problem && problem->plot_stream == plot_file.get()) problem->plot_stream = nullptr;
  if (!plot_file) return;
  bool whole = true;
  try {
    if (plot_file->state() == BFile::writing) plot_file->close_output();
  } catch (const RTException& e) {
    whole = false;
    ::log_line("%s\n", e.message() ? e.message() : "");
  }
  // The stream object goes before the outcome is settled; commit is reached only when close_output
  // did not throw.
  plot_file.reset();
  if (!whole) plot_output.discard();
  else if (!plot_output.commit()) ::log_line("Plot file %s: %s\n", plot_path.c_str(), plot_output.error_text());
}

int64_t PDEThread::memory_kib(bool reset) {
  int64_t sum = record()->bytes_in_use;
  if (service_team) sum += service_team->bytes_in_use(reset);
  // With reset the total moves into this thread's record, and the team receives the same flag; a
  // team count left standing would be added again next time.
  if (reset) record()->bytes_in_use = sum;
  // Bytes to KiB, rounded down: 1,536,000 bytes give 1500.
  return sum >> 10;
}

// A name with a separator is tried as given, then below the script's folder. A bare name is looked
// for only in the output subfolder, when consolidated, and then in the script's folder. On 0, out
// still holds the last path tried, so callers must test the result.
int PDEThread::find_file(const BString& file, BString& out) {
  const std::string given(file.view());
  if (given.find_first_of("/:") != std::string::npos) {
    if (platform::is_plain_file(given.c_str())) {
      out.assign(file);
      return 1;
    }
    out.concat(folder.c_str(), given.c_str());
    return platform::is_plain_file(out.c_str()) ? 1 : 0;
  }
  if (options.consolidate_output) {
    out.concat(folder.c_str(), subfolder.c_str(), given.c_str());
    if (platform::is_plain_file(out.c_str())) return 1;
  }
  out.concat(folder.c_str(), given.c_str());
  return platform::is_plain_file(out.c_str()) ? 1 : 0;
}
