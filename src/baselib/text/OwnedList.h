// Storage of the 1-based lists whose elements own memory (string lists, lists of string
// lists): entries 0..limit exist, 1..length are in use, and growth moves the entries over
// with the element's take instead of copying them. Not counted against the thread's tally.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdio>

#include "base/RTException.h"

// Element: default-constructible with take (E&) that leaves the source empty.
// Family: names the list in its errors ("<family>::create" and alike).
template <class Element, const char* Family>
class OwnedList {
public:
  int length() const { return length_; }
  int limit() const { return limit_; }

protected:
  OwnedList() = default;
  ~OwnedList() { delete[] data_; }
  OwnedList(const OwnedList&) = delete;
  OwnedList& operator=(const OwnedList&) = delete;

  // Entry i, 0..limit; other indices raise an index error naming the list.
  Element& at(int i, const char* what) const {
    if (i < 0 || i > limit_ || !data_) index_error(i, limit_, Family, what);
    return data_[i];
  }
  // Room for max(length, limit) empty entries (earlier storage freed first).
  void create_storage(int length, int limit) {
    int n = std::max(length, limit);
    if (length < 0 || n == INT_MAX) length_fault(length, limit, "create");
    free_storage();
    data_ = new Element[n + 1];
    length_ = length;
    limit_ = n;
  }
  // Grows to max(length, limit) when that exceeds the limit, moving entries 1..length over.
  void resize_storage(int length, int limit) {
    if (length < 0) length_fault(length, limit, "resize");
    if (!data_) {
      create_storage(length, limit);
      return;
    }
    int n = std::max(length, limit);
    if (n > limit_) {
      if (n == INT_MAX) length_fault(length, limit, "resize");
      Element* grown = new Element[n + 1];
      for (int i = 1; i <= length_; ++i) grown[i].take(data_[i]);
      delete[] data_;
      data_ = grown;
      limit_ = n;
    }
    length_ = length;
  }
  void free_storage() {
    delete[] data_;
    data_ = nullptr;
    length_ = 0;
    limit_ = 0;
  }
  // Takes other's storage; other becomes empty.
  void take_storage(OwnedList& other) noexcept {
    if (&other == this) return;
    delete[] data_;
    data_ = other.data_;
    length_ = other.length_;
    limit_ = other.limit_;
    other.data_ = nullptr;
    other.length_ = 0;
    other.limit_ = 0;
  }
  // One more entry in use, growing to limit*5/4+10 when the list is full.
  void grow_for_push() {
    if (!data_ || length_ + 1 > limit_) {
      long long grown = static_cast<long long>(limit_) * 5 / 4 + 10;
      if (grown > INT_MAX - 1) length_error(limit_, INT_MAX - 1, Family);
      resize_storage(length_ + 1, static_cast<int>(grown));
    } else {
      ++length_;
    }
  }
  // True when element lives inside this list's storage (growth would move it).
  bool holds(const Element& element) const {
    return data_ && &element >= data_ && &element <= data_ + limit_;
  }

  Element* data_ = nullptr;
  int length_ = 0;
  int limit_ = 0;

private:
  // "Length Error %d:%d in <family>::<operation>" through the trap.
  [[noreturn]] static void length_fault(int a, int b, const char* operation) {
    char text[64];
    snprintf(text, sizeof text, "%s::%s", Family, operation);
    length_error(a, b, text);
  }
};
