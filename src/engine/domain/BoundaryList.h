// The growable list shared by the five kinds of boundary record: records numbered by their
// position (1-based), never removed or renumbered; a full list grows by 32 slots.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "problem/FrontEnd.h"

// Records a periodic map number in the first free of n slots: 0 and a number already present
// change nothing; false when every slot holds another map.
inline bool add_map_slot(int32_t* slots, int n, int map) {
  if (map == 0) return true;
  for (int k = 0; k < n; ++k) {
    if (slots[k] == map) return true;
    if (slots[k] == 0) {
      slots[k] = map;
      return true;
    }
  }
  return false;
}

template <class Record>
class BoundaryList {
public:
  // Appends a new record, sets its number and returns that number.
  int add() {
    if (count + 1 > capacity) {
      slots.resize(static_cast<size_t>(capacity) + 33);
      capacity += 32;
    }
    ++count;
    slots[count] = std::make_unique<Record>();
    slots[count]->number = count;
    return count;
  }
  // Record n (1..count); another number is the caller's fault, raised as an internal error.
  Record& operator[](int n) const {
    if (n < 1 || n > count) Exec_Error(bad_number);
    return *slots[n];
  }
  // Deletes record n (1..count): the later records move down one place and take their new
  // numbers. Only the edge merge uses it; every other record stays for the life of the list.
  void remove(int n) {
    if (n < 1 || n > count) Exec_Error(bad_number);
    slots.erase(slots.begin() + n);
    slots.emplace_back();
    --count;
    for (int i = n; i <= count; ++i) slots[i]->number = i;
  }
  // Deletes every record and the array.
  void release() {
    slots.clear();
    slots.shrink_to_fit();
    count = capacity = 0;
  }

  int32_t count = 0;
  int32_t capacity = 0;

  static constexpr const char* bad_number = "Boundary record number out of range";

private:
  std::vector<std::unique_ptr<Record>> slots;  // 0..capacity, slot 0 empty
};
