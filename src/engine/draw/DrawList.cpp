// Block chains of a display list: appending, swap and merge, reading and the debug dumps.
#include "draw/DrawList.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"

namespace {

// Reverses float_word: the same 32 bits seen as a float. memcpy is the defined way to do this,
// where a pointer cast would break the aliasing rules.
float word_float(uint32_t w) {
  float v;
  memcpy(&v, &w, 4);
  return v;
}

// Freed blocks kept for the next lists. A fresh 128 KiB block comes from the system as
// untouched pages, and their first-touch faults cost as much as the appends that fill them;
// a redraw frees a frame's lists and builds the next at once, so the next frame's blocks are
// the last frame's. The cache is bounded (32 MiB) and shared by all threads under its lock;
// cached blocks belong to no list and so to no thread's tally. It is plain data, never
// destroyed: lists freed during program exit still find it.
struct BlockCache {
  static constexpr int limit = 256;
  std::mutex lock;
  DrawBlock* head = nullptr;
  int count = 0;
};
BlockCache block_cache;

}  // namespace

// The record found here serves for the list's whole life: blocks are added to and taken off this
// one tally, whichever thread makes the call.
DrawList::DrawList() : owner_(find_thread_record(-1)) {}

// Takes a block from the cache or the heap and links it behind prior. The words are not cleared in
// either case, so only those below write_count mean anything.
DrawBlock* DrawList::new_block(DrawBlock* prior) {
  // The chain owns its blocks; a block is large enough that a vector of them would move.
  DrawBlock* b = nullptr;
  {
    // The lock covers just the unlinking from the cache; a heap allocation happens after it is
    // released, so it does not hold up other threads.
    std::lock_guard<std::mutex> hold(block_cache.lock);
    if (block_cache.head) {
      b = block_cache.head;
      block_cache.head = b->next;
      --block_cache.count;
    }
  }
  if (b) {
    b->next = nullptr;
    // A cached block still has the counts of its last list. A full one would come back with
    // write_count 32768 and count as full at once.
    b->write_count = b->display_read = b->load_read = 0;
  } else {
    b = new DrawBlock;
  }
  b->prior = prior;
  if (prior) prior->next = b;
  owner_->bytes_in_use += int64_t(sizeof(DrawBlock));
  return b;
}

// Empties a chain into the cache and, once that holds its limit, to the heap. Only head and count
// are reset here, so the caller must clear its own tail and cursor pointers, which would otherwise
// point into freed blocks.
void DrawList::free_chain(DrawBlock*& head, uint16_t& count) {
  for (DrawBlock* b = head; b;) {
    // Read before the block is given up: caching it overwrites b->next, and deleting it ends its
    // life.
    DrawBlock* next = b->next;
    owner_->bytes_in_use -= int64_t(sizeof(DrawBlock));
    bool kept = false;
    {
      std::lock_guard<std::mutex> hold(block_cache.lock);
      if (block_cache.count < BlockCache::limit) {
        b->next = block_cache.head;
        block_cache.head = b;
        ++block_cache.count;
        kept = true;
      }
    }
    if (!kept) delete b;
    b = next;
  }
  head = nullptr;
  count = 0;
}

// The generation goes up even if the chain was already empty, so a change of generation does not
// prove that the picture differs.
void DrawList::free_display() {
  ++display_generation_;
  free_chain(display_head_, display_count_);
  display_cursor_ = nullptr;
}

// With the tail null, the next put_word goes through append, which starts a new chain.
void DrawList::free_load() {
  free_chain(load_head_, load_count_);
  load_tail_ = load_cursor_ = nullptr;
}

// Takes the load chain back to an earlier mark. tail must be a block of this load chain, and count
// the words it held at the mark.
void DrawList::truncate_load(DrawBlock* tail, uint16_t count) {
  if (tail == nullptr) {
    free_load();
    return;
  }
  DrawBlock* rest = tail->next;
  tail->next = nullptr;
  // free_chain sets the count it is given to zero rather than reporting how many blocks went, so
  // it gets a throwaway here and the remaining blocks are counted afresh.
  uint16_t freed = 0;
  free_chain(rest, freed);
  load_count_ = 0;
  for (const DrawBlock* b = load_head_; b; b = b->next) ++load_count_;
  // Words past the mark stay in memory but are overwritten by later appends; a lower count also
  // clears the full bit.
  tail->write_count = count;
  load_tail_ = tail;
}

// Exchanges the chains by pointer, copying no words; free_load then frees the old display chain,
// which by now sits in the load members. The display cursor takes over the load tail and so stands
// on the last block: call rewind_display before reading.
void DrawList::swap() {
  ++display_generation_;
  std::swap(display_head_, load_head_);
  std::swap(display_cursor_, load_tail_);
  std::swap(display_count_, load_count_);
  free_load();
}

// The store that fills a block takes write_count from 32767 to 32768, which is 0x8000, the bit
// full() tests. The next block is opened only when another word arrives, so a chain never ends in
// an empty block made here.
void DrawList::append(DrawBlock*& head, DrawBlock*& tail, uint16_t& count, uint32_t w) {
  if (tail == nullptr) {
    head = tail = new_block(nullptr);
    count = 1;
  } else if (tail->full()) {
    tail = new_block(tail);
    ++count;
  }
  tail->words[tail->write_count++] = w;
}

// Steps through the load chain, setting each block's read position to 0 on entering it. The 0
// returned at the end looks like a stored zero word, so the caller has to know how many words to
// ask for.
uint32_t DrawList::get_load_word() {
  while (load_cursor_) {
    if (load_cursor_->load_read < load_cursor_->write_count)
      return load_cursor_->words[load_cursor_->load_read++];
    load_cursor_ = load_cursor_->next;
    if (load_cursor_) load_cursor_->load_read = 0;
  }
  return 0;
}

// Copies the load words one at a time, with the display cursor serving as append's tail, so the
// last display block is filled up before a new one is opened. An empty display chain gets its head
// from append. Afterwards the cursor is on the last block, and a reader must rewind.
void DrawList::merge() {
  if (load_head_ == nullptr) return;
  ++display_generation_;
  // Find the display chain's end: a replay may have left the cursor elsewhere.
  display_cursor_ = display_head_;
  while (display_cursor_ && display_cursor_->next) display_cursor_ = display_cursor_->next;
  // Count the words rather than stop at a zero word: 0.0 arguments are zero words too.
  load_cursor_ = load_head_;
  // get_load_word resets only the blocks it steps into, so the first one is reset by hand.
  load_head_->load_read = 0;
  for (const DrawBlock* b = load_head_; b; b = b->next)
    for (int i = 0; i < b->write_count; ++i) append(display_head_, display_cursor_, display_count_, get_load_word());
  free_load();
}

// Bit 3 of the stored flags is set whatever the caller passes, and the four map values are held
// within ±1e37, so an infinity is stored as a finite number.
void DrawList::put_setplotmap(int flags, float x0, float y0, float width, float height) {
  auto clamp = [](float v) { return std::clamp(v, -1e37f, 1e37f); };
  put_header(DLsetplotmap, 5);
  put_int(flags | 8);
  put_float(clamp(x0));
  put_float(clamp(y0));
  put_float(clamp(width));
  put_float(clamp(height));
}

void DrawList::put_line(float x1, float y1, float x2, float y2) {
  // The header and its arguments are built as one array so that put_words can store them with a
  // single copy when the tail block has room.
  const uint32_t w[5] = {uint32_t(DLline) | (4u << 16), float_word(x1), float_word(y1), float_word(x2), float_word(y2)};
  put_words(w, 5);
}

void DrawList::put_linep(int x1, int y1, int x2, int y2) {
  put_header(DLlinep, 4);
  put_words4(x1, y1, x2, y2);
}

void DrawList::put_box(int op, float x0, float y0, float x1, float y1) {
  put_header(op, 4);
  put_floats4(x0, y0, x1, y1);
}

void DrawList::put_boxp(int op, int x0, int y0, int x1, int y1) {
  put_header(op, 4);
  put_words4(x0, y0, x1, y1);
}

void DrawList::put_arc(int op, float x0, float y0, float x1, float y1, float a, float b) {
  put_header(op, 6);
  put_floats4(x0, y0, x1, y1);
  put_float(a);
  put_float(b);
}

void DrawList::put_arcp(int op, int x0, int y0, int x1, int y1, int a, int b) {
  put_header(op, 6);
  put_words4(x0, y0, x1, y1);
  put_int(a);
  put_int(b);
}

// Each piece is an operation with its own header, and an empty vector writes nothing. 20000 points
// become pieces of 16383 and 3617 points, with counts 32766 and 7234. The larger is below 0xFFFF,
// so the one-word header always suffices.
void DrawList::put_poly_pieces(int op, const SPointVector& points) {
  for (int first = 1; first <= points.length; first += max_poly_points) {
    const int n = std::min(max_poly_points, points.length - first + 1);
    put_header(op, uint32_t(2 * n));
    // The points are pairs of floats in memory, the same words the list holds.
    static_assert(sizeof(SPoint) == 8);
    put_words(&points.data[first], 2 * n);
  }
}

void DrawList::put_polyp(int op, const LPointVector& points) {
  for (int first = 1; first <= points.length; first += max_poly_points) {
    const int n = std::min(max_poly_points, points.length - first + 1);
    put_header(op, uint32_t(2 * n));
    for (int i = first; i < first + n; ++i) {
      put_int(points[i].x);
      put_int(points[i].y);
    }
  }
}

void DrawList::put_flood(int colour, float x, float y) {
  put_header(DLflood, 3);
  // Only the low 16 bits are kept, so a colour of -1 is stored as 65535.
  put_int(colour & 0xFFFF);
  put_float(x);
  put_float(y);
}

void DrawList::put_floodp(int colour, int x, int y) {
  put_header(DLfloodp, 3);
  put_words3(colour & 0xFFFF, x, y);
}

// Each field is masked to its width so that it cannot spill into its neighbour; a negative angle
// wraps, -10 being stored as 4086.
void DrawList::put_font(int family, int style, int angle, float size) {
  uint32_t w = (uint32_t(angle) & 0xFFF) | ((uint32_t(style) & 7) << 12) |
               ((uint32_t(family) & 0xFF) << 24);
  // Below 16 the size keeps eighths: 10.5 is stored as 84 with bit 15 set, and a negative size as
  // 0. From 16 on the fraction is dropped, 18.7 becoming 18.
  if (size < 16)
    w |= 0x8000 | ((uint32_t(std::max(0.0f, size) * 8) & 0xFF) << 16);
  else
    w |= (uint32_t(size) & 0xFF) << 16;
  put_op1(DLtxfont, int(w));
}

void DrawList::put_text_color(int index, int flag) {
  // The index fills the low 16 bits and bit 16 carries the flag, of which only the low byte is
  // tested.
  put_op1(DLtxcolor, (index & 0xFFFF) | ((flag & 0xFF) ? 0x10000 : 0));
}

void DrawList::put_print(const char* text, int length) {
  if (text == nullptr || length % 65536 == 0) return;
  const int n = std::min(length, max_print_chars);
  // Rounds up so that at least one zero byte follows the text: 3 characters take 1 word, 4 take 2,
  // and the maximum of 255 takes 64, exactly the buffer's 256 bytes.
  const int w = (n + 4) / 4;
  put_header(DLprint, uint32_t(w));
  // The zero fill supplies both the terminator and the padding that get_text relies on.
  uint8_t bytes[4 * 64] = {};
  memcpy(bytes, text, size_t(n));
  for (int i = 0; i < w; ++i) {
    uint32_t word;
    memcpy(&word, bytes + 4 * i, 4);
    put_word(word);
  }
}

void DrawList::put_floats4(float a, float b, float c, float d) {
  const uint32_t w[4] = {float_word(a), float_word(b), float_word(c), float_word(d)};
  put_words(w, 4);
}

void DrawList::put_words3(int a, int b, int c) {
  put_int(a);
  put_int(b);
  put_int(c);
}

void DrawList::put_words4(int a, int b, int c, int d) {
  put_words3(a, b, c);
  put_int(d);
}

// Like the other vector writers below, this stores arguments only; the caller writes the header,
// whose count must match the words that follow.
void DrawList::put_vector_words(const SVector& v) {
  for (int i = 1; i <= v.length; ++i) put_float(v[i]);
}

void DrawList::put_pairs(const SPointVector& v) {
  for (int i = 1; i <= v.length; ++i) {
    put_float(v[i].x);
    put_float(v[i].y);
  }
}

// Each byte takes a whole word, as get_bytes expects.
void DrawList::put_bytes(const BVector& v) {
  for (int i = 1; i <= v.length; ++i) put_word(v[i]);
}

void DrawList::put_triples(const SPoint3Vector& v) {
  for (int i = 1; i <= v.length; ++i) {
    put_float(v[i].x);
    put_float(v[i].y);
    put_float(v[i].z);
  }
}

void DrawList::put_triples_int(const LPoint3Vector& v) {
  for (int i = 1; i <= v.length; ++i) put_words3(v[i].x, v[i].y, v[i].z);
}

void DrawList::put_quads(const SPoint4Vector& v) {
  for (int i = 1; i <= v.length; ++i) put_floats4(v[i].x, v[i].y, v[i].z, v[i].w);
}

// Only the head needs its read position reset, since get_word resets each later block as it enters
// it.
void DrawList::rewind_display() {
  display_cursor_ = display_head_;
  if (display_head_) display_head_->display_read = 0;
}

// A returned 0 may be a stored word or the end of the chain; display_holds tells the two apart
// beforehand.
uint32_t DrawList::get_word() {
  while (display_cursor_) {
    if (display_cursor_->display_read < display_cursor_->write_count)
      return display_cursor_->words[display_cursor_->display_read++];
    if (display_cursor_->next == nullptr) return 0;  // the cursor stays on the last block
    display_cursor_ = display_cursor_->next;
    display_cursor_->display_read = 0;
  }
  return 0;
}

// Blocks after the cursor count in full: their display_read may be left from an earlier replay and
// is reset when get_word reaches them.
uint64_t DrawList::display_words_left() const {
  uint64_t n = 0;
  for (const DrawBlock* b = display_cursor_; b; b = b->next)
    n += b == display_cursor_ ? uint64_t(b->write_count - b->display_read) : b->write_count;
  return n;
}

float DrawList::get_float() { return word_float(get_word()); }

// 0x0001002A gives op 42 with count 1. A count field of 0xFFFF means that the real count is in the
// next word. At the end of the chain both op and count are 0.
int DrawList::get_op(uint32_t& count) {
  const uint32_t w = get_word();
  count = w >> 16;
  if (count == 0xFFFF) count = get_word();
  return int(w & 0xFFFF);
}

// Does not check what is left: past the end of the chain the remaining elements become 0.0.
void DrawList::get_floats(SVector& v, int count) {
  v.resize(count, count);
  for (int i = 1; i <= count; ++i) v[i] = get_float();
}

void DrawList::get_bytes(BVector& v, int count) {
  v.resize(count, count);
  for (int i = 1; i <= count; ++i) v[i] = uint8_t(get_word());
}

// count is in words, two to a point, whereas get_pairs_int counts points. It should be even, since
// an odd last word is left for the next read.
void DrawList::get_points(SPointVector& v, int count) {
  v.resize(0, count / 2);
  for (int i = 0; i < count / 2; ++i) {
    SPoint p;
    p.x = get_float();
    p.y = get_float();
    v.push(p);
  }
}

void DrawList::get_int_points(LPointVector& v, int count) {
  v.resize(0, count / 2);
  for (int i = 0; i < count / 2; ++i) {
    LPoint p;
    p.x = int32_t(get_word());
    p.y = int32_t(get_word());
    v.push(p);
  }
}

// count is in words. They are copied straight into the string's storage, and the length is set
// afterwards; the bounded search copes with text that has no zero byte.
void DrawList::get_text(BString& text, int count) {
  text.resize(0, 4 * count + 1);
  char* out = text.data();
  for (int i = 0; i < count; ++i) {
    const uint32_t w = get_word();
    memcpy(out + 4 * i, &w, 4);
  }
  // The text ends at its first zero byte, which the writer puts in the last word.
  const int n = count > 0 ? int(strnlen(out, size_t(4 * count))) : 0;
  text.resize(n);
}

// Separate statements fix the order of the reads, which the evaluation order of function arguments
// would not.
LPoint3 DrawList::get_words3() {
  LPoint3 p;
  p.x = int32_t(get_word());
  p.y = int32_t(get_word());
  p.z = int32_t(get_word());
  return p;
}

LPoint4 DrawList::get_words4() {
  LPoint4 p;
  p.x = int32_t(get_word());
  p.y = int32_t(get_word());
  p.z = int32_t(get_word());
  p.w = int32_t(get_word());
  return p;
}

void DrawList::get_pairs_int(LPointVector& v, int count) {
  v.resize(count, count);
  for (int i = 1; i <= count; ++i) {
    v[i].x = int32_t(get_word());
    v[i].y = int32_t(get_word());
  }
}

void DrawList::get_triples(SPoint3Vector& v, int count) {
  v.resize(count, count);
  for (int i = 1; i <= count; ++i) {
    v[i].x = get_float();
    v[i].y = get_float();
    v[i].z = get_float();
  }
}

void DrawList::get_triples_int(LPoint3Vector& v, int count) {
  v.resize(count, count);
  for (int i = 1; i <= count; ++i) {
    const LPoint3 p = get_words3();
    v[i].x = p.x;
    v[i].y = p.y;
    v[i].z = p.z;
  }
}

void DrawList::get_quads(SPoint4Vector& v, int count) {
  v.resize(count, count);
  for (int i = 1; i <= count; ++i) {
    v[i].x = get_float();
    v[i].y = get_float();
    v[i].z = get_float();
    v[i].w = get_float();
  }
}

void DrawList::outline(FILE* file, const char* name) const {
  fprintf(file, "DrawList::outline %s(%p)\n", name, static_cast<const void*>(this));
  fprintf(file, "LOAD LIST (%d Buffers) uflag=%x:\n", load_count_, plot_map_flags);
  if (load_count_ != 0)
    for (const DrawBlock* b = load_head_; b; b = b->next)
      fprintf(file, "  LBLOCK(%p) Prior=%p Next=%p windex=%d rindex=%d\n",
              static_cast<const void*>(b), static_cast<const void*>(b->prior),
              static_cast<const void*>(b->next), b->write_count, b->display_read);
  fprintf(file, "DISPLAY LIST (%d Buffers):\n", display_count_);
  if (display_count_ != 0)
    for (const DrawBlock* b = display_head_; b; b = b->next)
      fprintf(file, "  DBLOCK(%p) Prior=%p Next=%p windex=%d rindex=%d\n",
              static_cast<const void*>(b), static_cast<const void*>(b->prior),
              static_cast<const void*>(b->next), b->write_count, b->display_read);
}

// Reads through the same cursor as a replay and leaves it where the dump stopped, so the next
// reader must rewind.
void DrawList::write(FILE* file, const char* name) {
  outline(file, name);
  rewind_display();
  for (;;) {
    uint32_t count;
    const int op = get_op(count);
    if (op == DLend) break;
    fprintf(file, "%d ", op);
    if (op <= draw_op_max) {
      fprintf(file, "%s(%u) ", draw_op_name(op), count);
      // Arguments are printed as raw hexadecimal words, so a float 1.0 shows as 3f800000.
      for (uint32_t i = 0; i < count; ++i) fprintf(file, "%x ", get_word());
      fprintf(file, "\n");
    } else {
      // The words after an unknown op are read as operations.
      fprintf(file, "Illegal Drawlist OP %d\n", op);
    }
  }
  if (display_head_) fprintf(file, "%s\n", draw_op_name(DLend));
  fprintf(file, "End Drawlist\n");
}
