// LClist ring operations.
#include "vector/LClist.h"

#include "base/RTException.h"

void LClist::create(int capacity) {
  release();
  if (capacity > 0) {
    values_.reset(new int32_t[static_cast<size_t>(capacity) + 1]());
    capacity_ = capacity;
  }
}

void LClist::reset(int capacity) {
  if (capacity != capacity_)
    create(capacity);
  else
    first_ = last_ = 0;
}

void LClist::release() {
  values_.reset();
  capacity_ = 0;
  first_ = last_ = 0;
}

void LClist::push(int32_t v) {
  if (!values_) trap("Illegal LClist Not Allocated");
  if (first_ == 0) {
    first_ = last_ = 1;
  } else {
    last_ = advance(last_);
    if (last_ == first_) first_ = advance(first_);
  }
  values_[last_] = v;
}

int32_t LClist::pop() {
  if (first_ == 0) return 0;
  const int32_t v = values_[last_];
  if (last_ == first_)
    first_ = last_ = 0;
  else
    last_ = back(last_);
  return v;
}

int32_t LClist::take() {
  if (first_ == 0) return 0;
  const int32_t v = values_[first_];
  if (first_ == last_)
    first_ = last_ = 0;
  else
    first_ = advance(first_);
  return v;
}

void LClist::append(LClist& other) {
  if (&other == this) return;
  while (other.length() > 0) push(other.take());
}

int LClist::length() const {
  if (first_ == 0) return 0;
  const int n = last_ - first_ + 1;
  return n > 0 ? n : n + capacity_;
}

int LClist::find(int32_t v) const {
  for (int k = 0, p = first_, n = length(); k < n; ++k, p = advance(p))
    if (values_[p] == v) return k + 1;
  return 0;
}

void LClist::print(FILE* file, const char* title, int width) const {
  fprintf(file, "\n        %s\n", title ? title : "");
  for (int k = 0, p = first_, n = length(); k < n; ++k, p = advance(p))
    fprintf(file, "%*d", width, values_[p]);
}
