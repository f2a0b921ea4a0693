// AVL insertion and look-up by (hash, name), tree deletion and listing, and the scope stack.
#include "SymTable.h"

#include "RTException.h"
#include "ThreadTable.h"
#include "TraceGuard.h"

// The hash decides first, so names are compared only when hashes are equal. The order is therefore
// not alphabetical: hash 5 with "zeta" comes before hash 9 with "alpha". Insertion and look-up
// must both use this order, or entries could not be found again.
int symbol_order(uint32_t hash_a, const BString& name_a, uint32_t hash_b, const BString& name_b) {
  if (hash_a != hash_b) return hash_a < hash_b ? -1 : 1;
  return name_a.compare(name_b);
}

namespace {

int order(const SymNode* a, const SymNode* b) {
  return symbol_order(a->hash, a->name, b->hash, b->name);
}

}  // namespace

SymTable::SymTable() : owner_(current_thread_index(-1)) {}

SymTable::~SymTable() { delete_tree(root_); }

void SymTable::delete_tree(SymNode* entry) {
  if (!entry) return;
  // Both subtrees go before the entry, since their links are stored in it.
  delete_tree(entry->greater);
  delete_tree(entry->less);
  delete entry;
}

void SymTable::clear() {
  delete_tree(root_);
  // With the root reset the table can be filled again, and the destructor will not delete the old
  // tree a second time.
  root_ = nullptr;
}

SymNode* SymTable::find(const BString& name, uint32_t hash) const {
  SymNode* p = root_;
  while (p) {
    int c = symbol_order(hash, name, p->hash, p->name);
    if (c == 0) return p;
    p = c < 0 ? p->less : p->greater;
  }
  return nullptr;
}

// The table takes ownership of the entry. If an equal one is already present, the new entry is
// deleted and the stored one is returned, so the caller must go on with the returned pointer.
SymNode* SymTable::insert(SymNode* entry) {
  entry->less = entry->greater = nullptr;
  entry->balance = 0;
  if (!root_) {
    root_ = entry;
    return entry;
  }
  // a: the last entry on the path with a nonzero balance (the root when there is none): the
  // only place where the tree can lose its balance.
  SymNode* a = root_;
  SymNode* a_parent = nullptr;
  SymNode* p = root_;
  int c;
  for (;;) {
    c = order(entry, p);
    if (c == 0) {
      if (p != entry) delete entry;
      return p;
    }
    SymNode* next = c < 0 ? p->less : p->greater;
    if (!next) break;
    // The parent is kept with a because a rotation later has to relink the subtree under it.
    if (next->balance != 0) {
      a = next;
      a_parent = p;
    }
    p = next;
  }
  if (c < 0)
    p->less = entry;
  else
    p->greater = entry;

  // Balance codes are 0 for even, 1 for a taller less side and 2 for a taller greater side; 3 - d
  // turns 1 into 2 and 2 into 1.
  const uint8_t d = order(entry, a) < 0 ? 1 : 2;
  const uint8_t other = 3 - d;
  SymNode* s = d == 1 ? a->less : a->greater;
  // Every entry between a and the new one leans toward the new entry now.
  for (SymNode* q = s; q != entry;) {
    // These entries were all even, as a was the last uneven one, so each one simply takes the side
    // on which the new entry lies.
    if (order(entry, q) < 0) {
      q->balance = 1;
      q = q->less;
    } else {
      q->balance = 2;
      q = q->greater;
    }
  }
  // Only the root can be even here; the whole tree has grown by one level and stays balanced.
  if (a->balance == 0) {
    a->balance = d;
    return entry;
  }
  // The new entry filled the shorter side, so the height of this subtree is unchanged and nothing
  // above it is affected.
  if (a->balance == other) {
    a->balance = 0;
    return entry;
  }
  SymNode* top;
  // Inserting hashes 30, 20, 10 comes here with a = 30 and s = 20: 20 moves up, with 10 and 30
  // below it.
  if (s->balance == d) {  // single rotation
    if (d == 1) {
      a->less = s->greater;
      s->greater = a;
    } else {
      a->greater = s->less;
      s->less = a;
    }
    a->balance = 0;
    s->balance = 0;
    top = s;
  } else {  // double rotation through r, s's child on the other side
    // Inserting hashes 30, 10, 20 comes here with s = 10 and r = 20: r moves up between s and a,
    // and its two subtrees are handed to them.
    SymNode* r = d == 1 ? s->greater : s->less;
    if (d == 1) {
      s->greater = r->less;
      r->less = s;
      a->less = r->greater;
      r->greater = a;
    } else {
      s->less = r->greater;
      r->greater = s;
      a->greater = r->less;
      r->less = a;
    }
    // The one of a and s that received r's shorter subtree now leans away from it. If r is the new
    // entry itself, its balance is 0 and both become even.
    a->balance = r->balance == d ? other : 0;
    s->balance = r->balance == other ? d : 0;
    r->balance = 0;
    top = r;
  }
  // The rotated subtree has the same height as before the insertion, so only the link from above
  // changes, not the balance of any ancestor.
  if (!a_parent)
    root_ = top;
  else if (a_parent->less == a)
    a_parent->less = top;
  else
    a_parent->greater = top;
  return entry;
}

void SymTable::dump(const SymNode* entry, FILE* stream, int depth) {
  if (!entry || !stream) return;
  fprintf(stream, "%8p hash=%8x  (%8p,%8p)%3d%2d  %8p|%s\n", static_cast<const void*>(entry),
          entry->hash, static_cast<const void*>(entry->less),
          static_cast<const void*>(entry->greater), depth, entry->balance,
          static_cast<const void*>(entry->name.data()), entry->name.c_str());
  // The entry is printed before its subtrees, so the listing shows the tree's shape through the
  // depth column rather than in sorted order.
  dump(entry->less, stream, depth + 1);
  dump(entry->greater, stream, depth + 1);
}

// Scope stack ----------------------------------------------------------------------------

symtab::symtab() : owner_(current_thread_index(-1)) {}

symtab::~symtab() { free_all(); }

void symtab::free_all() noexcept {
  if (scopes_) {
    // Scopes occupy slots 1 to top_; slot 0 is never used.
    for (int i = 1; i <= top_; ++i) delete scopes_[i];
    delete[] scopes_;
  }
  // Clearing the fields makes a second call harmless, as when the destructor follows release.
  scopes_ = nullptr;
  top_ = 0;
  capacity_ = 0;
}

SymTable* symtab::nest() {
  TRACE_ROUTINE_AT(owner_, "symtab::nest");
  if (top_ >= capacity_) {
    // The limit keeps the grown capacity within the 16 bits of capacity_.
    if (capacity_ > 0xFFFF - 10) uncle("symtab: too many nested scopes");
    int grown = capacity_ + 10;
    // One slot more than the capacity is needed because counting starts at 1: the first call makes
    // 11 slots for 10 scopes. The trailing parentheses set them all to null.
    SymTable** scopes = new SymTable*[grown + 1]();
    for (int i = 0; i <= capacity_ && scopes_; ++i) scopes[i] = scopes_[i];
    delete[] scopes_;
    scopes_ = scopes;
    capacity_ = static_cast<uint16_t>(grown);
  }
  SymTable* table = new SymTable;
  scopes_[++top_] = table;
  return table;
}

// Deletes the innermost scope with its entries, so pointers to them become invalid. Returns the
// enclosing scope, or null when none is left or none was open.
SymTable* symtab::unnest() {
  TRACE_ROUTINE_AT(owner_, "symtab::unnest");
  if (top_ == 0) return nullptr;
  delete scopes_[top_];
  scopes_[top_] = nullptr;
  --top_;
  return top_ > 0 ? scopes_[top_] : nullptr;
}

SymNode* symtab::find(const BString& name, uint32_t hash) const {
  // Searching from the innermost scope outward lets an inner name hide the same name further out.
  for (int i = top_; i >= 1; --i)
    if (SymNode* found = scopes_[i]->find(name, hash)) return found;
  return nullptr;
}

void symtab::release(bool with_entries) {
  TRACE_ROUTINE_AT(owner_, "symtab::release");
  // Keeping the entries is accepted only while no scope storage has been allocated.
  if (!with_entries && capacity_ != 0) trap("SymTable release no-subfree is not implemented");
  free_all();
}

// Position 1 is the outermost scope and top_ the innermost.
SymTable* symtab::scope(int position) const {
  if (position < 1 || position > top_) index_error(position, top_, "symtab", nullptr);
  return scopes_[position];
}
