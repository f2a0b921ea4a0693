// One item of the script parser's value stack: the grammar symbol at a stack position with
// its source range and whatever value the lexer or a semantic action left there.
#pragma once

#include <cstdint>

#include "base/BString.h"
#include "expr/TreeVector.h"
#include "text/TextLoc.h"
#include "vector/DVector.h"

class IDRecord;
class Tree;

class ParseValue {
public:
  ParseValue() = default;
  // Releases the text and the lists; the trees and the record are not the item's to free.
  ~ParseValue();
  ParseValue(const ParseValue&) = delete;
  ParseValue& operator=(const ParseValue&) = delete;
  ParseValue(ParseValue&&) = delete;

  // Zeroes every field and empties the lists, keeping all storage.
  void clear();
  // Takes over from's value: copies the plain fields and takes tree, tree2, text, trees and
  // tree_rows, leaving them empty there; the real lists stay where they are.
  void move(ParseValue& from) noexcept;
  // move, and the real lists too: the value stack's transfer when it moves to new storage.
  void take_all(ParseValue& from) noexcept;
  // The item's tree, handed to the caller (the item no longer holds it).
  Tree* take_tree() {
    Tree* t = tree;
    tree = nullptr;
    return t;
  }
  // This item's range ends where other's ends (same source file only).
  void set_end(const ParseValue& other) { location.set_end(other.location); }
  // Frees the trees of the tree list and of the rows (lists no action took) and empties them.
  void free_list_trees();
  // The source text of the item's range.
  void text_of(BString& out) { location.text(out); }

  int32_t symbol = 0;
  uint8_t character = 0;
  uint8_t dims = 0;
  TextLoc location;
  IDRecord* record = nullptr;
  Tree* tree = nullptr;   // not owned
  Tree* tree2 = nullptr;  // not owned
  BString text;
  double real = 0;
  int32_t integer = 0;
  double point[3] = {0, 0, 0};
  treeVECTOR trees;       // the trees are not owned
  treeVECTOR2 tree_rows;  // the trees are not owned
  DVector reals;
  DVector reals2;
};
