// A 1-based list of string lists; growth moves the element lists over instead of copying.
#include "text/BStringVector2.h"


BStringVector2::BStringVector2(BStringVector2&& other) noexcept { take_storage(other); }

BStringVector2& BStringVector2::operator=(BStringVector2&& other) noexcept {
  take_storage(other);
  return *this;
}

void BStringVector2::create(int length, int limit) { create_storage(length, limit); }

void BStringVector2::resize(int length, int limit) { resize_storage(length, limit); }

void BStringVector2::release(bool free_strings) {
  if (data_)
    for (int i = 0; i <= limit_; ++i) data_[i].release(free_strings);
  free_storage();
}

int BStringVector2::push(const BStringVector& list) {
  if (holds(list)) {
    BStringVector copy(list);  // growth would move the element it refers to
    return push(copy);
  }
  grow_for_push();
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
