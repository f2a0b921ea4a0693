// The program log: one process-wide text file that every thread writes whole lines to,
// each tagged "[T %d] " with the thread index and the elapsed time since the log origin.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/ThreadRecord.h"

// Line writers: the caller supplies the newline. The log_line forms look up the caller's
// index and return it (0 when the program log is unset).
void log_thread_line(ThreadIndex index, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void log_thread_line_noflush(ThreadIndex index, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
int log_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
int log_line_noflush(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Makes file the program log and sets the flush switch.
void set_log_file(FILE* file, bool flush);
// The program log file; null silences the log.
FILE* program_log_file();
// Opens path for writing (truncating); standard output when that fails.
FILE* open_log_file(const char* path);
// Flushes and closes file; nothing for null or the standard streams.
void close_log_file(FILE* file);

// Millisecond clock value from which line times are measured.
void set_log_origin(uint32_t clock_ms);
uint32_t log_origin();
