// Operating-system services: fatal signals turned into run-time errors through per-thread
// recovery points, directories and files, limits, CPU time and memory, system identity,
// the console keyboard poll and a test hook that raises signals at random.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ThreadRecord.h"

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

// Paths: each writes into buffer (at most size bytes with the terminator) and returns the length.
int current_dir(char* buffer, size_t size);
// Raises an RTException when /proc/self/exe cannot be read or does not fit.
int exe_dir(char* buffer, size_t size);
// HOME with a trailing '/'; empty when HOME is not set.
int home_dir(char* buffer, size_t size);
// home_dir + name + '/', created with mode 0755 when missing.
int make_home_dir(char* buffer, size_t size, const char* name);
int change_dir(const char* path);
bool stat_file(const char* path, bool& writable, bool& directory, int64_t& size);
bool is_plain_file(const char* path);
int error_number();
const char* error_text();

void set_stack_limit(long bytes);
void set_cpu_limit(long seconds);
int64_t cpu_ms();
int64_t cpu_ms_since(int64_t start);
int peak_memory_mb();
// Peak resident KiB to MiB, as peak_memory_mb reports it.
int kib_to_mb(long kib);
const char* os_version();
bool key_pressed();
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

#include "PlatformGuard.inl"
