// The problem's list of unknowns as the script declares them: each variable's name and type
// (1 a field variable, 2 a global variable). Stand-in for the job subsystem's variable list,
// holding only what the script front end records so far.
#pragma once

#include <cstdint>
#include <vector>

#include "base/BString.h"

class VariableList {
public:
  struct Entry {
    BString name;
    int type = 1;  // 1 variable, 2 global
    uint8_t threshold_flag = 0;
    double threshold = 0;
    double error_weight = 0;
    int order = 0;             // interpolation order (0: the problem's)
    int basis = 0;             // 1 linear, 2 quadratic, 3 cubic (0: the problem's)
    int moved_coordinate = 0;  // the coordinate this variable moves
    uint8_t complex = 0;       // a part of a complex variable
    int imaginary_part = 0;    // of a real part: the imaginary part's number
    int complex_base = 0;      // of both parts: the real part's number
    int component = 0;         // position in a vector variable (1-3)
    uint8_t error_requested = 0;  // SPACE_ERROR of the variable was used
    int time_order = 0;        // order of the variable's time derivative (set by the analysis)
    int vector_components[3] = {0, 0, 0};  // of a vector's first component: all of them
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
