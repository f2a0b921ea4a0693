// The domain list of a layered domain.
#include "domain/DomainList.h"

#include <algorithm>

#include "problem/FrontEnd.h"

// Each domain and its record lists sit in one separately allocated slot, so growing the table
// moves only pointers and the wired addresses stay valid.
int DomainList::add_domain(PDEData* owner) {
  // With count and capacity both 32, the table grows to 64 before slot 33 is filled.
  if (count >= capacity) resize(count, capacity + 32);
  ++count;
  auto slot = std::make_unique<Owned>();
  wire_records(slot->domain, slot->joints, slot->edges, slot->faces, slot->regions, slot->loops);
  slot->domain.problem = owner;
  slot->edges.problem = owner;
  slots[count] = std::move(slot);
  return count;
}

void DomainList::resize(int n, int cap) {
  cap = std::max(n, cap);
  slots.resize(static_cast<size_t>(cap) + 1);
  count = n;
  capacity = cap;
}

void DomainList::release() {
  slots.clear();
  slots.shrink_to_fit();
  count = capacity = 0;
}

Domain& DomainList::operator[](int n) const {
  if (n < 1 || n > count || !slots[n]) Exec_Error("Domain number out of range");
  return slots[n]->domain;
}
