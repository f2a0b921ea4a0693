// The open REPEAT loops of a script parse, a stack held by the analysis record: the parser
// pushes an entry at each REPEAT header and pops it at the ENDREPEAT that finishes the loop.
#pragma once

#include <memory>
#include <vector>

#include "base/BString.h"
#include "text/TextLoc.h"

struct RepeatEntry {
  BString name;                     // the loop variable's name
  const BString* kept_name = nullptr;  // a copy the problem keeps, named by the loop's leaves
  double current = 0;
  double start = 0;
  double step = 1;                  // never 0
  double end = 0;
  TextLoc location;                 // the header's last expression: the body starts after it
  TextLoc keyword;                  // the REPEAT keyword, for the end-of-script report
  int scope = 0;                    // the symbol scope position holding the loop variable
};

// 1-based stack; the innermost open loop is the last entry.
class RepeatList {
public:
  // A new entry whose current value is start; its number.
  int push(const BString& name, const TextLoc& location, double start, double step, double end);
  // Deletes the last entry (nothing when empty).
  void pop();
  // Deletes every entry.
  void release();
  int count() const { return static_cast<int>(entries_.size()); }
  RepeatEntry& operator[](int n) { return *entries_[n - 1]; }
  const RepeatEntry& operator[](int n) const { return *entries_[n - 1]; }
  RepeatEntry& last() { return *entries_.back(); }

private:
  std::vector<std::unique_ptr<RepeatEntry>> entries_;
};
