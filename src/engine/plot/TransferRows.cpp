// Chunked formatting of transfer-file rows: every chunk is one work item, so a worker formats
// whole chunks into their own texts, and a batch of texts is written once all of its chunks
// are done. The batches bound the text held at once by the team's size, not the file's.
#include "plot/TransferRows.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "base/ServiceThreadVector.h"

namespace {

// Rows per chunk: large enough that a chunk's set-up is nothing beside its rows.
constexpr int rows_per_chunk = 2048;
// Chunks per batch and worker: enough that the workers' shares even out within a batch.
constexpr int chunks_per_worker = 4;

struct Chunks {
  int count = 0;
  int done = 0;  // chunks of the earlier batches
  const std::function<void(RowText&, int)>* row = nullptr;
  std::vector<RowText> texts;  // by chunk of the batch; their storage is kept for the next
};

void format_chunks(void* data, int first, int last, int, ThreadIndex) {
  Chunks& k = *static_cast<Chunks*>(data);
  for (int item = first; item <= last; ++item) {
    RowText& text = k.texts[static_cast<size_t>(item - 1)];
    text.text().clear();
    const int chunk = k.done + item;
    const int begin = (chunk - 1) * rows_per_chunk + 1;
    const int end = std::min(k.count, chunk * rows_per_chunk);
    for (int r = begin; r <= end; ++r) (*k.row)(text, r);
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
  const int workers = team ? std::max(1, team->count()) : 1;
  const int batch = std::min(chunks, chunks_per_worker * workers);
  k.texts.resize(static_cast<size_t>(batch));
  while (k.done < chunks) {
    const int items = std::min(batch, chunks - k.done);
    ServiceThreadVector::run_shared(team, format_chunks, &k, items, "transfer_rows", 1);
    for (int i = 0; i < items; ++i) {
      const std::string& text = k.texts[static_cast<size_t>(i)].text();
      fwrite_unlocked(text.data(), 1, text.size(), file);
    }
    k.done += items;
  }
}
