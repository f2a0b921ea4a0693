// Trace stack growth, errors, the chain and traceback texts, and the consistent snapshot that
// lets another thread dump a stack while its owner pushes and pops.
#include "base/TraceStack.h"

#include <algorithm>
#include <cstring>

#include "base/RTException.h"

namespace {
// Attempts at a copy of another thread's stack before a dump settles for its last copy.
constexpr int snapshot_tries = 100000;
}  // namespace

TraceStack::TraceStack() : text_(new char[text_limit]()) {}

TraceStack::~TraceStack() = default;

template <class Read>
void TraceStack::read_snapshot(Read&& read) const {
  // In place first: the owner's own stack, and a stack that is not changing, read exactly.
  unsigned before = sequence_.load(std::memory_order_acquire);
  if ((before & 1) == 0) {
    const Block* block = block_.load(std::memory_order_acquire);
    const int size = block ? block->size : 0;
    const int top = std::clamp(top_.load(std::memory_order_acquire), 0, size);
    read(View{block ? block->slots.get() : nullptr, nullptr, top, size, size > 0});
    if (sequence_.load(std::memory_order_relaxed) == before) return;
  }
  // The stack changes while it is read: copy its top entries until a copy lies between two
  // equal even sequence values (a short window), then read the copy. A copy is taken on
  // every attempt, also while a change is under way: an owner preempted inside a change
  // keeps the sequence odd for as long as it is off the processor, and the dump must still
  // show the frames below the change.
  const char* copy[snapshot_entries];
  int copied = 0;
  bool any = false;
  for (int attempt = 1; attempt <= snapshot_tries; ++attempt) {
    before = sequence_.load(std::memory_order_acquire);
    const Block* block = block_.load(std::memory_order_acquire);
    const int size = block ? block->size : 0;
    const int top = std::clamp(top_.load(std::memory_order_acquire), 0, size);
    copied = std::min(size - top, snapshot_entries);
    any = size > 0;
    for (int k = 0; k < copied; ++k)
      copy[k] = block->slots[top + k].load(std::memory_order_acquire);
    if ((before & 1) == 0 && sequence_.load(std::memory_order_relaxed) == before) break;
    __builtin_ia32_pause();
  }
  // When the owner never held still, the last copy stands: every name in it is one the
  // stack held (a push stores its entry before it moves the top), only their order may mix
  // two states.
  read(View{nullptr, copy, 0, copied, any});
}

std::unique_ptr<TraceStack> TraceStack::copy(const TraceStack& other) {
  // Called by the stack's own thread (a new thread copies its creator's stack).
  auto t = std::make_unique<TraceStack>();
  const int size = other.count();
  t->top_.store(other.top(), std::memory_order_relaxed);
  t->count_.store(size, std::memory_order_relaxed);
  if (size > 0) {
    auto block = std::make_unique<Block>();
    block->size = size;
    block->slots.reset(new Entry[size]());
    const Entry* from = other.entries();
    for (int i = 0; i < size; ++i)
      block->slots[i].store(from[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
    t->entries_.store(block->slots.get(), std::memory_order_relaxed);
    t->block_.store(block.get(), std::memory_order_release);
    t->blocks_.push_back(std::move(block));
  }
  return t;
}

int TraceStack::grow(const char* name) {
  const int old_count = count();
  const int new_count = old_count + grow_step;
  if (new_count > max_entries) uncle("TRACEBACK OVERFLOW.");
  auto block = std::make_unique<Block>();
  block->size = new_count;
  block->slots.reset(new Entry[new_count]());
  // The old stack was full (top 0): its entries keep their order at the high end.
  const Entry* old = entries();
  for (int i = 0; i < old_count; ++i)
    block->slots[i + grow_step].store(old[i].load(std::memory_order_relaxed),
                                      std::memory_order_relaxed);
  block->slots[grow_step - 1].store(name, std::memory_order_relaxed);
  blocks_.reserve(blocks_.size() + 1);  // may raise; the stack is unchanged until here
  begin_write();
  entries_.store(block->slots.get(), std::memory_order_release);
  count_.store(new_count, std::memory_order_release);
  top_.store(grow_step - 1, std::memory_order_release);
  block_.store(block.get(), std::memory_order_release);
  end_write();
  blocks_.push_back(std::move(block));
  return grow_step - 1;
}

void TraceStack::stack_error(const char* name) {
  const char* top_entry = entry(0);
  char message[line_limit];
  snprintf(message, sizeof message, "STACK ERROR LEAVING %p(%p)%s\nTOP ENTRY IS (%p)%s",
           static_cast<void*>(this), static_cast<const void*>(name), name ? name : "(null)",
           static_cast<const void*>(top_entry), top_entry ? top_entry : "(null)");
  uncle(message);
}

bool TraceStack::leave_quietly(const char* name) noexcept {
  if (leave_if_top(name)) return true;
  // Routines abandoned above us left their names: drop them, then our own.
  const Entry* e = entries();
  const int n = count();
  for (int i = top(); i < n; ++i)
    if (e[i].load(std::memory_order_relaxed) == name) {
      begin_write();
      top_.store(i + 1, std::memory_order_release);
      end_write();
      break;
    }
  return false;
}

void TraceStack::cut_back(const char* name) {
  const Entry* e = entries();
  const int n = count();
  int t = top();
  while (t < n && e[t].load(std::memory_order_relaxed) != name) ++t;
  if (t == top()) return;
  begin_write();
  top_.store(t, std::memory_order_release);
  end_write();
}

const char* TraceStack::entry(int i) const {
  const int at = top() + i;
  return i >= 0 && at < count() ? entries()[at].load(std::memory_order_relaxed) : nullptr;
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
  read_snapshot([&](const View& v) {
    if (!v.any) {
      snprintf(out, text_limit, "*NO TRACEBACK DATA*");
      return;
    }
    int length = 0;
    out[0] = '\0';
    char line[line_limit];
    for (int i = 0; i < n && v.top + i < v.size; ++i) {
      const char* name = v.at(v.top + i);
      int m = snprintf(line, sizeof line, "<-%s ", name ? name : "(null)");
      if (!append_line(out, length, line, m)) break;
    }
  });
}

void TraceStack::build_traceback(char* out, int n) const {
  read_snapshot([&](const View& v) {
    if (!v.any) {
      snprintf(out, text_limit, "*NO TRACEBACK DATA*");
      return;
    }
    int length = 0, lines = 0;
    out[0] = '\0';
    char line[line_limit];
    for (int i = v.top; i < v.size && lines <= n;) {
      const char* name = v.at(i);
      int run = 1;
      while (i + run < v.size && v.at(i + run) == name) ++run;
      const char* shown = name ? name : "(null)";
      int m = run == 1 ? snprintf(line, sizeof line, "-----Called from %s\n", shown)
                       : snprintf(line, sizeof line, "(%3d)Called from %s\n", run, shown);
      if (!append_line(out, length, line, m)) break;
      ++lines;
      i += run;
    }
  });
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
