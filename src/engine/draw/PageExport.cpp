// The page writers: each display list is replayed operation by operation into PostScript or
// SVG, its unit square mapped to its page area, segments clipped to its visible part.
#include "draw/PageExport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <strings.h>

#include "base/OutputFile.h"
#include "base/RTException.h"
#include "base/TraceGuard.h"
#include "problem/FrontEnd.h"

namespace {

// What the device-coordinate forms, ellipses, arcs, flood fills and images are called in
// the refusal messages, by op.
const char* refused_name(int op) {
  // The null of the default case carries meaning: other_op refuses an op that has a name here and
  // steps over one that has none, so adding or removing a case changes which lists can be
  // exported.
  switch (op) {
    case DLmovep: return "movep";
    case DLdrawp: return "drawp";
    case DLlinep: return "linep";
    case DLrectp: return "rectp";
    case DLrectfillp: return "rectfillp";
    case DLellipse: return "ellipse";
    case DLellipsep: return "ellipsep";
    case DLellipsefill: return "ellipsefill";
    case DLellipsefillp: return "ellipsefillp";
    case DLarc: return "arc";
    case DLarcp: return "arcp";
    case DLarcfill: return "arcfill";
    case DLarcfillp: return "arcfillp";
    case DLpolyp: return "polyp";
    case DLpolyfillp: return "polyfillp";
    case DLflood: return "flood";
    case DLgetimage: return "getimage";
    case DLputimage: return "putimage";
    case DLclipwinp: return "clipwinp";
    default: return nullptr;
  }
}

// Reading the operands of an unused operation leaves the list at the next operation word; stopping
// short would make get_op take an operand for an op.
void skip_words(DrawList& list, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) list.get_word();
}

}  // namespace

// Parentheses delimit a PostScript string and a backslash starts an escape, so all three get a
// backslash in front: a(b becomes a\(b. A null text gives an empty string.
BString postscript_string(const char* text) {
  BString s;
  for (const char* c = text; c && *c; ++c) {
    if (*c == '\\' || *c == '(' || *c == ')') s.push('\\');
    s.push(*c);
  }
  return s;
}

// One pass over the source characters, so the ampersand that begins an inserted entity is not
// escaped a second time. The quote is covered too, which makes the result usable inside an
// attribute. Null gives an empty string.
BString xml_text(const char* text) {
  BString s;
  for (const char* c = text; c && *c; ++c) {
    switch (*c) {
      case '&': s.append_text("&amp;"); break;
      case '<': s.append_text("&lt;"); break;
      case '>': s.append_text("&gt;"); break;
      case '"': s.append_text("&quot;"); break;
      default: s.push(*c);
    }
  }
  return s;
}

// The family comes from a whole byte of the font word, so values up to 255 can arrive here; those
// outside the table fall back to Arial.
const char* svg_font_family(int n) {
  static const char* const names[8] = {"Arial", "Times", "Courier", "Arial", "Times", "Arial", "Arial", "Helvetica"};
  return n >= 0 && n < 8 ? names[n] : "Arial";
}

// The page is 4:3, with the height rounded down by integer division: a width of 1001 gives 3003 /
// 4 = 750.
PageExporter::PageExporter(int width, int line_option, const Palette& palette)
    : PlayList(width, 3 * width / 4, 0, line_option, palette), line_option_(static_cast<uint8_t>(line_option)) {}

// Shared frame of both writers: open the file, run the body with file_ set, then commit. A failed
// open or commit shows a dialog and returns false; an exception from the body passes on to the
// caller without a dialog from here.
template <class Body>
bool PageExporter::write_file(const char* path, const char* extension, const char* failed, Body body) {
  // The writer adds its extension to a base name; a name that already ends in it (a FILE
  // name given as "picture.svg") is taken as it is, not made "picture.svg.svg".
  const char* given = path ? path : "";
  const size_t length = strlen(given), tail = strlen(extension);
  // The comparison ignores case, so "A.SVG" is kept. The length must exceed that of the extension:
  // a bare ".svg" has no base name and becomes ".svg.svg".
  const bool has_extension = length > tail && strcasecmp(given + length - tail, extension) == 0;
  BString name;
  name.concat(given, has_extension ? "" : extension);
  OutputFile out;
  if (!out.open(name.c_str())) {
    Dialog::askok(nullptr, nullptr, failed, 0, false);
    return false;
  }
  // An error inside the body unwinds through out, which removes the unfinished page.
  file_ = out.stream();
  // Declared after out and therefore destroyed before it, on return and on an exception alike, so
  // file_ is null by the time the output file is torn down and cannot be left pointing at a closed
  // stream.
  struct Release {
    FILE*& file;
    ~Release() { file = nullptr; }
  } release{file_};
  body(name.c_str());
  if (!out.commit()) {
    // The page could not be finished (a full disk): the message says which file and why.
    BString text;
    text.concat(failed, " ", name.c_str(), ": ", out.error_text());
    Dialog::askok(nullptr, nullptr, text.c_str(), 0, false);
    return false;
  }
  return true;
}

// Puts the replay state back to its defaults, so that no colour, font or position carries over
// from the list written before. It has to run ahead of the first operation, since the operations
// compare new values with these fields to decide what to write.
void PageExporter::start_list(DrawList& list) {
  map_list(list);
  align_h_ = align_v_ = 0;
  rot_cos_ = 1;
  rot_sin_ = 0;
  // A negative index means that no colour has been set, and eps_colour writes nothing for it.
  // last_written_ must be forgotten per list because the grestore ending the previous list also
  // undid the colour it had set.
  pen_ = text_colour_ = brush_ = last_written_ = -1;
  pen_width_ = line_option_;
  rotated_ = 0;
  angle_ = 0;
  stroke_pending_ = 0;
  path_open_ = false;
  current_ = {0, 0};
  stroke_rgb_ = fill_rgb_ = text_rgb_svg_ = 0;
  device_cx_ = device_cy_ = 0;
  stroke_width_ = pen_device_width(line_option_);
  list.rewind_display();
}

// Unit y grows upward and device y downward, so the upper edge y1 becomes top and y0 becomes
// bottom. The callers pass the lower left corner first.
PageExporter::DeviceBox PageExporter::device_box(float x0, float y0, float x1, float y1) const {
  return {device_x(x0), device_y(y1), device_x(x1), device_y(y0)};
}

// Pen widths count in 1/1024 of the longer page side. The 0.499 keeps whole scales from truncating
// one too low: at 2048 the factor is about 2.0005 and width 3 gives 6. At 800 it is about 0.78, so
// width 2 gives 1.56, cut to 1. The result is at least 1.
int PageExporter::pen_device_width(int w) const {
  const double c = (std::max(width_, height_) + 0.499) / 1024;
  return std::max(1, static_cast<int>(w * c));
}

// Only the low half of the word counts, so a caller wanting the upper half shifts it down first.
// With an index base version below 7 the stored index is one less than the palette's: a stored 4
// means entry 5.
int PageExporter::colour_index(uint32_t word) const {
  const int index = static_cast<int>(word & 0xFFFF);
  return palette_->index_base_version < 7 ? index + 1 : index;
}

// Packs red, green and blue from the high byte down, which lets the SVG writer print the value
// with %06x: 255, 128, 0 gives ff8000.
uint32_t PageExporter::rgb(int index) const {
  const RGBBytes c = palette_rgb(*palette_, index);
  return (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue;
}

// Reads count words of points, clips the line segment by segment to the visible part and leaves
// device coordinates in device_points_, numbered from 1. The result can be empty, which the
// callers test before they write the first point.
void PageExporter::convert_poly(DrawList& list, uint32_t count) {
  list.get_points(float_points_, static_cast<int>(count));
  device_points_.resize(0, std::max(float_points_.length, device_points_.limit()));
  const int n = float_points_.length;
  auto push = [&](const SPoint& p) { device_points_.push({device_x(p.x), device_y(p.y)}); };
  // A single point forms no segment, so the loop below would lose it; it is kept if it is visible.
  if (n == 1 && unit_clip_.contains(float_points_[1])) push(float_points_[1]);
  for (int i = 1; i < n; ++i) {
    SPoint a, b;
    // Value 4 in the code marks a segment with nothing visible, value 1 a start point moved by the
    // clipping. An unmoved start equals the end already pushed by the segment before, so it is
    // added only for the first visible segment or after a move.
    const int code = unit_clip_.clip(a, b, float_points_[i], float_points_[i + 1]);
    if (code & 4) continue;
    if (device_points_.length == 0 || (code & 1)) push(a);
    push(b);
  }
}

// Unpacks the font word: bits 0 to 11 angle in degrees, 12 to 14 style, 15 the eighths flag, 16 to
// 23 size, 24 to 31 family.
void PageExporter::font(uint32_t word) {
  int angle = static_cast<int>(word & 0xFFF);
  float size = static_cast<float>((word >> 16) & 0xFF);
  // With the flag set the size byte counts eighths, which allows fractions: 100 means 12.5.
  if (word & 0x8000) size /= 8;
  font_style_ = static_cast<int16_t>((word >> 12) & 7);
  family_ = static_cast<int16_t>(word >> 24);
  angle_ = static_cast<int16_t>(angle);
  font_size_ = size;
  // A zero size would divide by zero; it is taken as one line per page area.
  const float lines = size > 0 ? size : 1;
  // The size is the number of text lines that fit the list's area, so a larger size gives smaller
  // letters: 600 units at size 20 give a height of 30. The 0.499 rounds to the nearest unit. The
  // height depends on device_clip_, so it holds for the current list only.
  font_height_ = static_cast<int16_t>(static_cast<int>((device_clip_.bottom - device_clip_.top) / lines + 0.499));
  rotated_ = angle != 0;
  rot_cos_ = static_cast<float>(std::cos(angle * 0.017453292));
  rot_sin_ = static_cast<float>(std::sin(angle * 0.017453292));
}

// The op must have a name in refused_name, because the result goes straight into a %s; other_op
// checks that before calling.
void PageExporter::illegal(int op, const char* format) const {
  char message[64];
  if (op == DLclipwinp && strcmp(format, "SVG") == 0)
    snprintf(message, sizeof message, "SVG clipwinp");
  else
    snprintf(message, sizeof message, "Illegal %s %s", format, refused_name(op));
  trap(message);
}

// Operations that both formats treat alike. They only change state or consume operands and write
// nothing to the page.
void PageExporter::other_op(DrawList& list, int op, uint32_t count, const char* format) {
  switch (op) {
    case DLtxcenter:
      align_h_ = list.get_float();
      align_v_ = list.get_float();
      break;
    case DLtxcolor: {
      const int index = colour_index(list.get_word());
      if (index != text_colour_) {
        // The colour is kept in two forms, fractions from 0 to 1 for the EPS colour operator and a
        // packed value for SVG, and both are renewed only when the index changes.
        text_colour_ = static_cast<int16_t>(index);
        text_rgb_svg_ = rgb(index);
        text_rgb_[0] = (text_rgb_svg_ >> 16) / 255.0f;
        text_rgb_[1] = ((text_rgb_svg_ >> 8) & 0xFF) / 255.0f;
        text_rgb_[2] = (text_rgb_svg_ & 0xFF) / 255.0f;
      }
      break;
    }
    case DLsetplotmap:
      // The flags word precedes the floats in the list, so the two reads cannot change places.
      list.plot_map_flags = static_cast<uint16_t>(list.get_word());
      for (float& f : list.plot_map) f = list.get_float();
      break;
    default:
      if (refused_name(op)) illegal(op, format);
      skip_words(list, count);
      break;
  }
}

// ---- EPS

void PageExporter::finish_stroke() {
  // The L operators only build a path; nothing appears until it is stroked. Operations that begin
  // a path of their own call this first, since PostScript's newpath would discard the pending
  // segments unpainted. After a stroke there is no current point, hence path_open_ is cleared.
  if (stroke_pending_) fputs("stroke\n", file_);
  stroke_pending_ = 0;
  path_open_ = false;
}

// Leaves out the operator when the index is the one written last. DLprint updates last_written_ as
// well; a colour written without doing so would make the next stroke keep the wrong one.
void PageExporter::eps_colour(int index) {
  if (index < 0 || index == last_written_) return;
  const uint32_t c = rgb(index);
  fprintf(file_, "%4.2f %4.2f %4.2f C\n", (c >> 16) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
  last_written_ = static_cast<int16_t>(index);
}

// PostScript y grows upward, so the device y is turned over: on a page 750 high, y 100 is written
// as 650. The form must hold exactly two %d.
void PageExporter::eps_point(const char* form, int x, int y) { fprintf(file_, form, x, height_ - y); }

// The order of the lists is the painting order: data, labels, header, footer, with later ones
// covering earlier ones.
bool PageExporter::write_eps(const char* path, PageList& page) {
  TRACE_ROUTINE("PageExporter::write_eps");
  return write_file(path, ".eps", eps_create_failed, [&](const char* name) {
    eps_header(name);
    for (DrawList* l : {page.data_list.get(), page.label_list.get(), page.header_list.get(), page.footer_list.get()})
      if (!DrawList::is_empty(l)) eps_list(*l);
    fputs("showpage\n% END\n", file_);
  });
}

void PageExporter::eps_header(const char* name) {
  // The margin is a twentieth of the width, on the left and at the bottom. For a page of 1000 by
  // 750 it is 50, and the bounding box runs from 50 50 to 1050 800.
  const int m = static_cast<int>(width_ * 0.05);
  fputs("%!PS-Adobe-3.0 EPSF-3.0\n", file_);
  fputs("%%Creator: Varnoke8\n", file_);
  // The title is a comment line: a line end in the name would end it.
  BString title(name);
  title.replace_char('\n', ' ');
  title.replace_char('\r', ' ');
  fprintf(file_, "%%%%Title: %s\n", title.c_str());
  fprintf(file_, "%%%%BoundingBox: %d %d %d %d\n", m, m, width_ + m, height_ + m);
  // S moves the origin to the current point and rotates there, then starts the string at minus cx
  // times its width and minus h. With cx 0.5 a string 80 wide starts at -40 and is centred. Its
  // gsave and grestore keep the rotation from the operators that follow.
  fputs("%%EndComments\n"
        "%%BeginProlog\n"
        "/S {gsave       % h cx (string) angle S % prints rotated string\n"
        "    currentpoint translate rotate\n"
        "    dup 4 1 roll\n"
        "    stringwidth pop\n"
        "    mul neg\n"
        "    exch neg\n"
        "    moveto\n"
        "    show\n"
        "    grestore } bind def\n"
        "/LS {lineto stroke} bind def\n"
        "/L {lineto} bind def\n"
        "/M {moveto} bind def\n"
        "/C {setrgbcolor} bind def\n"
        "/F {exch findfont exch scalefont setfont} bind def\n"
        "/N {newpath moveto} bind def\n"
        "/CF {closepath fill} bind def\n"
        "% to force outline: /CF {closepath gsave fill grestore stroke} bind def\n"
        "/CS {closepath stroke} bind def\n"
        "%%EndProlog\n",
        file_);
  // Matches the margin in the bounding box; it stands outside the gsave of the lists, so it
  // applies to all of them.
  fprintf(file_, "%d %d translate\n", m, m);
}

// Replays one list between gsave and grestore, so its clip, colour, font and line width end with
// it.
void PageExporter::eps_list(DrawList& list) {
  start_list(list);
  fputs("gsave\n", file_);
  // Strokes on the edge of the list's area would reach past it by half their width, and
  // past the bounding box on the page's edge.
  const int H = height_;
  const DeviceBox& c = device_clip_;
  // PostScript's clip leaves the path in place, so newpath is needed to keep the rectangle out of
  // the first stroke.
  fprintf(file_, "%d %d N %d %d L %d %d L %d %d L closepath clip newpath\n", c.left, H - c.top, c.right, H - c.top,
          c.right, H - c.bottom, c.left, H - c.bottom);
  // Written unconditionally, because the width operations below write a setlinewidth only on a
  // change from pen_width_.
  fprintf(file_, "%d setlinewidth\n", pen_device_width(pen_width_));
  for (;;) {
    uint32_t count;
    const int op = list.get_op(count);
    // An op beyond the known range ends the list just as DLend does, without a message.
    if (op == DLend || op > draw_op_max) break;
    switch (op) {
      case DLpenwidthop: {
        const int w = static_cast<int>(list.get_word() & 0xFFFF);
        if (w != pen_width_) fprintf(file_, "%d setlinewidth\n", pen_device_width(w));
        pen_width_ = static_cast<int16_t>(w);
        break;
      }
      case DLpenstyleop: list.get_word(); break;
      case DLpencolorop: pen_ = static_cast<int16_t>(colour_index(list.get_word())); break;
      case DLbrushcolorop: brush_ = static_cast<int16_t>(colour_index(list.get_word())); break;
      case DLcolorop: {
        const uint32_t w = list.get_word();
        // The pen index sits in the upper half of the word and the brush index in the lower.
        pen_ = static_cast<int16_t>(colour_index(w >> 16));
        brush_ = static_cast<int16_t>(colour_index(w));
        break;
      }
      case DLcolorop6: {
        const uint32_t w = list.get_word();
        // One word sets pen and brush to the same colour from its low half and the pen width from
        // its top byte, where 0 counts as 1.
        pen_ = brush_ = static_cast<int16_t>(colour_index(w));
        int width = static_cast<int>(w >> 24);
        if (width == 0) width = 1;
        if (width != pen_width_) fprintf(file_, "%d setlinewidth\n", pen_device_width(width));
        pen_width_ = static_cast<int16_t>(width);
        // The first word is already read. The test keeps the unsigned subtraction from wrapping to
        // a huge count when count is 0.
        skip_words(list, count > 1 ? count - 1 : 0);
        break;
      }
      case DLmove: {
        finish_stroke();
        const float u = list.get_float(), v = list.get_float();
        eps_point("%d %d M\n", device_x(u), device_y(v));
        path_open_ = true;
        current_ = {u, v};
        break;
      }
      case DLdraw: {
        // Braces evaluate their items from left to right, so x is read before y; the arguments of
        // an ordinary call would have no such order.
        const SPoint p{list.get_float(), list.get_float()};
        SPoint a, b;
        const int code = unit_clip_.clip(a, b, current_, p);
        if (!(code & 4)) {
          // Successive draws extend one path. A new M is needed when clipping moved the start away
          // from the last point written, or when a stroke has ended the path.
          if ((code & 1) || !path_open_) eps_point("%d %d M\n", device_x(a.x), device_y(a.y));
          eps_colour(pen_);
          eps_point("%d %d L\n", device_x(b.x), device_y(b.y));
          stroke_pending_ = 1;
          path_open_ = true;
        }
        // The true end is kept, even outside the visible part, so that the next segment is clipped
        // along its real direction.
        current_ = p;
        break;
      }
      case DLline: {
        finish_stroke();
        const SPoint p{list.get_float(), list.get_float()};
        const SPoint q{list.get_float(), list.get_float()};
        SPoint a, b;
        if (!(unit_clip_.clip(a, b, p, q) & 4)) {
          eps_colour(pen_);
          fprintf(file_, "%d %d M %d %d LS\n", device_x(a.x), height_ - device_y(a.y), device_x(b.x),
                  height_ - device_y(b.y));
        }
        current_ = q;
        break;
      }
      case DLrect:
      case DLrectfill: {
        finish_stroke();
        const float x0 = list.get_float(), y0 = list.get_float(), x1 = list.get_float(), y1 = list.get_float();
        DeviceBox d = device_box(x0, y0, x1, y1);
        d.left = std::max(d.left, device_clip_.left);
        d.top = std::max(d.top, device_clip_.top);
        d.right = std::min(d.right, device_clip_.right);
        d.bottom = std::min(d.bottom, device_clip_.bottom);
        // Nothing is left after limiting the box to the list's area, or it had no width or height.
        // The four operands are read by now, so leaving early keeps the list in step.
        if (d.top >= d.bottom || d.left >= d.right) break;
        eps_colour(op == DLrect ? pen_ : brush_);
        fprintf(file_, "%d %d N %d %d L %d %d L %d %d L %s\n", d.left, H - d.top, d.right, H - d.top, d.right,
                H - d.bottom, d.left, H - d.bottom, op == DLrect ? "CS" : "CF");
        break;
      }
      case DLpoly: {
        finish_stroke();
        convert_poly(list, count);
        const int n = device_points_.length;
        if (n == 0) break;
        eps_colour(pen_);
        eps_point("%d %d M\n", device_points_[1].x, device_points_[1].y);
        // The loop stops before the last point because LS both draws to it and strokes. With one
        // point the output is an M and an LS to the same place.
        for (int i = 2; i < n; ++i) eps_point("%d %d L\n", device_points_[i].x, device_points_[i].y);
        eps_point("%d %d LS\n", device_points_[n].x, device_points_[n].y);
        break;
      }
      case DLpolyfill: {
        finish_stroke();
        convert_poly(list, count);
        const int n = device_points_.length;
        if (n == 0) break;
        eps_colour(brush_);
        eps_point("%d %d N\n", device_points_[1].x, device_points_[1].y);
        for (int i = 2; i <= n; ++i) eps_point("%d %d L\n", device_points_[i].x, device_points_[i].y);
        // CF closes the outline itself, so the first point need not be repeated.
        fputs("CF\n", file_);
        break;
      }
      case DLprint: {
        if (count == 0) break;
        list.get_text(text_, static_cast<int>(count));
        // Text has its own colour, apart from pen and brush, but shares the record of the last one
        // written.
        if (text_colour_ != last_written_) {
          fprintf(file_, "%4.2f %4.2f %4.2f C\n", text_rgb_[0], text_rgb_[1], text_rgb_[2]);
          last_written_ = text_colour_;
        }
        // Arguments of S in order: drop below the anchor, horizontal fraction, string, angle. A
        // height of 30 with vertical alignment 0.5 gives a drop of 12. The anchor is the current
        // point on the PostScript side.
        fprintf(file_, "%d %4.2f (%s) %d S\n", static_cast<int>(font_height_ * align_v_ * 0.8), align_h_,
                postscript_string(text_.c_str()).c_str(), angle_);
        break;
      }
      case DLclipwin: {
        // A pending path has to be stroked first, as the N of the window would drop it.
        finish_stroke();
        const float x0 = list.get_float(), y0 = list.get_float(), x1 = list.get_float(), y1 = list.get_float();
        const DeviceBox d = device_box(x0, y0, x1, y1);
        fprintf(file_, "%d %d N %d %d L %d %d L %d %d L closepath clip newpath\n", d.left, H - d.top, d.right,
                H - d.top, d.right, H - d.bottom, d.left, H - d.bottom);
        break;
      }
      case DLunclip: finish_stroke(); break;
      case DLtxfont: {
        // This must come before the output, which uses the family and height it sets.
        font(list.get_word());
        fprintf(file_, "%s%d F\n", family_ != 0 ? "/Times-Roman " : "/Helvetica ", font_height_);
        break;
      }
      default: other_op(list, op, count, "EPS"); break;
    }
  }
  // The grestore below also restores the earlier path, so segments still pending would be lost
  // without this.
  finish_stroke();
  fputs("grestore\n", file_);
}

// ---- SVG

bool PageExporter::write_svg(const char* path, PageList& page) {
  TRACE_ROUTINE("PageExporter::write_svg");
  return write_file(path, ".svg", svg_create_failed, [&](const char*) {
    svg_header();
    for (DrawList* l : {page.data_list.get(), page.label_list.get(), page.header_list.get(), page.footer_list.get()})
      if (!DrawList::is_empty(l)) svg_list(*l);
    fputs("</svg>\n", file_);
  });
}

void PageExporter::svg_header() {
  fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"\n"
        "  \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
        "\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"\n"
        "     xmlns:xlink=\"http://www.w3.org/1999/xlink\"\n",
        file_);
  // The view box lets a browser scale the page to any size; the white page under the lists
  // is what the EPS shows on paper (without it a viewer shows its own background through).
  fprintf(file_, "     width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n", width_, height_, width_, height_);
  fprintf(file_, "<rect x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" fill=\"#ffffff\" />\n", width_, height_);
}

// Unlike the EPS replay, there is no graphics state in the file: colour and width operations only
// change fields, and each element written spells out the values it needs. current_ holds the
// position in unit coordinates for clipping, device_cx_ and device_cy_ the anchor for text.
void PageExporter::svg_list(DrawList& list) {
  start_list(list);
  auto line_element = [&](const SPoint& a, const SPoint& b) {
    fprintf(file_, "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" ", device_x(a.x), device_y(a.y), device_x(b.x),
            device_y(b.y));
    fprintf(file_, "style=\"stroke:#%06x; ", stroke_rgb_);
    // An SVG stroke is 1 wide by default, so the width is written only above that.
    if (stroke_width_ > 1) fprintf(file_, " stroke-width:%d; ", stroke_width_);
    fputs("\" />\n", file_);
  };
  for (;;) {
    uint32_t count;
    const int op = list.get_op(count);
    if (op == DLend || op > draw_op_max) break;
    switch (op) {
      case DLpenwidthop: {
        const int w = static_cast<int>(list.get_word() & 0xFFFF);
        if (w != pen_width_) stroke_width_ = pen_device_width(w);
        pen_width_ = static_cast<int16_t>(w);
        break;
      }
      case DLpenstyleop: list.get_word(); break;
      case DLpencolorop: stroke_rgb_ = rgb(colour_index(list.get_word())); break;
      case DLbrushcolorop: fill_rgb_ = rgb(colour_index(list.get_word())); break;
      case DLcolorop: {
        const uint32_t w = list.get_word();
        stroke_rgb_ = rgb(colour_index(w >> 16));
        fill_rgb_ = rgb(colour_index(w));
        break;
      }
      case DLcolorop6: {
        const uint32_t w = list.get_word();
        stroke_rgb_ = fill_rgb_ = rgb(colour_index(w));
        int width = static_cast<int>(w >> 24);
        if (width == 0) width = 1;
        if (width != pen_width_) stroke_width_ = pen_device_width(width);
        pen_width_ = static_cast<int16_t>(width);
        skip_words(list, count > 1 ? count - 1 : 0);
        break;
      }
      case DLmove: {
        const float u = list.get_float(), v = list.get_float();
        device_cx_ = device_x(u);
        device_cy_ = device_y(v);
        current_ = {u, v};
        break;
      }
      case DLdraw: {
        const SPoint p{list.get_float(), list.get_float()};
        SPoint a, b;
        if (!(unit_clip_.clip(a, b, current_, p) & 4)) {
          line_element(a, b);
          device_cx_ = device_x(a.x);
          device_cy_ = device_y(a.y);
        }
        current_ = p;
        break;
      }
      case DLline: {
        const SPoint p{list.get_float(), list.get_float()};
        const SPoint q{list.get_float(), list.get_float()};
        SPoint a, b;
        if (!(unit_clip_.clip(a, b, p, q) & 4)) {
          line_element(a, b);
          // Text is anchored at the visible end of the line, while current_ keeps the unclipped
          // one.
          device_cx_ = device_x(b.x);
          device_cy_ = device_y(b.y);
        }
        current_ = q;
        break;
      }
      case DLrect:
      case DLrectfill: {
        const float x0 = list.get_float(), y0 = list.get_float(), x1 = list.get_float(), y1 = list.get_float();
        const DeviceBox d = device_box(x0, y0, x1, y1);
        if (op == DLrect)
          fprintf(file_, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" stroke=\"#%06x\" fill=\"none\" />\n",
                  d.left, d.top, d.right - d.left, d.bottom - d.top, stroke_rgb_);
        else
          fprintf(file_, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" stroke=\"#%06x\" fill=\"#%06x\" />\n",
                  d.left, d.top, d.right - d.left, d.bottom - d.top, stroke_rgb_, fill_rgb_);
        break;
      }
      case DLpoly:
      case DLpolyfill: {
        convert_poly(list, count);
        const int n = device_points_.length;
        if (n == 0) break;
        if (op == DLpoly)
          fprintf(file_, "<polyline stroke=\"#%06x\" fill=\"none\" points=\"", stroke_rgb_);
        else
          fprintf(file_, "<polygon stroke=\"#%06x\" fill=\"#%06x\" points=\"", stroke_rgb_, fill_rgb_);
        // Points are numbered from 1. A polygon element joins the last point to the first by
        // itself, a polyline stays open.
        for (int i = 1; i <= n; ++i) fprintf(file_, "%d,%d \n", device_points_[i].x, device_points_[i].y);
        fputs(op == DLpoly ? "\"  />\n" : "\" />\n", file_);
        break;
      }
      case DLprint: {
        if (count == 0) break;
        list.get_text(text_, static_cast<int>(count));
        // Device y grows downward, so adding moves the text down: height 30, alignment 0.5 and
        // position 200 give 215.
        const int y = align_v_ > 0 ? static_cast<int>(font_height_ * align_v_ + device_cy_) : device_cy_;
        fprintf(file_, "<text x=\"%d\" y=\"%d\" ", device_cx_, y);
        // A positive SVG rotation turns clockwise on the screen, the list's angle counterclockwise
        // as in PostScript, hence the minus. The pivot is the text's own anchor.
        if (rotated_) fprintf(file_, "transform=\"rotate(%d,%d,%d)\" ", -angle_, device_cx_, y);
        fprintf(file_, "style=\"fill:#%06x; ", text_rgb_svg_);
        // 0.5 and 1 are exact in binary, so the equality tests hold for them; other alignments
        // keep the SVG default of starting at the anchor.
        if (align_h_ == 0.5f) fputs("text-anchor:middle; ", file_);
        if (align_h_ == 1.0f) fputs("text-anchor:end; ", file_);
        fprintf(file_, "font-family:%s; ", svg_font_family(family_));
        fprintf(file_, "font-size:%dpx; ", font_height_);
        fputs("\">\n", file_);
        fprintf(file_, "%s</text>\n", xml_text(text_.c_str()).c_str());
        break;
      }
      // No element is written for a window, but its operands still have to be consumed.
      case DLclipwin: skip_words(list, count); break;
      case DLunclip: break;
      case DLtxfont: font(list.get_word()); break;
      default: other_op(list, op, count, "SVG"); break;
    }
  }
}
