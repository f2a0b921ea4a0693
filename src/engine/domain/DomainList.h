// The domains a layered domain owns (one per extrusion surface and one per layer), numbered
// from 1; the list grows by 32 slots.
#pragma once

#include <memory>
#include <vector>

#include "domain/Domain.h"

class DomainList {
public:
  // A new empty domain of the problem, appended; its number.
  int add_domain(PDEData* owner);
  // Keeps the domains and makes room for max(count, capacity) of them.
  void resize(int count, int capacity);
  void release();
  Domain& operator[](int n) const;

  int32_t count = 0;
  int32_t capacity = 0;

private:
  std::vector<std::unique_ptr<Domain>> slots;  // 0..capacity, slot 0 empty
};
