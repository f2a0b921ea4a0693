// A growable list of integer pairs (key, value): the source/image pairings of periodic maps
// and the coefficient pairs of jump and periodic couplings. Positions are 1-based.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

class PairList {
public:
  PairList() = default;
  // `count` pairs (0, 0) in storage for the larger of count and capacity.
  PairList(int count, int capacity);

  // The position of (key, value): an equal pair, else the first (key, 0) pair now given the
  // value, else a new pair at the end.
  int insert(int key, int value);
  // The value of the first pair with the key and that pair's position (0 and 0 when none).
  int lookup(int key, int* position = nullptr) const;
  // The key of the first pair with the value, 0 when none.
  int find_key(int value) const;
  // Capacity * 5 / 4 + 100; the pairs keep their places.
  void grow();
  // "%s " and the title, then "(%d,%d)" per pair, ten to a line.
  void print(FILE* file, const char* title) const;
  void release();

  int key(int i) const { return pairs[static_cast<size_t>(i) - 1].key; }
  int value(int i) const { return pairs[static_cast<size_t>(i) - 1].value; }

  struct Pair {
    int32_t key = 0, value = 0;
  };
  int32_t count = 0;
  int32_t capacity = 0;
  std::vector<Pair> pairs;  // capacity entries
};
