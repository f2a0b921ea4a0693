// Bounded most-recent-first list of strings kept as a ring over a BStringVector.
#include "text/BStringStack.h"

#include <algorithm>

#include "base/RTException.h"

BStringStack::BStringStack(int capacity, int length, int limit) : capacity_(capacity) {
  if (capacity < 1) length_error(capacity, 1, "BStringStack");
  list_.create(0, std::max(length, limit));
}

int BStringStack::slot(int rank) const {
  int n = list_.length();
  return ((head_ - rank) % n + n) % n + 1;
}

int BStringStack::push(const BString& string, bool keep_duplicates) {
  BString copy(string);  // the string may be one of the entries about to move
  int n = list_.length();
  if (!keep_duplicates) {
    int rank = 0;
    for (int r = 1; r <= n && !rank; ++r)
      if (list_[slot(r)].compare(copy) == 0) rank = r;
    if (rank) {
      // Close the gap: the strings more recent than it move one place back along the ring.
      for (int r = rank; r > 1; --r) list_[slot(r)].take(list_[slot(r - 1)]);
      list_[head_].take(copy);
      return head_;
    }
  }
  if (n < capacity_) {
    head_ = list_.push(copy);
  } else {
    head_ = head_ % n + 1;  // the oldest string sits just after the head
    list_[head_].take(copy);
  }
  return head_;
}

const BString& BStringStack::get(int i) const {
  if (i < 1 || i > list_.length()) index_error(i, list_.length(), "BStringStack", nullptr);
  return list_[slot(i)];
}

void BStringStack::print(FILE* file, const char* title, const char* suffix) const {
  if (!file) return;
  list_.print(file, title, suffix);
  fprintf(file, "\n        %s(%d) FILO ORDER\n", title ? title : "", list_.length());
  for (int r = 1; r <= list_.length(); ++r)
    fprintf(file, "%5u | %s%s", static_cast<unsigned>(r), get(r).c_str(), suffix ? suffix : "");
}
