// libFuzzer target: any bytes as a plot record list section, read into a list, swapped in,
// replayed word by word and written again. A section is accepted or refused with a trap
// (category 1); nothing crashes, hangs or leaks.
#include <cstdint>
#include <cstdlib>

#include "base/RTException.h"
#include "draw/DrawList.h"
#include "text/BFile.h"
#include "QuietLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BFile in;
  in.open_memory(data, int(size));
  in.set_swap(size > 0 && (data[size - 1] & 1));
  DrawList list;
  try {
    DrawList::read_list(&list, in, 0);
  } catch (const RTException& e) {
    if (e.category() != stop_exec) abort();
  }
  list.swap();
  // A full read of what was accepted, as a replayer does it.
  list.rewind_display();
  for (;;) {
    uint32_t count;
    const int op = list.get_op(count);
    if (op == DLend) break;
    if (op > draw_op_max) abort();  // read_list let an unknown op through
    for (uint32_t i = 0; i < count; ++i) list.get_word();
  }
  BFile out;
  out.create_memory(int(size) + 64);
  DrawList::write_list(&list, out, 0);
  return 0;
}
