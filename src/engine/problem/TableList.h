// The problem's data tables, numbered from 1 in the order they were added; owns them.
#pragma once

#include <memory>
#include <vector>

class Evaluator;
class Table;

class TableList {
public:
  TableList();
  ~TableList();
  TableList(const TableList&) = delete;
  TableList& operator=(const TableList&) = delete;

  // A new last table numbered count, with the name.
  Table& add(const char* name);
  // Table k (1-based); null outside 1..count.
  Table* entry(int k) const;
  int count() const { return static_cast<int>(entries_.size()); }
  // At a new stage: tables whose modifier depends on the stage are smoothed or blocked
  // again with the stage's values of their expressions; the others are left alone.
  void restage(Evaluator& ev);
  // Releases every table.
  void destruct();

private:
  std::vector<std::unique_ptr<Table>> entries_;
};
