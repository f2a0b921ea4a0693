// Operating-system services: fatal signals turned into run-time errors through per-thread
// recovery points, directories and files, limits, CPU time and memory, system identity,
// the console keyboard poll and a test hook that raises signals at random.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/ThreadRecord.h"

class BString;

namespace platform {

// Installs the fatal-signal handlers for the process, then runs the log router if one is set.
void set_signals();
// The desktop program sets a router that sends the GUI toolkit's "Gtk" and "Gdk" log
// messages to Platform::glogfunc; the console program sets none.
void set_log_router(void (*router)());
// Start-up hook; nothing to do on Linux.
void startup();

// Runs body under a recovery point of the calling thread: a fatal signal inside it becomes
// an RTException (category 1) raised here, after report_error, with the trace stack cut back
// to name and the locks taken inside released. Recovery points nest.
template <class Body>
void guarded(const char* name, Body&& body);

// Text for a signal number ("Unknown Signal" for unlisted ones).
const char* signal_name(int signal);

// Paths: each writes into buffer (at most size bytes with the terminator) and returns the
// length; a path that does not fit raises an RTException and never overflows the buffer.
int current_dir(char* buffer, size_t size);
// Raises an RTException when /proc/self/exe cannot be read or does not fit.
int exe_dir(char* buffer, size_t size);
// HOME with a trailing '/'; when HOME is unset or empty, the home directory of the user's
// passwd entry. Raises when there is neither, or when the path does not fit.
int home_dir(char* buffer, size_t size);
// home_dir + name + '/', created with mode 0755 when missing; raises when it cannot be
// created or exists as something other than a directory.
int make_home_dir(char* buffer, size_t size, const char* name);
int change_dir(const char* path);
bool stat_file(const char* path, bool& writable, bool& directory, int64_t& size);
bool is_plain_file(const char* path);
int error_number();
const char* error_text();

// Logs the stack limit and raises the soft limit to bytes when it is lower.
void set_stack_limit(long bytes);
// Logs the CPU-time limits and sets the soft limit to seconds, raising the hard limit
// only when it is below that. Refusals are logged, not raised.
void set_cpu_limit(long seconds);
// User plus system CPU time of the process in milliseconds.
int64_t cpu_ms();
int64_t cpu_ms_since(int64_t start);
int peak_memory_mb();
// Peak resident KiB to MiB, as peak_memory_mb reports it.
int kib_to_mb(long kib);
// "%s(%s)  %s  %s  %s" from the system's identification, or "OS Version is unknown".
const char* os_version();
// Console poll of standard input: true when a character is waiting (it stays readable).
bool key_pressed();
// Logs the label and prints it with the last line of the process's open-file list.
void open_files_report(const char* label);

}  // namespace platform

namespace Platform {
// Signal path on the receiving thread: records the signal and jumps to the recovery point.
void _rpt_error_(int signal, const char* text);
// GLib log handler of the desktop build.
void glogfunc(const char* domain, int level, const char* message);
// Test hook: raises SIGSEGV or SIGFPE when a random byte is below n.
void test_exception(int n);
}  // namespace Platform

#include "base/PlatformGuard.inl"
