// A 1-based list of string lists; growth moves the element lists over instead of copying.
#include "BStringVector2.h"

#include <algorithm>
#include <climits>

#include "RTException.h"

// Keeps an owned array of limit_ + 1 string lists, of which 1 to length_ are in use and slot 0 is
// spare. push asks resize for more room when the array is full, and resize hands a first
// allocation to create. Moving an object passes the array on and leaves the source empty, ready
// for reuse.
BStringVector2::BStringVector2(BStringVector2&& other) noexcept
    : data_(other.data_), length_(other.length_), limit_(other.limit_) {
  other.data_ = nullptr;
  other.length_ = 0;
  other.limit_ = 0;
}

BStringVector2& BStringVector2::operator=(BStringVector2&& other) noexcept {
  if (&other != this) {
    delete[] data_;
    data_ = other.data_;
    length_ = other.length_;
    limit_ = other.limit_;
    other.data_ = nullptr;
    other.length_ = 0;
    other.limit_ = 0;
  }
  return *this;
}

BStringVector& BStringVector2::operator[](int i) {
  // The bound is the capacity, not the length: slot 0 and the slots past length_ can be reached as
  // well.
  if (i < 0 || i > limit_ || !data_) index_error(i, limit_, "BStringVector2", nullptr);
  return data_[i];
}

const BStringVector& BStringVector2::operator[](int i) const {
  if (i < 0 || i > limit_ || !data_) index_error(i, limit_, "BStringVector2", nullptr);
  return data_[i];
}

void BStringVector2::create(int length, int limit) {
  int n = std::max(length, limit);
  // n + 1 slots are allocated below, so INT_MAX is refused before that sum can overflow.
  if (length < 0 || n == INT_MAX) length_error(length, limit, "BStringVector2::create");
  release(true);
  data_ = new BStringVector[n + 1];
  length_ = length;
  limit_ = n;
}

void BStringVector2::resize(int length, int limit) {
  if (length < 0) length_error(length, limit, "BStringVector2::resize");
  if (!data_) {
    create(length, limit);
    return;
  }
  int n = std::max(length, limit);
  // A smaller length only lowers length_; the lists past it keep their slots and contents.
  if (n > limit_) {
    if (n == INT_MAX) length_error(length, limit, "BStringVector2::resize");
    BStringVector* data = new BStringVector[n + 1];
    for (int i = 1; i <= length_; ++i) data[i].take(data_[i]);
    delete[] data_;
    data_ = data;
    limit_ = n;
  }
  length_ = length;
}

void BStringVector2::release(bool free_strings) {
  if (data_)
    for (int i = 0; i <= limit_; ++i) data_[i].release(free_strings);
  delete[] data_;
  data_ = nullptr;
  length_ = 0;
  limit_ = 0;
}

int BStringVector2::push(const BStringVector& list) {
  if (data_ && &list >= data_ && &list <= data_ + limit_) {
    BStringVector copy(list);  // growth would move the element it refers to
    return push(copy);
  }
  if (!data_ || length_ + 1 > limit_) {
    // Grows by a quarter plus ten, so the limits run 0, 10, 22, 37. The product is taken in 64
    // bits so that the range check sees the true value.
    long long grown = static_cast<long long>(limit_) * 5 / 4 + 10;
    if (grown > INT_MAX - 1) length_error(limit_, INT_MAX - 1, "BStringVector2");
    resize(length_ + 1, static_cast<int>(grown));
  } else {
    ++length_;
  }
  data_[length_].assign(list);
  return length_;
}

void BStringVector2::print(FILE* file, const char* title) const {
  if (!file) return;
  const char* t = title ? title : "";
  fprintf(file, "\n %s\n", t);
  for (int i = 1; i <= length_; ++i) {
    fprintf(file, "  %s[%d]\n", t, i);
    data_[i].print(file, t, "\n");
  }
}
