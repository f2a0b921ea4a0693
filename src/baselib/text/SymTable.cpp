// AVL insertion and look-up by (hash, name), tree deletion and listing.
#include "text/SymTable.h"

#include "base/RTException.h"
#include "base/ThreadTable.h"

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
  delete_tree(entry->greater);
  delete_tree(entry->less);
  delete entry;
}

void SymTable::clear() {
  delete_tree(root_);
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

  const uint8_t d = order(entry, a) < 0 ? 1 : 2;
  const uint8_t other = 3 - d;
  SymNode* s = d == 1 ? a->less : a->greater;
  // Every entry between a and the new one leans toward the new entry now.
  for (SymNode* q = s; q != entry;) {
    if (order(entry, q) < 0) {
      q->balance = 1;
      q = q->less;
    } else {
      q->balance = 2;
      q = q->greater;
    }
  }
  if (a->balance == 0) {
    a->balance = d;
    return entry;
  }
  if (a->balance == other) {
    a->balance = 0;
    return entry;
  }
  SymNode* top;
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
    a->balance = r->balance == d ? other : 0;
    s->balance = r->balance == other ? d : 0;
    r->balance = 0;
    top = r;
  }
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
  dump(entry->less, stream, depth + 1);
  dump(entry->greater, stream, depth + 1);
}
