// Terminal input and output of the console program's prompts and messages.
#include "ConsoleIO.h"

#include <cctype>
#include <cstdarg>

#include "base/ThreadTable.h"

ConsoleIO& console_io() {
  static ConsoleIO io;
  return io;
}

bool read_word(char (&word)[answer_length + 1]) {
  FILE* in = console_io().in;
  word[0] = '\0';
  int c = fgetc(in);
  while (c != EOF && std::isspace(c)) c = fgetc(in);
  if (c == EOF) return false;
  int n = 0;
  while (c != EOF && !std::isspace(c)) {
    if (n < answer_length) word[n++] = static_cast<char>(c);
    c = fgetc(in);
  }
  word[n] = '\0';
  // What follows the word on its line is not read as the next answer.
  while (c != EOF && c != '\n') c = fgetc(in);
  return true;
}

int read_yes_no_key() {
  FILE* in = console_io().in;
  int c = fgetc(in);
  while (c == '\r' || c == '\n') c = fgetc(in);
  if (c == EOF) return 'N';
  if (c == 'y' || c == 'Y') return 'Y';
  if (c == 'n' || c == 'N') return 'N';
  return 0;
}

void job_log_copy(const char* text) {
  ThreadRecord* record = find_thread_record(-1);
  FILE* log = record->log_file;
  if (!log || log == stdout) return;
  fputs(text, log);
  fflush(log);
}

void console_print(const char* format, ...) {
  FILE* out = console_io().out;
  va_list args;
  va_start(args, format);
  vfprintf(out, format, args);
  va_end(args);
  fflush(out);
}
