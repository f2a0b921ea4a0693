// The stack of open REPEAT loops.
#include "problem/RepeatList.h"

// Pushes and deletes open loops as separate heap objects, so a reference to an outer entry stays
// valid while inner loops come and go, until its own entry is deleted.
int RepeatList::push(const BString& name, const TextLoc& location, double start, double step,
                     double end) {
  auto entry = std::make_unique<RepeatEntry>();
  entry->name.assign(name);
  entry->location = location;
  entry->current = start;
  entry->start = start;
  entry->step = step;
  entry->end = end;
  entries_.push_back(std::move(entry));
  return count();
}

void RepeatList::pop() {
  if (!entries_.empty()) entries_.pop_back();
}

void RepeatList::release() { entries_.clear(); }
