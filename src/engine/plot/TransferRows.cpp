// Chunked formatting of transfer-file rows: every chunk is one work item, so a worker formats
// whole chunks into their own texts, and the texts are written after all are done.
#include "plot/TransferRows.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "base/ServiceThreadVector.h"

namespace {

// Rows per chunk: large enough that a chunk's set-up is nothing beside its rows.
constexpr int rows_per_chunk = 2048;

struct Chunks {
  int count = 0;
  const std::function<void(RowText&, int)>* row = nullptr;
  std::vector<std::string> texts;
};

void format_chunks(void* data, int first, int last, int, ThreadIndex) {
  Chunks& k = *static_cast<Chunks*>(data);
  RowText text;
  for (int chunk = first; chunk <= last; ++chunk) {
    text.text().clear();
    const int begin = (chunk - 1) * rows_per_chunk + 1;
    const int end = std::min(k.count, chunk * rows_per_chunk);
    for (int r = begin; r <= end; ++r) (*k.row)(text, r);
    k.texts[static_cast<size_t>(chunk - 1)] = text.text();
  }
}

}  // namespace

void RowText::put_int(int v) {
  char buffer[16];
  buffer[0] = ' ';
  const auto end = std::to_chars(buffer + 1, buffer + sizeof buffer, v).ptr;
  text_.append(buffer, static_cast<size_t>(end - buffer));
}

void RowText::put_word(const char* text) {
  text_.append(text);
  text_.push_back(' ');
}

const char* RowText::twelve(double x) {
  format_significant(number_, 12, false, false, x);
  return number_.c_str();
}

const char* RowText::twelve_trimmed(double x) {
  format_significant(number_, 12, true, false, x);
  return number_.c_str();
}

const char* RowText::seven(double x) {
  format_significant(number_, 7, true, false, x);
  return number_.c_str();
}

void write_rows(FILE* file, ServiceThreadVector* team, int count, const std::function<void(RowText&, int)>& row) {
  if (count < 1) return;
  Chunks k;
  k.count = count;
  k.row = &row;
  const int chunks = (count + rows_per_chunk - 1) / rows_per_chunk;
  k.texts.resize(static_cast<size_t>(chunks));
  ServiceThreadVector::run_shared(team, format_chunks, &k, chunks, "transfer_rows", 1);
  for (const std::string& text : k.texts) fwrite_unlocked(text.data(), 1, text.size(), file);
}
