// The list sections of plot record files: one display list per section, written from the
// display chain and read back, checked operation by operation, into the load chain.
#include "draw/DrawList.h"

#include <algorithm>
#include <cstring>

#include "base/RTException.h"
#include "base/TraceGuard.h"
#include "problem/FrontEnd.h"

namespace {

constexpr const char* bad_header_op = "Bad View Header : Op not DLstartplot";
constexpr const char* bad_header_id = "Bad View Header : u != xid";
constexpr const char* bad_list = "Bad Drawlist";

void write_word(BFile& stream, uint32_t w) { stream.write_int(static_cast<int32_t>(w)); }

// The next word of the stream; a stream that ends inside a section is a broken list (a zero
// filler would otherwise be read as more arguments, up to four billion of them).
uint32_t read_word(BFile& stream) {
  uint8_t b[4];
  if (stream.read_bytes(b, 4) != 4) trap(bad_list);
  if (stream.swapped()) {
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
  }
  uint32_t w;
  memcpy(&w, b, 4);
  return w;
}

}  // namespace

void DrawList::write_list(DrawList* list, BFile& stream, int id) {
  TRACE_ROUTINE("DrawList::write_list");
  write_word(stream, start_plot_word);
  write_word(stream, uint32_t(id));
  if (list && list->display_head_) {
    list->rewind_display();
    for (;;) {
      uint32_t count;
      const int op = list->get_op(count);
      if (op == DLend) break;
      if (op > draw_op_max) Exec_Error("Illegal Drawlist OP");
      if (count < 0xFFFF) {
        write_word(stream, uint32_t(op) | (count << 16));
      } else {
        write_word(stream, uint32_t(op) | 0xFFFF0000u);
        write_word(stream, count);
      }
      for (uint32_t i = 0; i < count; ++i) write_word(stream, list->get_word());
    }
  }
  write_word(stream, DLend);
}

void DrawList::read_list(DrawList* list, BFile& stream, int expected_id) {
  TRACE_ROUTINE("DrawList::read_list");
  // Only the low half is the op: a count other than 1 in the header word is accepted.
  if ((read_word(stream) & 0xFFFF) != DLstartplot) trap(bad_header_op);
  if (read_word(stream) != uint32_t(expected_id)) trap(bad_header_id);
  if (list == nullptr) trap(bad_list);
  // A refused section leaves nothing behind: its operations would otherwise be replayed
  // with their arguments cut off and the rest of the words read as operations.
  DrawBlock* const tail = list->load_tail_;
  const uint16_t count = tail ? tail->write_count : 0;
  try {
    list->read_section(stream);
  } catch (...) {
    list->truncate_load(tail, count);
    throw;
  }
}

void DrawList::read_section(BFile& stream) {
  // Vertex count of the last DLglColorIndexedVerts: the indexed cells and lines refer to it.
  uint32_t vertices = 0;
  for (;;) {
    const uint32_t header = read_word(stream);
    const int op = int(header & 0xFFFF);
    uint32_t count = header >> 16;
    if (count == 0xFFFF) count = read_word(stream);
    if (!draw_op_count_valid(op, count)) trap(bad_list);
    put_header(op, count);
    const bool indexed = op == DLglVertIndexedCells || op == DLglVertIndexedLines;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t w = read_word(stream);
      if (indexed && (w < 1 || w > vertices)) trap(bad_list);
      put_word(w);
    }
    if (op == DLglColorIndexedVerts) vertices = count / 4;
    if (op == DLend) break;
  }
}
