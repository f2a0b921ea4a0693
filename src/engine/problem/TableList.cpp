// Adding, finding, re-staging and releasing the problem's data tables.
#include "problem/TableList.h"

#include "base/TraceGuard.h"
#include "problem/Table.h"

// Owns each table through its own pointer, so a reference returned by add stays valid while the
// list grows, until destruct.
TableList::TableList() = default;
TableList::~TableList() = default;

Table& TableList::add(const char* name) {
  entries_.push_back(std::make_unique<Table>());
  Table& t = *entries_.back();
  // Counted after the push, so the first table gets number 1, the index entry expects.
  t.number = count();
  t.file_name.assign_text(name ? name : "");
  return t;
}

Table* TableList::entry(int k) const {
  return k >= 1 && k <= count() ? entries_[static_cast<size_t>(k - 1)].get() : nullptr;
}

// Stage-dependent tables of other modifiers are passed over.
void TableList::restage(Evaluator& ev) {
  TRACE_ROUTINE("TableList::restage");
  for (auto& t : entries_) {
    if (!t->stage_dependent) continue;
    if (t->modifier == Table::smoothed) t->smooth(ev);
    else if (t->modifier == Table::blocked) t->block_table(ev);
  }
}

void TableList::destruct() { entries_.clear(); }
