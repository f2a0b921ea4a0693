// An allocator whose resize leaves new elements of a trivial type unset: for arrays that a
// team fills right after sizing them, so that no serial pass zeroes (and first touches) every
// page before the copy writes it.
#pragma once

#include <memory>
#include <type_traits>
#include <vector>

template <class T>
class UninitAllocator : public std::allocator<T> {
public:
  using value_type = T;
  template <class U>
  struct rebind {
    using other = UninitAllocator<U>;
  };
  UninitAllocator() = default;
  template <class U>
  UninitAllocator(const UninitAllocator<U>&) noexcept {}
  // Value-initialisation (resize, the sized constructor) default-initialises instead.
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

template <class T, class U>
bool operator==(const UninitAllocator<T>&, const UninitAllocator<U>&) noexcept {
  return true;
}

// A vector whose resize leaves the new entries unset.
template <class T>
using UninitVector = std::vector<T, UninitAllocator<T>>;
