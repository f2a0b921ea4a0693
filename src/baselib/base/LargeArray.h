// A fixed-size array of a trivial type for the largest arrays of a run (the in-order copy of a
// sparse matrix): mapped on its own from the system, asking for large pages, its elements left
// unset. Streaming passes over tens of megabytes then cross a page boundary every 2 MiB
// instead of every 4 KiB, which keeps the hardware prefetchers running and the address
// translations few. Small arrays come from the heap as usual.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace large_array {

// Bytes from which an array is mapped on its own.
constexpr size_t mapped_bytes = size_t{4} << 20;

// Storage of at least bytes, or null when the system refuses it; mapped is set when it was
// mapped (and must go back with release), else it came from the heap.
void* acquire(size_t bytes, bool& mapped);
void release(void* p, size_t bytes, bool mapped) noexcept;

}  // namespace large_array

template <class T>
class LargeArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
  LargeArray() = default;
  // n elements, unset; raises std::bad_alloc when no storage is to be had.
  explicit LargeArray(size_t n);
  LargeArray(LargeArray&& other) noexcept { swap(other); }
  LargeArray& operator=(LargeArray&& other) noexcept {
    LargeArray(std::move(other)).swap(*this);
    return *this;
  }
  LargeArray(const LargeArray&) = delete;
  LargeArray& operator=(const LargeArray&) = delete;
  ~LargeArray() { large_array::release(data_, n_ * sizeof(T), mapped_); }

  T* get() const { return data_; }
  T& operator[](size_t i) const { return data_[i]; }
  size_t size() const { return n_; }
  explicit operator bool() const { return data_ != nullptr; }
  // Whether the storage was mapped on its own (for tests).
  bool mapped() const { return mapped_; }

private:
  void swap(LargeArray& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(n_, other.n_);
    std::swap(mapped_, other.mapped_);
  }

  T* data_ = nullptr;
  size_t n_ = 0;
  bool mapped_ = false;
};

template <class T>
LargeArray<T>::LargeArray(size_t n) : n_(n) {
  data_ = static_cast<T*>(large_array::acquire(n * sizeof(T), mapped_));
  if (!data_) throw std::bad_alloc();
}
