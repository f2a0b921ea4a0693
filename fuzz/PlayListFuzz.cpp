// libFuzzer target: any bytes as the words of a display list (four bytes a word, the first
// word choosing the device size and base pen), walked into a recording sink as the screen
// player walks it, and its GL bounding box read. A damaged list ends with a trap (category
// 1) or passes its ops over; nothing crashes, reads past the chain, hangs or leaks, and no
// pixel coordinate handed to the device leaves the billion-pixel range.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/RTException.h"
#include "draw/DrawList.h"
#include "draw/PlayList.h"
#include "geometry/Bounds.h"
#include "support/RecordingSink.h"
#include "QuietLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int width = 1 + data[0] * 8, height = 1 + data[1] * 8, pen = data[2];
  DrawList list;
  for (size_t i = 4; i + 4 <= size; i += 4) {
    uint32_t word;
    memcpy(&word, data + i, 4);
    list.put_word(word);
  }
  // Bit 0 of the fourth byte leaves the list without its closing DLend.
  if ((data[3] & 1) == 0) list.put_header(DLend, 0);
  list.swap();
  PlayList player(width, height, 0, pen);
  RecordingSink sink;
  bool trapped = false;
  try {
    player.start_list(list);
    player.walk(list, sink);
  } catch (const RTException& e) {
    if (e.category() != stop_exec) abort();
    trapped = true;
  }
  // A walk that was not stopped by a trap reports its end.
  if (!trapped && !sink.ended) abort();
  if (sink.largest > 1000000000 + 2 * int64_t(width + height)) abort();
  Bounds box;
  try {
    player.gl_bounds(box, list);
  } catch (const RTException& e) {
    if (e.category() != stop_exec) abort();
  }
  return 0;
}
