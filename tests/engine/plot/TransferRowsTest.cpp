// Transfer rows formatted in chunks on a team give the bytes of a row-by-row write, for row
// counts around the chunk size and for more chunks than one batch of the team holds.
#include "plot/TransferRows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "base/ServiceThreadVector.h"

namespace {

// A row of mixed forms: its number, a word, a 12-digit and a 7-digit number.
void sample_row(RowText& text, int r) {
  text.put_int(r);
  text.put(' ');
  text.put_word(r % 3 == 0 ? "edge" : "cell");
  text.put(text.twelve(r / 7.0));
  text.put(' ');
  text.put(text.seven(-r * 1e-3));
  text.put('\n');
}

std::string written(ServiceThreadVector* team, int count) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* file = open_memstream(&buffer, &size);
  write_rows(file, team, count, std::function<void(RowText&, int)>(sample_row));
  fclose(file);
  std::string text(buffer, size);
  free(buffer);
  return text;
}

std::string row_by_row(int count) {
  std::string text;
  for (int r = 1; r <= count; ++r) {
    RowText row;
    sample_row(row, r);
    text += row.text();
  }
  return text;
}

}  // namespace

TEST(TransferRows, TeamChunksAndBatchesWriteTheRowByRowBytes) {
  for (int workers : {1, 3}) {
    std::unique_ptr<ServiceThreadVector> team;
    if (workers > 1) team = std::make_unique<ServiceThreadVector>(workers, stdout, stdout);
    // 3 workers take 12 chunks of 2048 rows a batch: 60,000 rows are three batches.
    for (int count : {0, 1, 2047, 2048, 2049, 24576, 24577, 60000}) {
      const std::string expected = row_by_row(count);
      EXPECT_EQ(written(team.get(), count), expected) << workers << " workers, " << count << " rows";
      EXPECT_EQ(written(nullptr, count), expected) << count << " rows, no team";
    }
  }
}
