// Growth and release of the variable list.
#include "problem/VariableList.h"

int VariableList::add(const BString& name, const void* symbol, const DeclarationPlace& at, int kind) {
  if (count_ >= capacity_) {
    capacity_ = capacity_ < 32 ? 32 : 2 * capacity_;
    items_.resize(static_cast<size_t>(capacity_) + 1);
  }
  auto record = std::make_unique<VariableRecord>();
  record->name.assign(name);
  record->symbol = symbol;
  record->declared_at = at;
  record->type = kind;
  record->is_global = kind == 2;
  record->is_field = kind == 1;
  items_[++count_] = std::move(record);
  return count_;
}

int VariableList::add(const BString& name, int kind) { return add(name, nullptr, DeclarationPlace{}, kind); }

void VariableList::release() {
  items_.clear();
  count_ = capacity_ = 0;
}
