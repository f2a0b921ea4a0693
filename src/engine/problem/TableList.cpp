// Adding, finding and re-staging the problem's data tables.
#include "problem/TableList.h"

#include "base/TraceGuard.h"

TableEntry& TableList::add(const char* name) {
  entries_.push_back(std::make_unique<TableEntry>());
  TableEntry& t = *entries_.back();
  t.number = count();
  t.name.assign_text(name ? name : "");
  return t;
}

TableEntry* TableList::entry(int k) const {
  return k >= 1 && k <= count() ? entries_[static_cast<size_t>(k - 1)].get() : nullptr;
}

void TableList::restage(Evaluator& ev) {
  TRACE_ROUTINE("TableList::restage");
  for (auto& t : entries_) {
    if (!t->stage_dependent) continue;
    if (t->kind == TableEntry::smoothed) t->smooth(ev);
    else if (t->kind == TableEntry::blocked) t->block_table(ev);
  }
}
