// Bounded most-recent-first list of strings on a BStringVector, e.g. the recent-files list.
#pragma once

#include <cstdio>

#include "text/BStringVector.h"

// A ring over the list's entries: until the list holds capacity strings a push appends;
// after that each push moves the head one place round the ring and overwrites the oldest.
class BStringStack {
public:
  // Empty, with room for max(length, limit) strings before the list first grows.
  BStringStack(int capacity, int length = 0, int limit = 0);

  int length() const { return list_.length(); }
  int capacity() const { return capacity_; }
  // Entry of the list holding the most recent string, 0 when empty.
  int head() const { return head_; }
  const BStringVector& list() const { return list_; }

  // Makes string the most recent; unless keep_duplicates, an equal string already held moves
  // to the front with the others keeping their order. Returns the head position.
  int push(const BString& string, bool keep_duplicates = false);
  // The i-th most recent string, i = 1..length; other ranks raise an index error.
  const BString& get(int i) const;
  // The list in storage order, then "%5u | %s%s" per string, most recent first.
  void print(FILE* file, const char* title, const char* suffix) const;

private:
  // List entry of the string of the given rank (1 = most recent).
  int slot(int rank) const;

  BStringVector list_;
  int capacity_;
  int head_ = 0;
};
