// A display list: drawing operations as a stream of 32-bit words in chains of large blocks.
// Producers append to the load chain; the GUI thread swaps or merges it into the display
// chain, which replays, exporters and the plot record writer read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/BString.h"
#include "base/ThreadRecord.h"
#include "draw/DrawOps.h"
#include "draw/ZoomState.h"
#include "geometry/LPoint3Vector.h"
#include "geometry/LPointVector.h"
#include "geometry/SPoint3Vector.h"
#include "geometry/SPoint4Vector.h"
#include "geometry/SPointVector.h"
#include "text/BFile.h"
#include "vector/BVector.h"
#include "vector/SVector.h"

struct DrawBlock {
  static constexpr int capacity = 32768;
  DrawBlock* next = nullptr;
  DrawBlock* prior = nullptr;
  uint16_t write_count = 0;    // words stored; bit 15 set when full
  uint16_t display_read = 0;   // read position while in a display chain
  uint16_t load_read = 0;      // read position while in a load chain (merge)
  uint32_t words[capacity];

  bool full() const { return (write_count & 0x8000) != 0; }
};

struct DrawViewport {
  float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
};

class DrawList {
public:
  // Points per DLpoly/DLpolyfill operation; longer lists are cut into several.
  static constexpr int max_poly_points = 16383;
  // Characters kept by DLprint.
  static constexpr int max_print_chars = 255;
  // Section header of the plot record stream: DLstartplot with count 1.
  static constexpr uint32_t start_plot_word = 0x0001002A;

  DrawList();
  ~DrawList() { free_all(); }
  DrawList(const DrawList&) = delete;
  DrawList& operator=(const DrawList&) = delete;

  void free_display();
  void free_load();
  void free_all() {
    free_display();
    free_load();
  }
  // The load chain becomes the display chain; the old display chain is freed.
  void swap();
  // Appends every load word to the display chain, then frees the load chain.
  void merge();
  void set_viewport(float x0, float y0, float x1, float y1) { viewport = {x0, y0, x1, y1}; }
  static bool is_empty(const DrawList* list) { return list == nullptr || list->display_head_ == nullptr; }

  // Appending to the load chain.
  void put_word(uint32_t w) {
    // The common case inline: long streams append millions of words.
    if (load_tail_ && !load_tail_->full())
      load_tail_->words[load_tail_->write_count++] = w;
    else
      append(load_head_, load_tail_, load_count_, w);
  }
  // n words at once: one copy and one count update when they fit the tail block, so that
  // an operation costs one bookkeeping step rather than one per word.
  void put_words(const void* w, int n) {
    if (load_tail_ && DrawBlock::capacity - load_tail_->write_count >= n) {
      memcpy(load_tail_->words + load_tail_->write_count, w, size_t(n) * 4);
      load_tail_->write_count = uint16_t(load_tail_->write_count + n);
    } else {
      const unsigned char* bytes = static_cast<const unsigned char*>(w);
      for (int i = 0; i < n; ++i) {
        uint32_t word;
        memcpy(&word, bytes + 4 * i, 4);
        put_word(word);
      }
    }
  }
  void put_int(int32_t v) { put_word(static_cast<uint32_t>(v)); }
  void put_float(float v) {
    uint32_t w;
    memcpy(&w, &v, 4);
    put_word(w);
  }
  // op | count << 16, or op | 0xFFFF0000 and the count from 65535 on.
  void put_header(int op, uint32_t count) {
    const uint32_t low = uint32_t(op) & 0xFFFF;
    if (count < 0xFFFF) {
      put_word(low | (count << 16));
    } else {
      put_word(low | 0xFFFF0000u);
      put_word(count);
    }
  }
  void put_setplotmap(int flags, float x0, float y0, float width, float height);
  void put_pen_width(int w) { put_op1(DLpenwidthop, w & 0xFFFF); }
  void put_pen_style(int s) { put_op1(DLpenstyleop, s); }
  void put_pen_color(int c) { put_op1(DLpencolorop, c & 0xFFFF); }
  void put_brush_color(int c) { put_op1(DLbrushcolorop, c & 0xFFFF); }
  void put_colors(int pen, int brush) { put_op1(DLcolorop, ((pen & 0xFFFF) << 16) | (brush & 0xFFFF)); }
  void put_move(float x, float y) { put_op_floats(DLmove, x, y); }
  void put_movep(int x, int y) { put_op_ints(DLmovep, x, y); }
  void put_draw(float x, float y) { put_op_floats(DLdraw, x, y); }
  void put_drawp(int x, int y) { put_op_ints(DLdrawp, x, y); }
  void put_line(float x1, float y1, float x2, float y2);
  void put_linep(int x1, int y1, int x2, int y2);
  void put_box(int op, float x0, float y0, float x1, float y1);
  void put_boxp(int op, int x0, int y0, int x1, int y1);
  void put_arc(int op, float x0, float y0, float x1, float y1, float a, float b);
  void put_arcp(int op, int x0, int y0, int x1, int y1, int a, int b);
  // Inline for the common small polygon (band-fill triangles and quads): one store of the
  // header and the points into the tail block, constant-size copies; longer lists, or a tail
  // without room, go through the general form.
  void put_poly(int op, const SPointVector& points) {
    static_assert(sizeof(SPoint) == 8);
    const int n = points.length;
    if (n >= 1 && n <= 4 && load_tail_ && DrawBlock::capacity - load_tail_->write_count >= 1 + 2 * n) {
      uint32_t* w = load_tail_->words + load_tail_->write_count;
      w[0] = (uint32_t(op) & 0xFFFF) | (uint32_t(2 * n) << 16);
      const SPoint* p = &points.data[1];
      switch (n) {
        case 1: memcpy(w + 1, p, 8); break;
        case 2: memcpy(w + 1, p, 16); break;
        case 3: memcpy(w + 1, p, 24); break;
        default: memcpy(w + 1, p, 32); break;
      }
      load_tail_->write_count = uint16_t(load_tail_->write_count + 1 + 2 * n);
      return;
    }
    put_poly_pieces(op, points);
  }
  void put_polyp(int op, const LPointVector& points);
  void put_flood(int colour, float x, float y);
  void put_floodp(int colour, int x, int y);
  void put_clip(float x0, float y0, float x1, float y1) { put_box(DLclipwin, x0, y0, x1, y1); }
  void put_clipp(int x0, int y0, int x1, int y1) { put_boxp(DLclipwinp, x0, y0, x1, y1); }
  void put_unclip() { put_header(DLunclip, 0); }
  // Font word: angle bits 0-11, style 12-14, size 16-23 (in eighths with bit 15 below 16),
  // family 24-31.
  void put_font(int family, int style, int angle, float size);
  void put_text_align(float h, float v) { put_op_floats(DLtxcenter, h, v); }
  void put_text_color(int index, int flag);
  void put_print(const char* text, int length);
  void put_print(const BString& text) { put_print(text.c_str(), text.length()); }
  void put_gl_begin(int mode) { put_op1(DLglBegin, mode); }
  void put_floats4(float a, float b, float c, float d);
  void put_words3(int a, int b, int c);
  void put_words4(int a, int b, int c, int d);
  void put_vector_words(const SVector& v);
  void put_pairs(const SPointVector& v);
  void put_bytes(const BVector& v);
  void put_triples(const SPoint3Vector& v);
  void put_triples_int(const LPoint3Vector& v);
  void put_quads(const SPoint4Vector& v);

  // Reading the display chain from its cursor.
  // Sets the cursor to the display head and its read position to 0.
  void rewind_display();
  // The next word; 0 once the chain is exhausted.
  uint32_t get_word();
  // Words from the cursor to the end of the display chain.
  uint64_t display_words_left() const;
  // Whether count words are left from the cursor; the cursor's block is asked first.
  bool display_holds(uint64_t count) const {
    if (display_cursor_ && uint64_t(display_cursor_->write_count - display_cursor_->display_read) >= count) return true;
    return display_words_left() >= count;
  }
  float get_float();
  // Op and argument count of the next operation; op 0 at the end.
  int get_op(uint32_t& count);
  void get_floats(SVector& v, int count);
  void get_bytes(BVector& v, int count);
  void get_points(SPointVector& v, int count);
  void get_int_points(LPointVector& v, int count);
  void get_text(BString& text, int count);
  LPoint3 get_words3();
  LPoint4 get_words4();
  // count elements of two, three or four words each (vector resized to count).
  void get_pairs_int(LPointVector& v, int count);
  void get_triples(SPoint3Vector& v, int count);
  void get_triples_int(LPoint3Vector& v, int count);
  void get_quads(SPoint4Vector& v, int count);

  // Debug dumps of the chains and of the display list's operations.
  void outline(FILE* file, const char* name) const;
  void write(FILE* file, const char* name);

  // One section of the plot record stream: DLstartplot, id, the display list's operations,
  // DLend. A missing or empty list writes three words.
  static void write_list(DrawList* list, BFile& stream, int id);
  // Reads one section into the load list, checking every operation.
  static void read_list(DrawList* list, BFile& stream, int expected_id);

  int display_block_count() const { return display_count_; }
  // Changes whenever the display chain does (swap, merge, free): windows keep the picture of
  // a replay until it changes.
  uint32_t display_generation() const { return display_generation_; }
  int load_block_count() const { return load_count_; }
  const DrawBlock* display_head() const { return display_head_; }
  const DrawBlock* load_head() const { return load_head_; }
  ThreadRecord* owner() const { return owner_; }

  DrawViewport viewport;
  ZoomState zoom;
  uint16_t plot_map_flags = 0;
  float plot_map[4] = {};
  int32_t device_mapping[4] = {};

private:
  static uint32_t float_word(float v) {
    uint32_t w;
    memcpy(&w, &v, 4);
    return w;
  }
  void put_op1(int op, int w) {
    const uint32_t words[2] = {(uint32_t(op) & 0xFFFF) | (1u << 16), uint32_t(w)};
    put_words(words, 2);
  }
  void put_op_floats(int op, float x, float y) {
    const uint32_t words[3] = {(uint32_t(op) & 0xFFFF) | (2u << 16), float_word(x), float_word(y)};
    put_words(words, 3);
  }
  void put_op_ints(int op, int x, int y) {
    const uint32_t words[3] = {(uint32_t(op) & 0xFFFF) | (2u << 16), uint32_t(x), uint32_t(y)};
    put_words(words, 3);
  }
  // put_poly for any length: cut into pieces of at most max_poly_points.
  void put_poly_pieces(int op, const SPointVector& points);
  DrawBlock* new_block(DrawBlock* prior);
  void free_chain(DrawBlock*& head, uint16_t& count);
  // Appends w to the chain from head to tail, opening a block when the tail is full.
  void append(DrawBlock*& head, DrawBlock*& tail, uint16_t& count, uint32_t w);
  uint32_t get_load_word();
  // Cuts the load chain back to tail holding count words (no tail: the chain is emptied).
  void truncate_load(DrawBlock* tail, uint16_t count);
  // The words of one section, appended to the load chain.
  void read_section(BFile& stream);

  DrawBlock* display_head_ = nullptr;
  DrawBlock* display_cursor_ = nullptr;
  DrawBlock* load_head_ = nullptr;
  DrawBlock* load_tail_ = nullptr;
  ThreadRecord* owner_;
  DrawBlock* load_cursor_ = nullptr;
  uint16_t display_count_ = 0;
  uint16_t load_count_ = 0;
  uint32_t display_generation_ = 0;
};
