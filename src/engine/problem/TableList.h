// The problem's data tables, numbered from 1 in the order they were added.
#pragma once

#include <memory>
#include <vector>

#include "problem/TableEntry.h"

class Evaluator;

class TableList {
public:
  TableList() = default;
  TableList(const TableList&) = delete;
  TableList& operator=(const TableList&) = delete;

  // A new last entry numbered count, with the name.
  TableEntry& add(const char* name);
  // Entry k (1-based); null outside 1..count.
  TableEntry* entry(int k) const;
  int count() const { return static_cast<int>(entries_.size()); }
  // At a new stage: entries whose modifier depends on the stage are smoothed or blocked
  // again with the stage's values of their expressions; others are left alone.
  void restage(Evaluator& ev);
  // Releases every entry.
  void destruct() { entries_.clear(); }

private:
  std::vector<std::unique_ptr<TableEntry>> entries_;
};
