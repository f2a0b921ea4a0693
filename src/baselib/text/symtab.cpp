// The scope stack: nesting, unnesting, look-up from the innermost scope and release.
#include "text/symtab.h"

#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"

symtab::symtab() : owner_(current_thread_index(-1)) {}

symtab::~symtab() { free_all(); }

// Resetting the array deletes the tables it owns. Top and capacity must return to 0 with it, so
// that the next nest allocates again.
void symtab::free_all() noexcept {
  scopes_.reset();
  top_ = 0;
  capacity_ = 0;
}

SymTable* symtab::nest() {
  TRACE_ROUTINE_AT(owner_, "symtab::nest");
  if (top_ >= capacity_) {
    // The capacity is a 16-bit count growing in tens: 65520 may still become 65530, but another
    // step would pass 65535.
    if (capacity_ > 0xFFFF - 10) uncle("symtab: too many nested scopes");
    const int grown = capacity_ + 10;
    std::unique_ptr<std::unique_ptr<SymTable>[]> scopes(new std::unique_ptr<SymTable>[grown + 1]);
    // On the first growth scopes_ is null and the loop does nothing. Later only the owning
    // pointers move, so table addresses returned by earlier calls stay valid.
    for (int i = 0; i <= capacity_ && scopes_; ++i) scopes[i] = std::move(scopes_[i]);
    scopes_ = std::move(scopes);
    capacity_ = static_cast<uint16_t>(grown);
  }
  scopes_[++top_] = std::make_unique<SymTable>();
  return scopes_[top_].get();
}

// Pointers to the deleted table, or to entries it owns, must not be used afterwards. The array
// keeps its capacity for the next nest.
SymTable* symtab::unnest() {
  TRACE_ROUTINE_AT(owner_, "symtab::unnest");
  if (top_ == 0) return nullptr;
  scopes_[top_].reset();
  --top_;
  return top_ > 0 ? scopes_[top_].get() : nullptr;
}

SymNode* symtab::find(const BString& name, uint32_t hash) const {
  // Going down from top_ makes an inner entry hide an outer one with the same key.
  for (int i = top_; i >= 1; --i)
    if (SymNode* found = scopes_[i]->find(name, hash)) return found;
  return nullptr;
}

void symtab::release(bool with_entries) {
  TRACE_ROUTINE_AT(owner_, "symtab::release");
  // Capacity is tested rather than top: a stack whose scopes were all unnested still has its array
  // and is refused.
  if (!with_entries && capacity_ != 0) trap("SymTable release no-subfree is not implemented");
  free_all();
}

SymTable* symtab::scope(int position) const {
  if (position < 1 || position > top_) index_error(position, top_, "symtab", nullptr);
  return scopes_[position].get();
}
