// A 1-based growable list of BString; growth moves the texts over instead of copying them.
#include "text/BStringVector.h"


namespace {
// Three hand-overs through t exchange the texts by ownership. Each string gives up its own text
// before it receives the other's, so neither is overwritten.
void swap_strings(BString& a, BString& b) {
  BString t;
  t.take(a);
  a.take(b);
  b.take(t);
}
}  // namespace

BStringVector& BStringVector::operator=(const BStringVector& other) {
  assign(other);
  return *this;
}

BStringVector& BStringVector::operator=(BStringVector&& other) noexcept {
  take(other);
  return *this;
}

void BStringVector::create(int length, int limit) { create_storage(length, limit); }

void BStringVector::resize(int length, int limit) { resize_storage(length, limit); }

void BStringVector::release(bool /*free_strings*/) {
  // Texts handed over with BString::take have already left their entries, so the entries
  // still owning a text are the only owners of it and are freed with the array.
  free_storage();
}

void BStringVector::assign(const BStringVector& other) {
  if (&other == this) return;
  // Storage that is already large enough is reused and only the length is set. Going from 5
  // entries to 3 this way leaves the old texts in entries 4 and 5, past the length.
  if (!data_ || other.length_ > limit_)
    resize(other.length_, 0);
  else
    length_ = other.length_;
  for (int i = 1; i <= other.length_; ++i) data_[i].assign(other.data_[i]);
}

void BStringVector::take(BStringVector& other) noexcept { take_storage(other); }

int BStringVector::push(const BString& string) {
  if (holds(string)) {
    BString copy(string);  // growth would move the entry it refers to
    return push(copy);
  }
  // Growth raises length_ as well, so data_[length_] is the new last entry. It may still hold an
  // old text, which the assignment replaces.
  grow_for_push();
  data_[length_].assign(string);
  return length_;
}

int BStringVector::push_text(const char* text) {
  grow_for_push();
  data_[length_].assign_text(text ? text : "");
  return length_;
}

int BStringVector::add_unique(const BString& string) {
  if (int i = find(string)) return i;
  // Reusing an emptied entry means the result need not be the last index: adding "d" to "a", "",
  // "c" returns 2 and the length stays 3.
  for (int i = 1; i <= length_; ++i)
    if (data_[i].length() == 0) {
      data_[i].assign(string);
      return i;
    }
  return push(string);
}

void BStringVector::add_all(const BStringVector& other) {
  if (&other == this) return;  // every entry is already present
  for (int i = 1; i <= other.length_; ++i) add_unique(other.data_[i]);
}

int BStringVector::find(const BString& string) const {
  for (int i = 1; i <= length_; ++i)
    if (data_[i].compare(string) == 0) return i;
  return 0;
}

int BStringVector::find_nocase(const BString& string) const {
  for (int i = 1; i <= length_; ++i)
    if (data_[i].compare_nocase(string) == 0) return i;
  return 0;
}

void BStringVector::insert_sorted(const BString& string) {
  if (holds(string)) {
    BString copy(string);
    insert_sorted(copy);
    return;
  }
  // Relies on the entries already being in ascending order, since the scan stops at the first
  // greater one. Length counts first, so "aa" goes after "b" but before "dd".
  for (int i = 1; i <= length_; ++i) {
    int order = data_[i].compare(string);
    if (order == 0) return;
    if (order > 0) {
      grow_for_push();
      // Runs from the new last entry downwards so that each text moves into a slot already
      // vacated. Inserting at 2 in a list grown to 4 moves 3 to 4, then 2 to 3.
      for (int j = length_; j > i; --j) data_[j].take(data_[j - 1]);
      data_[i].assign(string);
      return;
    }
  }
  push(string);
}

void BStringVector::remove(int index) {
  if (index < 1 || index > length_) return;
  data_[index].release();
  // Runs upwards, the reverse of insertion: removing 2 of 4 moves 3 to 2, then 4 to 3, and the
  // length drops to 3.
  for (int j = index; j < length_; ++j) data_[j].take(data_[j + 1]);
  data_[length_].release();
  --length_;
}

void BStringVector::remove_value(const BString& string) {
  if (int i = find(string)) remove(i);
}

void BStringVector::clear_entry(const BString& string) {
  // The length stays as it was, so the other entries keep their indices, unlike with remove_value.
  if (int i = find(string)) data_[i].resize(0);
}

void BStringVector::swap(int i, int j) {
  if (i == j || i < 1 || j < 1 || i > length_ || j > length_) return;
  swap_strings(data_[i], data_[j]);
}

void BStringVector::fill(const BString& string) {
  for (int i = 1; i <= length_; ++i) data_[i].assign(string);
}

void BStringVector::sort() {
  // After pass i, entry i holds the smallest of entries i..length. The cost grows with the square
  // of the length.
  for (int i = 1; i < length_; ++i)
    for (int j = i + 1; j <= length_; ++j)
      if (data_[j].compare(data_[i]) < 0) swap_strings(data_[i], data_[j]);
}

void BStringVector::print_header(FILE* file, const char* prefix, const char* suffix) const {
  if (!file) return;
  if (prefix) fputs(prefix, file);
  fprintf(file, "(%d,%d,%p)", length_, limit_, static_cast<const void*>(data_));
  fputs(suffix ? suffix : "\n", file);
}

void BStringVector::print(FILE* file, const char* title, const char* suffix) const {
  if (!file) return;
  fprintf(file, "\n        %s(%d)\n", title ? title : "", length_);
  for (int i = 1; i <= length_; ++i)
    fprintf(file, "%5u | %s%s", static_cast<unsigned>(i), data_[i].c_str(), suffix ? suffix : "");
}
