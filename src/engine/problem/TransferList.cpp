// The problem's transfer records: owned here, created empty by add and read by the script's
// transfer statements.
#include "problem/TransferList.h"

#include "problem/Transfer.h"

TransferList::TransferList() = default;
TransferList::~TransferList() = default;

Transfer* TransferList::add(PDEData* problem) {
  items_.push_back(std::make_unique<Transfer>(problem));
  Transfer* t = items_.back().get();
  t->index = count();
  return t;
}

Transfer* TransferList::at(int i) const {
  return i >= 1 && i <= count() ? items_[static_cast<size_t>(i - 1)].get() : nullptr;
}

void TransferList::release() { items_.clear(); }
