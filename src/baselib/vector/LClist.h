// LClist: a ring of int32 values that overwrites its oldest value when full (recent-history
// lists). It is not counted against any thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

class LClist {
public:
  LClist() = default;
  explicit LClist(int capacity) { create(capacity); }

  // capacity+1 zeroed entries (none for capacity 0); the ring starts empty. Storage held
  // before is released.
  void create(int capacity);
  // Empties the ring; with a different capacity it is released and created anew.
  void reset(int capacity);
  // Frees the entries: empty, capacity 0.
  void release();

  // Stores v as the newest value (the oldest is lost when the ring is full). A ring without
  // storage raises "Illegal LClist Not Allocated".
  void push(int32_t v);
  void push(int32_t a, int32_t b) {
    push(a);
    push(b);
  }
  void push(int32_t a, int32_t b, int32_t c) {
    push(a, b);
    push(c);
  }
  // The newest value, removed; 0 when empty.
  int32_t pop();
  // The oldest value, removed; 0 when empty.
  int32_t take();
  // Takes other's values oldest first and pushes them, until other is empty.
  void append(LClist& other);

  // Number of values held.
  int length() const;
  int capacity() const { return capacity_; }
  // 1-based position of v counted from the oldest value; 0 when absent.
  int find(int32_t v) const;
  // "\n        %s\n", then the values oldest first, each as "%*d".
  void print(FILE* file, const char* title, int width) const;

private:
  int advance(int position) const { return position >= capacity_ ? 1 : position + 1; }
  int back(int position) const { return position <= 1 ? capacity_ : position - 1; }

  int first_ = 0;  // position of the oldest value, 0 when empty
  int last_ = 0;   // position of the newest value
  int capacity_ = 0;
  std::unique_ptr<int32_t[]> values_;  // entries 0..capacity, entry 0 unused
};
