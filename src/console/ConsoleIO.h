// The console program's terminal: where prompts are printed and answers read, whether
// answers are read at all, and the copies of messages in the calling thread's job log.
#pragma once

#include <cstdio>

struct ConsoleIO {
  FILE* in = stdin;
  FILE* out = stdout;
  // Prompts read answers: off with -S and when standard input is no terminal, so that an
  // unattended run never waits.
  bool answers = true;
};

// The process's terminal record (tests point its streams elsewhere).
ConsoleIO& console_io();

// Longest answer word kept.
inline constexpr int answer_length = 23;
// Reads one word: blanks and line ends before it are skipped, at most 23 characters are
// kept and the rest of its line is dropped. False at end of input.
bool read_word(char (&word)[answer_length + 1]);
// Reads characters for a Y/N question, skipping carriage returns and line feeds: 'Y' or 'N'
// (either case), 'N' at end of input, 0 for any other character (ask again).
int read_yes_no_key();
// Writes text to the calling thread's job log when it has one that is not standard output,
// and flushes it.
void job_log_copy(const char* text);
// printf to the terminal, flushed.
void console_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
