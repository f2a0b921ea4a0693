// A 1-based list of string lists (BStringVector), e.g. one list of names per group.
#pragma once

#include <cstdio>

#include "text/BStringVector.h"
#include "text/OwnedList.h"

inline constexpr char bstringvector2_family[] = "BStringVector2";

// Element lists 1..length are in use; 0..limit exist (element 0 is spare).
class BStringVector2 : public OwnedList<BStringVector, bstringvector2_family> {
public:
  static constexpr int origin = 1;

  BStringVector2() = default;
  BStringVector2(int length, int limit) { create(length, limit); }
  BStringVector2(const BStringVector2&) = delete;
  BStringVector2& operator=(const BStringVector2&) = delete;
  BStringVector2(BStringVector2&& other) noexcept;
  BStringVector2& operator=(BStringVector2&& other) noexcept;
  ~BStringVector2() { release(true); }

  // Element list i, 0..limit; other indices raise an index error.
  BStringVector& operator[](int i) { return at(i, nullptr); }
  const BStringVector& operator[](int i) const { return at(i, nullptr); }

  // Room for max(length, limit) empty lists; earlier storage is released first.
  void create(int length, int limit);
  // Grows to max(length, limit) when that exceeds the limit, moving lists 1..length over.
  void resize(int length, int limit = 0);
  // Frees every element list and the array (see BStringVector::release for free_strings).
  void release(bool free_strings = true);
  // Appends a copy of list, growing to limit*5/4+10; returns the new length.
  int push(const BStringVector& list);
  // "\n %s\n", then per element "  %s[%d]\n" and the element's own print.
  void print(FILE* file, const char* title) const;
};
