// The stack of nested scopes of the script front end, searched from the innermost outward.
#pragma once

#include <cstdint>
#include <memory>

#include "text/SymTable.h"

// The stack of nested scopes; owns the tables that nest created. Position 0 is not used.
class symtab {
public:
  symtab();
  ~symtab();
  symtab(const symtab&) = delete;
  symtab& operator=(const symtab&) = delete;

  // Opens a new innermost scope and returns its (empty) table.
  SymTable* nest();
  // Deletes the innermost scope with its entries and returns the new innermost table; null at
  // top 0 (then nothing changes).
  SymTable* unnest();
  // The first entry with that key from the innermost scope outward; null when none holds it.
  SymNode* find(const BString& name, uint32_t hash) const;
  // with_entries: deletes every scope with its entries and the scope array. Without, only a
  // stack that never had storage can be reset; otherwise the trap
  // "SymTable release no-subfree is not implemented" is raised.
  void release(bool with_entries);

  int top() const { return top_; }
  int capacity() const { return capacity_; }
  // The table at position 1..top.
  SymTable* scope(int position) const;
  ThreadIndex owner() const { return owner_; }

private:
  void free_all() noexcept;

  uint16_t top_ = 0;
  uint16_t capacity_ = 0;
  std::unique_ptr<std::unique_ptr<SymTable>[]> scopes_;  // positions 0..capacity
  ThreadIndex owner_;
};
