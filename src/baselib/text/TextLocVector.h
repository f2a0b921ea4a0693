// A small 1-based list of source ranges (entry 0 not used); not counted against any thread.
#pragma once

#include <cstdio>
#include <memory>

#include "text/TextLoc.h"

class TextLocVector {
public:
  TextLocVector() = default;
  TextLocVector(const TextLocVector&) = delete;
  TextLocVector& operator=(const TextLocVector&) = delete;

  // Raises "VECTOR NOT EMPTY" when storage exists; otherwise max(length, limit)+1 empty ranges.
  void create(int length, int limit);
  // Without storage: create; a larger limit moves entries 0..old limit to new storage.
  void resize(int length, int limit);
  // Appends range, growing to (length+1, limit+8) when full; returns the new length.
  int push(const TextLoc& range);
  void release();

  int length() const { return length_; }
  int limit() const { return limit_; }
  // Entry i, 0..limit; other indices raise an index error.
  TextLoc& operator[](int i);
  const TextLoc& operator[](int i) const;

  // "TextFile=%p (L%d,C%d) to (L%d,C%d) %s\n", or "TextFile=%p\n" for a range without a file.
  static void report(const TextLoc& location, FILE* stream);

private:
  int length_ = 0;
  int limit_ = 0;
  std::unique_ptr<TextLoc[]> data_;
};
