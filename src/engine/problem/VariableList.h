// The problem's list of unknowns as the script declares them: each variable's name and type
// (1 a field variable, 2 a global variable). Stand-in for the job subsystem's variable list,
// holding only what the script front end records so far.
#pragma once

#include <vector>

#include "base/BString.h"

class VariableList {
public:
  struct Entry {
    BString name;
    int type = 1;  // 1 variable, 2 global
  };
  // Appends a variable and returns its number (from 1).
  int add(const BString& name, int type) {
    entries_.push_back(Entry{name, type});
    return static_cast<int>(entries_.size());
  }
  int count() const { return static_cast<int>(entries_.size()); }
  Entry& operator[](int number) { return entries_[number - 1]; }
  const Entry& operator[](int number) const { return entries_[number - 1]; }

private:
  std::vector<Entry> entries_;
};
