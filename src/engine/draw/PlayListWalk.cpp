// The display-list walk: each operation's words read and checked, points mapped to pixels,
// and the result handed to a sink, which draws it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "base/GlobalData.h"
#include "base/ProgramLog.h"
#include "base/RTException.h"
#include "draw/PlayList.h"
#include "geometry/Bounds.h"

namespace {

// A pixel word as a coordinate within a billion pixels, so that a damaged word can overflow
// neither a device's sizes (right - left + 1) nor its own sums.
int32_t pixel(uint32_t word) {
  constexpr int32_t limit = 1000000000;
  // The word is read as signed: 0xFFFFFFFF gives -1, while 0x7FFFFFFF is cut to 1000000000.
  return std::clamp(static_cast<int32_t>(word), -limit, limit);
}

// An op whose count runs past the chain's end: the list was cut short or its count damaged.
[[noreturn]] void short_list(int op, int number, uint32_t count, uint64_t left) {
  const char* name = draw_op_name(op);
  char message[160];
  snprintf(message, sizeof message, "Drawlist op %d (%s) at op number %d needs %u words, %llu left", op,
           name ? name : "unknown", number, count, static_cast<unsigned long long>(left));
  trap(message);
}

// The words are read one by one to move the cursor past them, so callers first check that the
// chain holds count words.
void skip(DrawList& list, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) list.get_word();
}

// The four words are left, top, right and bottom. They are clamped but not sorted, which lets
// DLlinep use the same box as a start and an end point.
DeviceBox words_box(const LPoint4& w) {
  return {pixel(uint32_t(w.x)), pixel(uint32_t(w.y)), pixel(uint32_t(w.z)), pixel(uint32_t(w.w))};
}

}  // namespace

// This must run before walk, which neither rewinds the list nor sets the mapping that map_x and
// map_y use. The current point and the stored vertices keep their values.
void PlayList::start_list(DrawList& list) {
  list.rewind_display();
  list.plot_map_flags = 0;
  std::fill(std::begin(list.plot_map), std::end(list.plot_map), 0.0f);
  map_list(list);
}

// Each turn fetches an op, checks its count against the chain, announces it with begin_op and lets
// perform read its words. The next get_op starts where perform stopped, so perform has to consume
// the op's words exactly. end_walk is reached only through DLend; an op that traps ends the walk
// without it.
void PlayList::walk(DrawList& list, PlaySink& sink) {
  const bool timing = global_data().timing != 0;
  const uint32_t start = timing ? GlobalData::clock_ms() : 0;
  int counter = 1, slow = 0;
  uint32_t slow_sum = 0;
  bool first = true;
  for (;;) {
    uint32_t count = 0;
    const int op = list.get_op(count);
    // This covers fetching the first op, not drawing it, and is logged even when that op is DLend.
    if (timing && first) log_line("FIRST REPLAY = %d ms\n", static_cast<int>(GlobalData::elapsed_ms(start)));
    first = false;
    if (op == DLend) break;
    // counter starts at 1, so it is 2 while the first op runs, and short_list is given counter -
    // 1. The final total therefore counts DLend as well.
    ++counter;
    // A count beyond what the chain holds can only come from a damaged list.
    if (!list.display_holds(count)) short_list(op, counter - 1, count, list.display_words_left());
    const uint32_t op_start = timing ? GlobalData::clock_ms() : 0;
    sink.begin_op(op);
    perform(list, sink, op, count);
    if (timing) {
      const uint32_t ms = GlobalData::elapsed_ms(op_start);
      if (ms >= 1) {
        const char* name = draw_op_name(op);
        log_line_noflush("#%d %s(%d) = %d ms ", counter, name ? name : "DLlast", static_cast<int>(count),
                         static_cast<int>(ms));
        // Above 10 ms an op earns a star and enters the slow sum; above 100 ms it earns a second
        // star. An op of 150 ms shows two.
        if (ms > 10) {
          log_line_noflush("*");
          ++slow;
          slow_sum += ms;
        }
        if (ms > 100) log_line_noflush("*");
        log_line_noflush("\n");
      }
    }
  }
  // The sink finishes before the last clock reading, so its closing work is part of the logged
  // total.
  sink.end_walk();
  if (timing) {
    log_line("REPLAY %d OPS = %d MS\n", counter, static_cast<int>(GlobalData::elapsed_ms(start)));
    if (slow_sum != 0) log_line("main sum(%d) = %d\n", slow, static_cast<int>(slow_sum));
  }
}

// The indexed ops draw from vertices_, which an earlier DLglColorIndexedVerts must have filled;
// the other cases pass their values straight to the sink. GL coordinates are handed on without the
// pixel mapping.
void PlayList::gl_op(DrawList& list, PlaySink& sink, int op, uint32_t count) {
  switch (op) {
    case DLglBegin: sink.gl_begin(list.get_word()); break;
    case DLglEnd: sink.gl_end(); break;
    case DLglLineWidth: sink.gl_line_width(static_cast<float>(list.get_word())); break;
    case DLglColor4: {
      const float r = list.get_float(), g = list.get_float(), b = list.get_float(), a = list.get_float();
      sink.gl_colour(r, g, b, a);
      break;
    }
    case DLglLineList:
      // Three floats make a vertex, and a remainder of one or two is ignored: 7 floats give two
      // vertices.
      list.get_floats(floats_, static_cast<int>(count));
      for (int i = 1; i + 2 <= floats_.length; i += 3) sink.gl_vertex(floats_[i], floats_[i + 1], floats_[i + 2]);
      break;
    // This only stores: x, y and z are the position and w is the colour value that
    // DLglVertIndexedCells looks up. A count of 12 means three vertices.
    case DLglColorIndexedVerts: list.get_quads(vertices_, static_cast<int>(count / 4)); break;
    case DLglVertIndexedCells: {
      list.get_triples_int(indices_, static_cast<int>(count / 3));
      const int nv = vertices_.length, colours = palette_->colours.length;
      for (int i = 1; i <= indices_.length; ++i) {
        const int corner[3] = {indices_[i].x, indices_[i].y, indices_[i].z};
        // A triangle naming a vertex outside the store is passed over.
        if (std::any_of(corner, corner + 3, [&](int k) { return k < 1 || k > nv; })) continue;
        for (int k : corner) {
          const SPoint4& v = vertices_[k];
          // A value outside the palette takes its nearest entry.
          const float value = std::isfinite(v.w) ? v.w : 1;
          // Clamping comes before the cast, so a huge value cannot overflow it, and 5.9 is cut to
          // entry 5. The inner max keeps the upper bound at 1 or more, as std::clamp needs when
          // the palette is empty.
          const int index = static_cast<int>(std::clamp(value, 1.0f, static_cast<float>(std::max(colours, 1))));
          // The colour goes out ahead of its vertex. With an empty palette it is black, since
          // palette_rgb would refuse any index.
          sink.gl_colour_bytes(colours > 0 ? palette_rgb(*palette_, index) : RGBBytes{});
          sink.gl_vertex(v.x, v.y, v.z);
        }
      }
      break;
    }
    case DLglVertIndexedLines: {
      list.get_pairs_int(pairs_, static_cast<int>(count / 2));
      const int nv = vertices_.length;
      for (int i = 1; i <= pairs_.length; ++i) {
        const int a = pairs_[i].x, b = pairs_[i].y;
        // Both ends are tested before either is sent, so a bad pair is dropped whole and the
        // vertices still reach the sink in twos.
        if (a < 1 || a > nv || b < 1 || b > nv) continue;
        sink.gl_vertex(vertices_[a].x, vertices_[a].y, vertices_[a].z);
        sink.gl_vertex(vertices_[b].x, vertices_[b].y, vertices_[b].z);
      }
      break;
    }
    default: skip(list, count); break;
  }
}

// Coordinates reach the sink as pixels: unit values go through the list's mapping, pixel words are
// only clamped. Only the move, draw and line ops change current_; rectangles, polygons and text
// leave it where it was.
void PlayList::perform(DrawList& list, PlaySink& sink, int op, uint32_t count) {
  // A fixed-size op with another count is not what the writers make: its words are passed
  // over whole, so the stream stays in step.
  if (op <= draw_op_max && !draw_op_count_valid(op, count) && op != DLflood && op != DLgetimage &&
      op != DLputimage) {
    // The sink has already had begin_op for this op, but gets no drawing call for it.
    skip(list, count);
    return;
  }
  switch (op) {
    case DLpenwidthop: sink.pen_width(static_cast<int>(list.get_word() & 0xFFFF)); break;
    case DLpenstyleop: sink.pen_style(static_cast<int>(list.get_word() & 0xFF)); break;
    case DLpencolorop: sink.pen_colour(static_cast<int>(list.get_word() & 0xFFFF)); break;
    case DLbrushcolorop: sink.brush_colour(static_cast<int>(list.get_word() & 0xFFFF)); break;
    case DLcolorop: {
      const uint32_t w = list.get_word();
      // One word holds both colours, pen in the high half and brush in the low: 0x00030005 selects
      // pen 3 and brush 5.
      sink.pen_colour(static_cast<int>(w >> 16));
      sink.brush_colour(static_cast<int>(w & 0xFFFF));
      break;
    }
    case DLcolorop6: sink.colour_op6(list.get_word()); break;
    case DLmove: {
      // The reads are separate declarators because those run left to right. As arguments of one
      // call their order would be unspecified, and x and y could change places.
      const float x = list.get_float(), y = list.get_float();
      current_ = {map_x(x), map_y(y)};
      break;
    }
    case DLmovep: {
      const int x = pixel(list.get_word()), y = pixel(list.get_word());
      current_ = {x, y};
      break;
    }
    case DLdraw:
    case DLdrawp: {
      LPoint p;
      if (op == DLdraw) {
        const float x = list.get_float(), y = list.get_float();
        p = {map_x(x), map_y(y)};
      } else {
        const int x = pixel(list.get_word()), y = pixel(list.get_word());
        p = {x, y};
      }
      // The line needs the old current point as its start, so current_ moves only afterwards; the
      // other way round it would have no length.
      sink.line(current_, p);
      current_ = p;
      break;
    }
    case DLline: {
      const float x1 = list.get_float(), y1 = list.get_float(), x2 = list.get_float(), y2 = list.get_float();
      // The start comes from the op itself, so current_ can take the end point first and be passed
      // as the line's end.
      current_ = {map_x(x2), map_y(y2)};
      sink.line({map_x(x1), map_y(y1)}, current_);
      break;
    }
    case DLlinep: {
      const DeviceBox w = words_box(list.get_words4());
      current_ = {w.right, w.bottom};
      sink.line({w.left, w.top}, current_);
      break;
    }
    case DLrect:
    case DLrectfill: {
      const float x1 = list.get_float(), y1 = list.get_float(), x2 = list.get_float(), y2 = list.get_float();
      // map_rect takes the top from y2, because unit y grows upward and pixel y downward.
      sink.rect(map_rect(x1, y1, x2, y2), op == DLrectfill);
      break;
    }
    case DLrectp:
    case DLrectfillp: sink.rect(words_box(list.get_words4()), op == DLrectfillp); break;
    case DLpoly:
    case DLpolyfill:
      // The points pass through the member vectors, which are reused by later ops. An op without
      // points never reaches the sink.
      list.get_points(unit_points_, static_cast<int>(count));
      if (map_points(pixel_points_, unit_points_)) {
        if (op == DLpoly)
          sink.polyline(pixel_points_);
        else
          sink.polygon(pixel_points_, true);
      }
      break;
    case DLpolyp:
    case DLpolyfillp:
      list.get_int_points(pixel_points_, static_cast<int>(count));
      for (int i = 1; i <= pixel_points_.length; ++i)
        pixel_points_[i] = {pixel(uint32_t(pixel_points_[i].x)), pixel(uint32_t(pixel_points_[i].y))};
      if (pixel_points_.length > 0) {
        if (op == DLpolyp)
          sink.polyline(pixel_points_);
        else
          sink.polygon(pixel_points_, false);
      }
      break;
    // These three ops are exempt from the count check above, so they are refused here whatever
    // their count instead of being skipped. trap does not return, which is why no break follows.
    case DLflood: trap("FLOOD NOT SUPPORTED");
    case DLgetimage: trap("GETIMAGE NOT SUPPORTED");
    case DLputimage: trap("PUTIMAGE NOT SUPPORTED");
    case DLprint:
      // An op without text is dropped; otherwise text_ would still hold the string of an earlier
      // DLprint and show it again.
      if (count > 0) {
        list.get_text(text_, static_cast<int>(count));
        sink.print(text_, current_);
      }
      break;
    case DLclipwin: {
      const float x1 = list.get_float(), y1 = list.get_float(), x2 = list.get_float(), y2 = list.get_float();
      sink.clip(map_rect(x1, y1, x2, y2));
      break;
    }
    case DLclipwinp: sink.clip(words_box(list.get_words4())); break;
    case DLunclip: sink.unclip(); break;
    case DLtxfont: sink.font(list.get_word()); break;
    case DLtxcenter: {
      // These two values go to the sink as read, without mapping, unlike the coordinates of the
      // drawing ops.
      const float cx = list.get_float(), cy = list.get_float();
      sink.text_centre(cx, cy);
      break;
    }
    case DLtxcolor: sink.text_colour(list.get_word()); break;
    case DLsetplotmap:
      // The plot map is kept in the list, not sent to the sink, and start_list clears it so that a
      // replay does not begin with the previous one's values.
      list.plot_map_flags = static_cast<uint16_t>(list.get_word());
      for (float& f : list.plot_map) f = list.get_float();
      break;
    case DLglBegin:
    case DLglEnd:
    case DLglLineWidth:
    case DLglColor4:
    case DLglLineList:
    case DLglColorIndexedVerts:
    case DLglVertIndexedCells:
    case DLglVertIndexedLines: gl_op(list, sink, op, count); break;
    // Ops without a case, DLglBoundBox among them, are read past so that the next op is found;
    // gl_bounds fetches the box separately.
    default: skip(list, count); break;
  }
}

// The list is rewound before the search and on each way out, so a walk can follow from the first
// op. This also means it must not be called in the middle of a walk, which would start over.
void PlayList::gl_bounds(Bounds& box, DrawList& list) {
  list.rewind_display();
  for (;;) {
    uint32_t count = 0;
    const int op = list.get_op(count);
    // A count beyond the chain ends the search quietly and leaves box unchanged, where walk would
    // trap.
    if (op == DLend || !list.display_holds(count)) break;
    if (op != DLglBoundBox) {
      skip(list, count);
      continue;
    }
    if (count != 6) {
      // The rewind comes before uncle, so the cursor is back at the start even if the call does
      // not return.
      list.rewind_display();
      uncle("Drawlist DLglBoundBox Inconsistency!");
    }
    float f[6];
    // The floats are read in stored order, minimum then maximum for each axis, before any field of
    // box is written.
    for (float& v : f) v = list.get_float();
    box.xmin = f[0];
    box.xmax = f[1];
    box.ymin = f[2];
    box.ymax = f[3];
    box.zmin = f[4];
    box.zmax = f[5];
    break;
  }
  list.rewind_display();
}
