// Node constructors, operator-name lookups and the two node-level error raisers.
#include "expr/Tree.h"

#include <algorithm>
#include <cstring>

#include "base/BString.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "expr/ThreadWorkspace.h"
#include "geometry/DPoint.h"
#include "problem/FrontEnd.h"

void TreeLoc::set(const TextLoc& loc) {
  // The clamp comes before the cast because a bare cast would wrap: 70000 would be stored as 4464.
  // Clamped it becomes 65535, and a negative position becomes 0.
  auto narrow = [](int32_t v) { return static_cast<uint16_t>(std::clamp<int32_t>(v, 0, 65535)); };
  file = loc.file;
  start_column = narrow(loc.start_column);
  start_line = narrow(loc.start_line);
  end_column = narrow(loc.end_column);
  end_line = narrow(loc.end_line);
}

TextLoc TreeLoc::text_loc() const {
  // TextLoc takes each line before its column, while TreeLoc stores the column first, so do not
  // pass these in field order.
  return TextLoc(file, start_line, start_column, end_line, end_column);
}

void Tree::init(int code) {
  // Clears children, payload, tags and flags in one go. Constructors must therefore call init
  // before they fill in any field, or the value is wiped.
  std::memset(static_cast<void*>(this), 0, sizeof(Tree));
  // An out-of-range code, negative ones included, becomes last_code. This keeps the two table
  // reads below inside the table and lets the code fit the op byte.
  if (code < 0 || code > treeop::last_code) code = treeop::last_code;
  op = static_cast<uint8_t>(code);
  group = TreeOp[code].Group;
  nleaf = TreeOp[code].Leaves;
}

Tree::Tree(int op) { init(op); }

Tree::Tree(int op, int32_t index) {
  init(op);
  this->index = index;
}

Tree::Tree(int op, const BString* refname) {
  init(op);
  this->refname = refname;
}

Tree::Tree(int op, int32_t index, const BString* refname) {
  init(op);
  this->index = index;
  this->refname = refname;
}

Tree::Tree(int op, const TextLoc& where) {
  init(op);
  this->where.set(where);
}

Tree::Tree(double value) {
  init(treeop::realval);
  // val shares its storage with left, so a walker has to look at op, group or nleaf before it
  // follows left.
  val = value;
}

Tree::Tree(const TextLoc& where, double value) {
  init(treeop::realval);
  val = value;
  this->where.set(where);
}

Tree::Tree(double x, double y, double z) {
  init(treeop::vector);
  left = make(x);
  right = make(y);
  extra = make(z);
}

Tree::Tree(Tree* x, Tree* y, Tree* z) {
  init(treeop::vector);
  left = x;
  right = y;
  extra = z;
}

Tree::Tree(const DPoint3& point, const TextLoc& where) {
  init(treeop::pointval);
  left = make(point.x);
  right = make(point.y);
  extra = make(point.z);
  this->where.set(where);
}

Tree* Tree::CoordTag(int code) {
  Tree* node = make(treeop::coordop, static_cast<int32_t>(code));
  // The name is looked up in the calling thread's workspace, and refname stays null when that
  // lookup finds none.
  node->refname = ThreadWorkspace::coord_name(code);
  return node;
}

void Tree::op_name(int code, BString& out) { out.assign_text(op_name(code)); }

void Tree::illegal_operator(const Tree* node, const char* who) {
  TRACE_ROUTINE("Tree::illegal_operator");
  char* text = trace_record->scratch();
  // A null who or node prints as empty text, since %s must not be given a null pointer.
  snprintf(text, ThreadRecord::scratch_size, "%s has encountered\nan ILLEGAL OPERATOR (%s)",
           who ? who : "", node ? node->trap_name() : "");
  if (trace_record->debug_file) fprintf(trace_record->debug_file, "%s\n", text);
  // The scratch text may be overwritten while the error is raised: pass a copy.
  BString message(text);
  Parse_Error(node, message.c_str());
}

void Tree::invalid_address() {
  char text[64];
  snprintf(text, sizeof text, "Invalid Tree Address %p", static_cast<void*>(nullptr));
  Exec_Error(text);
}
