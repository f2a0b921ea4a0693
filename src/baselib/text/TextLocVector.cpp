// The list of source ranges and the one-line range report.
#include "text/TextLocVector.h"

#include <algorithm>

#include "base/RTException.h"
#include "text/TextFile.h"

void TextLocVector::create(int length, int limit) {
  // The test is on limit_, not on data_: after create(0, 0) one entry exists but the limit is 0,
  // so another create is accepted and replaces it.
  if (limit_ != 0) uncle("VECTOR NOT EMPTY");
  length = std::max(length, 0);
  limit = std::max(length, limit);
  data_.reset(new TextLoc[limit + 1]);
  length_ = length;
  limit_ = limit;
}

// Storage never shrinks here. A smaller limit changes the length alone, and entries beyond the new
// length keep their contents.
void TextLocVector::resize(int length, int limit) {
  if (!data_) {
    create(length, limit);
    return;
  }
  length = std::max(length, 0);
  limit = std::max(length, limit);
  if (limit > limit_) {
    std::unique_ptr<TextLoc[]> grown(new TextLoc[limit + 1]);
    // Copies up to the old limit rather than the length, so entry 0 and the spare entries survive
    // too.
    std::copy(data_.get(), data_.get() + limit_ + 1, grown.get());
    data_ = std::move(grown);
    limit_ = limit;
  }
  length_ = length;
}

int TextLocVector::push(const TextLoc& range) {
  // On an empty list the first push gives length 1 and limit 8; the ninth finds 8 >= 8 and gives
  // length 9 and limit 16.
  if (length_ >= limit_) resize(length_ + 1, limit_ + 8);
  else ++length_;
  data_[length_] = range;
  return length_;
}

void TextLocVector::release() {
  data_.reset();
  length_ = 0;
  limit_ = 0;
}

TextLoc& TextLocVector::operator[](int i) {
  // The bound is the limit, so spare entries beyond the length can be reached. The data_ test
  // catches index 0 when there is no storage.
  if (i < 0 || i > limit_ || !data_) index_error(i, limit_, "TextLocVector", nullptr);
  return data_[i];
}

const TextLoc& TextLocVector::operator[](int i) const {
  if (i < 0 || i > limit_ || !data_) index_error(i, limit_, "TextLocVector", nullptr);
  return data_[i];
}

void TextLocVector::report(const TextLoc& location, FILE* stream) {
  if (!stream) return;
  if (!location.file) {
    fprintf(stream, "TextFile=%p\n", static_cast<void*>(nullptr));
    return;
  }
  // The name is read through the file pointer, so the TextFile must still exist when its range is
  // reported.
  fprintf(stream, "TextFile=%p (L%d,C%d) to (L%d,C%d) %s\n", static_cast<void*>(location.file),
          location.start_line, location.start_column, location.end_line, location.end_column,
          location.file->name().c_str());
}
