// libFuzzer target: the tokenizer over arbitrary bytes, read from memory, line by line with the
// comment nesting carried across lines, through a TextFile and through ReadToken on a stream.
// Every token must consume input, so the token count is bounded by the input size.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "text/BToken.h"
#include "base/ProgramLog.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "text/ReadToken.h"
#include "text/TextFile.h"
#include "QuietLog.h"

namespace {

class MemoryToken : public BToken {
public:
  void feed(const uint8_t* data, size_t size) {
    data_ = data;
    size_ = size;
    at_ = 0;
    back_.clear();
  }

protected:
  int read_char() override {
    if (!back_.empty()) {
      int c = back_.back();
      back_.pop_back();
      return c;
    }
    return at_ < size_ ? data_[at_++] : 0;
  }
  void unread_char(int c) override {
    if (back_.size() > 4) abort();  // the tokenizer never gives back more than two in a row
    back_.push_back(c);
  }

private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0, at_ = 0;
  std::vector<int> back_;
};

class FileToken : public BToken {
public:
  explicit FileToken(TextFile& file) : file_(file) {}

protected:
  int read_char() override { return file_.read_char(); }
  void unread_char(int c) override { file_.unget(c); }

private:
  TextFile& file_;
};

void configure(BToken& t, uint8_t options) {
  t.set_default_classes();
  t.set_quote('\'');
  t.set_quote('"');
  switch ((options >> 1) & 3) {
    case 0:
      t.set_comment("{}");
      t.set_comment("/**/");
      t.set_line_comment("!");
      break;
    case 1: t.set_comment("(**)"); break;
    case 2:
      t.set_comment("/**/");
      t.set_line_comment("//");
      break;
    default: t.set_line_comment("--"); break;
  }
  if (options & 1) t.set_decimal_point();
  if (options & 8) t.set_binary_marker('#');
  if (options & 16) t.set_base(options & 32 ? 16 : 8);
}

// Reads tokens until the end of input, checking what every token may be.
void drain(BToken& t, size_t input_size) {
  size_t limit = input_size + 4;
  for (size_t n = 0;; ++n) {
    if (n > limit) abort();  // a token that consumed nothing: the reader would hang
    int kind = t.next();
    if (kind < BToken::end_of_input || kind > BToken::comment) abort();
    if (t.error_state() < 0 || t.error_state() > BToken::text_too_long) abort();
    if (t.comment_depth() < 0 || t.comment_depth() > BToken::max_levels) abort();
    if (t.token_text().length() > BString::max_length) abort();
    if (kind == BToken::end_of_input) break;
    t.clear_error();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t options = data[0];
  ++data;
  --size;
  try {
    MemoryToken whole;
    configure(whole, options);
    whole.feed(data, size);
    drain(whole, size);

    // Line by line, carrying open comments from one line to the next.
    MemoryToken lines;
    configure(lines, options);
    uint32_t nesting = 0;
    size_t start = 0;
    while (start <= size) {
      size_t end = start;
      while (end < size && data[end] != '\n') ++end;
      lines.feed(data + start, end - start);
      lines.restore_nesting(nesting);
      drain(lines, end - start);
      nesting = lines.save_nesting();
      start = end + 1;
    }

    // Through a TextFile (which stops at the first NUL byte).
    std::string text(reinterpret_cast<const char*>(data), size);
    TextFile file;
    file.load_text(text.c_str());
    FileToken through(file);
    configure(through, options);
    drain(through, size + file.lines().length());

    // ReadToken over a stream of the same bytes.
    if (size > 0) {
      FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "r");
      if (stream) {
        ReadToken reader(options & 64 ? 'S' : 'C');
        reader.attach(stream);
        drain(reader, size);
        reader.close();
        fclose(stream);
      }
    }
  } catch (const RTException&) {
    // Clear errors are acceptable; crashes, hangs and undefined behaviour are not.
  }
  return 0;
}
