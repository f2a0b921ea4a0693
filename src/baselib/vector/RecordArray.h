// Plain growable 1-based array of value records, for the geometry kernels' plane and face
// arrays and the mesh's measure arrays: no name rules, no owner thread, no byte tally.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

// Holds limit+1 records, element 0 unused; elements 1..length are in use. resize grows to
// max(length, limit) when that exceeds the current limit (copying all old records and
// value-initialising the new ones) and always sets the length; the array never shrinks.
template <class T>
class RecordArray {
public:
  RecordArray() = default;
  RecordArray(int length, int limit) { resize(length, limit); }
  RecordArray(const RecordArray&) = delete;
  RecordArray& operator=(const RecordArray&) = delete;

  void resize(int length, int limit) {
    const int wanted = std::max(length, limit);
    if (wanted > limit_) {
      std::unique_ptr<T[]> grown(new T[static_cast<size_t>(wanted) + 1]());
      if (limit_ > 0) std::copy(data_.get(), data_.get() + limit_ + 1, grown.get());
      data_ = std::move(grown);
      limit_ = wanted;
    }
    length_ = length;
  }
  // Frees the records; the array is left empty.
  void release() {
    data_.reset();
    length_ = limit_ = 0;
  }

  int length() const { return length_; }
  int limit() const { return limit_; }
  T& operator[](int i) { return data_[i]; }
  const T& operator[](int i) const { return data_[i]; }
  T* data() { return data_.get(); }

private:
  int length_ = 0;
  int limit_ = 0;
  std::unique_ptr<T[]> data_;
};
