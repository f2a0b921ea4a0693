// The storage rule the plot lists share: a 1-based array of capacity + 1 slots that grows to
// the larger of the count, the wanted capacity and the capacity it has, never shrinking, with
// the old slots 0..capacity moved into the new array and the new slots value-initialised.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Grows items to max(count, wanted, capacity) + 1 slots and sets count; `move_slot(to, from)`
// carries one old slot over. When the allocation fails the list keeps its old array.
template <class Slot, class Move>
void resize_slots(Slot*& items, int32_t& count, int32_t& capacity, int32_t new_count,
                  int32_t wanted, Move move_slot) {
  const int32_t grown = std::max({new_count, wanted, capacity});
  if (grown > capacity) {
    Slot* fresh = new Slot[static_cast<size_t>(grown) + 1]();
    if (items)
      for (int32_t i = 0; i <= capacity; ++i) move_slot(fresh[i], items[i]);
    delete[] items;
    items = fresh;
    capacity = grown;
  }
  count = new_count;
}

// The same for arrays of pointers.
template <class T>
void resize_slots(T**& items, int32_t& count, int32_t& capacity, int32_t new_count,
                  int32_t wanted) {
  resize_slots(items, count, capacity, new_count, wanted, [](T*& to, T* from) { to = from; });
}
