// Test helper: the console terminal pointed at a scripted input text and a captured output,
// restored at the end of the test.
#pragma once

#include <cstdio>
#include <string>

#include "ConsoleIO.h"

class ConsoleCapture {
public:
  // input: what the user types; answers: whether prompts read it.
  explicit ConsoleCapture(const std::string& input = "", bool answers = true) : saved_(console_io()) {
    in_ = tmpfile();
    fputs(input.c_str(), in_);
    rewind(in_);
    out_ = tmpfile();
    console_io().in = in_;
    console_io().out = out_;
    console_io().answers = answers;
  }
  ~ConsoleCapture() {
    console_io() = saved_;
    fclose(in_);
    fclose(out_);
  }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  // Everything printed so far; the capture is emptied.
  std::string take() {
    fflush(out_);
    rewind(out_);
    std::string text;
    for (int c; (c = fgetc(out_)) != EOF;) text.push_back(static_cast<char>(c));
    fclose(out_);
    out_ = tmpfile();
    console_io().out = out_;
    return text;
  }
  // What the prompts left unread.
  std::string unread() {
    std::string text;
    for (int c; (c = fgetc(in_)) != EOF;) text.push_back(static_cast<char>(c));
    return text;
  }

private:
  ConsoleIO saved_;
  FILE* in_;
  FILE* out_;
};
