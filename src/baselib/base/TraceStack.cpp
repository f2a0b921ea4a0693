// Trace stack growth, errors and the chain and traceback texts.
#include "base/TraceStack.h"

#include <cstring>

#include "base/RTException.h"

TraceStack::TraceStack() : text_(new char[text_limit]()) {}

std::unique_ptr<TraceStack> TraceStack::copy(const TraceStack& other) {
  auto t = std::make_unique<TraceStack>();
  t->top_ = other.top_;
  t->count_ = other.count_;
  if (other.count_ > 0) {
    t->entries_.reset(new const char*[other.count_]());
    for (int i = 0; i < other.count_; ++i) t->entries_[i] = other.entries_[i];
  }
  return t;
}

int TraceStack::grow(const char*) {
  int new_count = count_ + grow_step;
  if (new_count > max_entries) uncle("TRACEBACK OVERFLOW.");
  std::unique_ptr<const char*[]> grown(new const char*[new_count]());
  // The old stack was full (top 0): its entries keep their order at the high end.
  for (int i = 0; i < count_; ++i) grown[i + grow_step] = entries_[i];
  entries_ = std::move(grown);
  count_ = new_count;
  top_ = grow_step - 1;
  return top_;
}

void TraceStack::stack_error(const char* name) {
  const char* top_entry = top_ < count_ ? entries_[top_] : nullptr;
  char message[line_limit];
  snprintf(message, sizeof message, "STACK ERROR LEAVING %p(%p)%s\nTOP ENTRY IS (%p)%s",
           static_cast<void*>(this), static_cast<const void*>(name), name ? name : "(null)",
           static_cast<const void*>(top_entry), top_entry ? top_entry : "(null)");
  uncle(message);
}

bool TraceStack::leave_quietly(const char* name) noexcept {
  if (top_ < count_ && entries_[top_] == name) {
    ++top_;
    return true;
  }
  // Routines abandoned above us left their names: drop them, then our own.
  for (int i = top_; i < count_; ++i)
    if (entries_[i] == name) {
      top_ = i + 1;
      break;
    }
  return false;
}

void TraceStack::cut_back(const char* name) {
  while (top_ < count_ && entries_[top_] != name) ++top_;
}

const char* TraceStack::entry(int i) const {
  int at = top_ + i;
  return i >= 0 && at < count_ ? entries_[at] : nullptr;
}

const char* TraceStack::entry_text(int i) const {
  const char* e = entry(i);
  return e ? e : "(null)";
}

namespace {
// Appends line (m characters) when the text stays below its limit; false when it would not.
bool append_line(char* out, int& length, const char* line, int m) {
  if (m >= TraceStack::line_limit) m = TraceStack::line_limit - 1;
  if (length + m >= TraceStack::text_limit) return false;
  memcpy(out + length, line, m);
  length += m;
  out[length] = '\0';
  return true;
}
}  // namespace

void TraceStack::build_chain(char* out, int n) const {
  if (count_ == 0) {
    snprintf(out, text_limit, "*NO TRACEBACK DATA*");
    return;
  }
  int length = 0;
  out[0] = '\0';
  char line[line_limit];
  for (int i = 0; i < n && top_ + i < count_; ++i) {
    int m = snprintf(line, sizeof line, "<-%s ", entries_[top_ + i] ? entries_[top_ + i] : "(null)");
    if (!append_line(out, length, line, m)) break;
  }
}

void TraceStack::build_traceback(char* out, int n) const {
  if (count_ == 0) {
    snprintf(out, text_limit, "*NO TRACEBACK DATA*");
    return;
  }
  int length = 0, lines = 0;
  out[0] = '\0';
  char line[line_limit];
  for (int i = top_; i < count_ && lines <= n;) {
    const char* name = entries_[i];
    int run = 1;
    while (i + run < count_ && entries_[i + run] == name) ++run;
    const char* shown = name ? name : "(null)";
    int m = run == 1 ? snprintf(line, sizeof line, "-----Called from %s\n", shown)
                     : snprintf(line, sizeof line, "(%3d)Called from %s\n", run, shown);
    if (!append_line(out, length, line, m)) break;
    ++lines;
    i += run;
  }
}

const char* TraceStack::chain_text(int n) {
  build_chain(text_.get(), n);
  return text_.get();
}

const char* TraceStack::traceback_text(int n) {
  build_traceback(text_.get(), n);
  return text_.get();
}

void TraceStack::chain_print(FILE* file, int n) const {
  if (!file) return;
  char text[text_limit];
  build_chain(text, n);
  fprintf(file, "%s\n", text);
}

void TraceStack::traceback_print(FILE* file, int n) const {
  if (!file) return;
  char text[text_limit];
  build_traceback(text, n);
  fprintf(file, "%sTable %p\n", text, static_cast<const void*>(this));
}
