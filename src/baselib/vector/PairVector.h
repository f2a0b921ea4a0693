// The contract of the pair vector families: two parallel 1-based arrays (a key and a value
// per entry) that grow, move and print together, with an empty entry 0 checked at release.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/ThreadTable.h"
#include "vector/VectorHeader.h"

// A pair family is a traits record and a class derived from PairVector<Traits>. The traits
// give:
//
//   using Key = ...; using Value = ...;   the two element types (trivially copyable)
//   family, create_label, resize_label, release_label
//                                         the family name and the thread-check labels
//   zero_store_error                      the internal error raised when entry 0 was written
//   static bool spare_clean(const Key&, const Value&)
//                                         whether entry 0 is still empty
//   static void print_pair(FILE*, const Key&, const Value&, int width)
//                                         one printed pair, separator included
//   static constexpr bool traced          true: storage operations push their labels on the
//                                         trace stack and count against the calling thread
//                                         without binding an owner (the short-header family)
//
// Both arrays hold limit+1 entries, zeroed when allocated; entry 0 stays (0, 0). Every
// allocation counts (limit+1) * (sizeof(Key) + sizeof(Value)) bytes against the calling
// thread and every free subtracts it there. Growth by push is limit*5/4 + 8. The pair
// families make no views: the mark bits of the limit word are carried and never set.
template <class Traits>
class PairVector {
public:
  using Key = typename Traits::Key;
  using Value = typename Traits::Value;
  using traits_type = Traits;
  static_assert(std::is_trivially_copyable_v<Key> && std::is_trivially_copyable_v<Value>);

  Key* keys = nullptr;
  Value* values = nullptr;
  int32_t length = 0;
  int32_t limit_word = 0;
  const char* name = nullptr;
  ThreadIndex owner = -1;

  PairVector() = default;
  explicit PairVector(int length) { create(length, length); }
  PairVector(int length, int limit) { create(length, limit); }
  // Takes other's storage and fields, leaving it empty.
  PairVector(PairVector&& other) noexcept { swap_header(other); }
  PairVector(const PairVector&) = delete;
  PairVector& operator=(const PairVector&) = delete;
  // A written entry 0 is only logged here (a destructor cannot raise); the storage is freed.
  ~PairVector() {
    if (!spare_clean()) {
      vector_header::log_zero_store(Traits::zero_store_error);
      clear_spare();
    }
    release();
  }

  int32_t limit() const { return vector_header::limit_of(limit_word); }
  bool holds_storage() const { return limit() > 0; }
  bool is_view() const { return false; }

  // ---- Storage.

  // For a vector without storage: limit = max(length, limit); limit+1 zeroed pairs when
  // positive, none otherwise. Raises on a vector that holds storage.
  void create(int length, int limit) {
    StorageScope scope(Traits::create_label, owner);
    if (holds_storage())
      vector_header::refuse_held_storage(Traits::create_label, this->length, this->limit(), keys);
    limit = std::max(length, limit);
    if (limit > 0) {
      const int32_t word = vector_header::make_limit_word(limit, 0, vector_header::largest_limit,
                                                          Traits::create_label);
      allocate(limit, scope, keys, values);
      limit_word = word;
    } else {
      keys = nullptr;
      values = nullptr;
      limit_word = 0;
    }
    this->length = length;
  }

  // Without storage: create. Grows only, keeping entries 0..old limit and zeroing the rest;
  // sets the length in every case.
  void resize(int length, int limit) {
    limit = std::max(length, limit);
    if (!holds_storage()) {
      create(length, limit);
      return;
    }
    if (limit > this->limit()) {
      StorageScope scope(Traits::resize_label, owner);
      const int32_t word = vector_header::make_limit_word(
          limit, limit_word & 15, vector_header::largest_limit, Traits::resize_label);
      Key* grown_keys = nullptr;
      Value* grown_values = nullptr;
      allocate(limit, scope, grown_keys, grown_values);
      const size_t kept = static_cast<size_t>(this->limit()) + 1;
      std::copy_n(keys, kept, grown_keys);
      std::copy_n(values, kept, grown_values);
      free_storage(scope);
      keys = grown_keys;
      values = grown_values;
      limit_word = word;
    }
    this->length = length;
  }

  // Checks entry 0 (when it was written: entry 0 is reset and the family's error raised
  // through uncle, nothing freed), frees both arrays and uncounts them; length 0.
  void release() {
    if (!spare_clean()) {
      clear_spare();
      uncle(Traits::zero_store_error);
    }
    if (holds_storage()) {
      StorageScope scope(Traits::release_label, owner);
      free_storage(scope);
    }
    keys = nullptr;
    values = nullptr;
    length = 0;
    limit_word &= 15;
  }

  void set_owner(ThreadIndex index) { owner = index; }

  // Exchanges every field with other (how nested vectors move their element headers).
  void swap_header(PairVector& other) noexcept {
    std::swap(keys, other.keys);
    std::swap(values, other.values);
    std::swap(length, other.length);
    std::swap(limit_word, other.limit_word);
    std::swap(name, other.name);
    std::swap(owner, other.owner);
  }

  // Grows to other's length and limit when the own limit is smaller; entries 1..length.
  void copy(const PairVector& other) {
    if (&other == this) return;
    if (limit() < other.length) resize(other.length, other.limit());
    if (other.length > 0) {
      std::copy_n(other.keys + 1, other.length, keys + 1);
      std::copy_n(other.values + 1, other.length, values + 1);
    }
    length = other.length;
  }

  // Releases the own storage and takes other's arrays, length and limit (the own mark kept);
  // other is left empty.
  void move(PairVector& other) {
    if (&other == this) return;
    release();
    keys = other.keys;
    values = other.values;
    length = other.length;
    limit_word = (other.limit_word & ~15) | (limit_word & 15);
    other.keys = nullptr;
    other.values = nullptr;
    other.length = 0;
    other.limit_word &= 15;
  }

  // ---- Entries (positions 1-based).

  // Appends (a, b), growing a full vector to limit*5/4+8; returns the new length.
  int push(Key a, Value b) {
    const int n = length + 1;
    if (limit() <= length)
      resize(n, vector_header::grown_limit(limit(), vector_header::largest_limit,
                                           Traits::resize_label));
    keys[n] = a;
    values[n] = b;
    length = n;
    return n;
  }
  void append(const PairVector& other) {
    const int n = other.length;
    for (int i = 1; i <= n; ++i) push(other.keys[i], other.values[i]);
  }
  // Shifts the tail from position up one place and stores (a, b) there; a position past the
  // end pushes. A position below 1 raises the index error.
  void insert(int position, Key a, Value b) {
    if (position < 1) index_error(position, length, Traits::family, name);
    if (position > length) {
      push(a, b);
      return;
    }
    push(keys[length], values[length]);
    std::copy_backward(keys + position, keys + length - 1, keys + length);
    std::copy_backward(values + position, values + length - 1, values + length);
    keys[position] = a;
    values[position] = b;
  }
  // Shifts the tail down over position; nothing outside 1..length.
  void remove_at(int position) {
    if (position < 1 || position > length) return;
    std::copy(keys + position + 1, keys + length + 1, keys + position);
    std::copy(values + position + 1, values + length + 1, values + position);
    --length;
  }

  // First position with the key / the value / the pair; 0 when absent.
  int find(Key a) const {
    for (int i = 1; i <= length; ++i)
      if (keys[i] == a) return i;
    return 0;
  }
  int find_second(Value b) const {
    for (int i = 1; i <= length; ++i)
      if (values[i] == b) return i;
    return 0;
  }
  int find_pair(Key a, Value b) const {
    for (int i = 1; i <= length; ++i)
      if (keys[i] == a && values[i] == b) return i;
    return 0;
  }
  // The position of an equal pair, else (a, b) is pushed and its position returned.
  int push_unique(Key a, Value b) {
    const int i = find_pair(a, b);
    return i > 0 ? i : push(a, b);
  }

  // Exchange sort by key ascending: for each i, every later entry with a smaller key is
  // swapped in; values follow.
  void sort() {
    for (int i = 1; i < length; ++i)
      for (int j = i + 1; j <= length; ++j)
        if (keys[j] < keys[i]) swap_entries(i, j);
  }

  // Title line "\n        %s\n", then rows "%5u | " of per_row pairs, each row ended by a
  // newline.
  void print(FILE* file, const char* title, int width, int per_row) const {
    fprintf(file, "\n        %s\n", vector_header::text_or_empty(title));
    per_row = std::max(per_row, 1);
    for (int i = 1; i <= length; i += per_row) {
      vector_header::print_row_index(file, i);
      for (int j = i, end = std::min(i + per_row - 1, length); j <= end; ++j)
        Traits::print_pair(file, keys[j], values[j], width);
      fputc('\n', file);
    }
  }

protected:
  void swap_entries(int i, int j) {
    std::swap(keys[i], keys[j]);
    std::swap(values[i], values[j]);
  }

  // For keys kept ascending: the position of an equal key (equal set), else (a, b) goes
  // before the first larger key (the last pair is pushed again and the tail moves up), or is
  // pushed past the end.
  int insert_by_key(Key a, Value b, bool& equal) {
    equal = false;
    for (int i = 1; i <= length; ++i) {
      if (keys[i] == a) {
        equal = true;
        return i;
      }
      if (a < keys[i]) {
        insert(i, a, b);
        return i;
      }
    }
    return push(a, b);
  }
  // Removes the first entry for which match(i) holds, shifting the tail down.
  template <class Match>
  void remove_first(Match match) {
    for (int i = 1; i <= length; ++i)
      if (match(i)) {
        remove_at(i);
        return;
      }
  }

private:
  // A storage operation: its trace entry (traced family only) and the byte count it makes
  // on the calling thread, which it binds as owner (all but the traced family).
  class StorageScope {
  public:
    StorageScope(const char* label, ThreadIndex& owner) : label_(label), owner_(owner) {
      if constexpr (Traits::traced) {
        record_ = find_thread_record(-1);
        record_->trace->push(label_);
      }
    }
    ~StorageScope() {
      if constexpr (Traits::traced) {
        if (!record_->trace->leave_if_top(label_)) record_->trace->leave_quietly(label_);
      }
    }
    StorageScope(const StorageScope&) = delete;
    StorageScope& operator=(const StorageScope&) = delete;
    void tally(int64_t delta) {
      if constexpr (Traits::traced)
        record_->bytes_in_use += delta;
      else
        owner_ = vector_header::tally_storage(owner_, label_, delta);
    }

  private:
    const char* label_;
    ThreadIndex& owner_;
    ThreadRecord* record_ = nullptr;
  };

  static int64_t bytes_of(int32_t limit) {
    return (static_cast<int64_t>(limit) + 1) * static_cast<int64_t>(sizeof(Key) + sizeof(Value));
  }
  void allocate(int32_t limit, StorageScope& scope, Key*& k, Value*& v) {
    std::unique_ptr<Key[]> held(new Key[static_cast<size_t>(limit) + 1]());
    v = new Value[static_cast<size_t>(limit) + 1]();
    k = held.release();
    scope.tally(bytes_of(limit));
  }
  void free_storage(StorageScope& scope) {
    scope.tally(-bytes_of(limit()));
    delete[] keys;
    delete[] values;
  }
  bool spare_clean() const { return !keys || Traits::spare_clean(keys[0], values[0]); }
  void clear_spare() {
    if (!keys) return;
    memset(static_cast<void*>(&keys[0]), 0, sizeof(Key));
    memset(static_cast<void*>(&values[0]), 0, sizeof(Value));
  }
};

// Whether both parts of an entry are all zero bytes (the empty entry 0 of most families).
template <class Key, class Value>
bool pair_all_zero(const Key& a, const Value& b) {
  return vector_header::all_zero(&a, sizeof a) && vector_header::all_zero(&b, sizeof b);
}
