// DXF groups, sections, the LAYER table and the segment and text stores.
#include "meshgen/DxfReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/BString.h"
#include "base/RTException.h"
#include "problem/FrontEnd.h"
#include "text/BFile.h"

namespace {

// The value kinds of group codes.
enum ValueKind { text_value, real_value, integer_value, short_value };

// The kind picks the member that next_group fills: real and short values go to real_, integers to
// integer_, and the rest to text_. Code 40 is thus a real and 62 an integer, while a code outside
// the listed ranges, such as 290, is read as text and cannot fail to parse.
ValueKind kind_of(int c) {
  if ((c >= 10 && c <= 59) || (c >= 140 && c <= 149) || (c >= 210 && c <= 239) ||
      (c >= 1010 && c <= 1059))
    return real_value;
  if ((c >= 60 && c <= 79) || (c >= 90 && c <= 99) || (c >= 170 && c <= 179) ||
      (c >= 1060 && c <= 1079))
    return integer_value;
  if ((c >= 280 && c <= 289) || (c >= 370 && c <= 389) || (c >= 400 && c <= 409))
    return short_value;
  return text_value;
}

// The text between leading and trailing blanks.
std::string trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

// Leaves value untouched on failure. Parsing in 64 bits lets 3000000000 come through strtoll
// without an error and then fail the 32-bit test, and the check of end refuses trailing
// characters, as in "12a".
bool parse_integer(const std::string& s, int64_t& value) {
  const std::string t = trimmed(s);
  if (t.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = strtoll(t.c_str(), &end, 10);
  if (errno != 0 || *end != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  value = v;
  return true;
}

bool parse_real(const std::string& s, double& value) {
  const std::string t = trimmed(s);
  if (t.empty()) return false;
  char* end = nullptr;
  const double v = strtod(t.c_str(), &end);
  // The finite test refuses an overflow such as 1e999 as well as the words "inf" and "nan", which
  // strtod accepts. No later geometry has to cope with them as input.
  if (*end != 0 || !std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace

DxfReader::DxfReader() : input_(std::make_unique<BFile>()) { reset(); }

DxfReader::~DxfReader() = default;

void DxfReader::reset() {
  // The extents start inside out, so the first point sets both ends: after x = 5, xmin_ and xmax_
  // are both 5 and the width is 0.
  xmin_ = ymin_ = 1e37;
  xmax_ = ymax_ = -1e37;
  width_ = height_ = size_ = tolerance_ = 0.0;
  error_ = 0;
  line_ = 0;
  pushed_ = false;
  ended_ = false;
  code_ = 0;
  real_ = 0.0;
  integer_ = 0;
  text_.clear();
  layers_.clear();
  layer0_name_.clear();
  texts_.clear();
  segments_.clear();
  layer0_segments_ = 0;
}

bool DxfReader::open_input(const char* path) {
  // Clearing comes first, so a failed open also leaves no results of an earlier drawing behind.
  reset();
  return input_->open(32768, path);
}

void DxfReader::close_input() {
  if (input_->state() != BFile::closed) input_->close_input();
}

void DxfReader::error(const char* message) {
  if (error_) return;  // the first damage is the one reported
  char text[512];
  snprintf(text, sizeof text, "%s\nat line %d", message, line_);
  Dialog::warning(nullptr, "DXF ERROR", text);
  error_ = 1;
}

bool DxfReader::read_raw(std::string& line) {
  if (ended_ || input_->state() == BFile::closed) return false;
  BString s;
  try {
    input_->read_line(s, line_ + 1);
  } catch (const RTException& e) {
    // The failed line is counted before the error is raised, so that the warning names that line
    // and not the one before it.
    ++line_;
    error(e.message() ? e.message() : "DXF line too long");
    return false;
  }
  // Only an empty line at the end of the input ends the reading; an empty line elsewhere is an
  // ordinary value. ended_ then keeps later calls from reading again.
  if (s.length() == 0 && input_->at_end()) {
    ended_ = true;
    return false;
  }
  ++line_;
  line.assign(s.c_str(), static_cast<size_t>(s.length()));
  return true;
}

int DxfReader::next_group() {
  // A pushed-back group needs no buffer, because code_ and the value members still hold it. Only
  // one group can be held this way, and it must be pushed back before another is read.
  if (pushed_) {
    pushed_ = false;
    return code_;
  }
  if (error_) return -1;
  std::string line;
  if (!read_raw(line)) {
    // Running out of lines is an error even between groups, so callers must stop at 0/"EOF"
    // themselves. If read_raw has already raised an error, this call shows nothing more.
    error("Unexpected end of file");
    return -1;
  }
  int64_t c = 0;
  if (!parse_integer(line, c) || c < INT16_MIN || c > INT16_MAX) {
    error("Illegal Group ID");
    return -1;
  }
  code_ = static_cast<int16_t>(c);
  std::string value;
  if (!read_raw(value)) {
    error("Unexpected end of file");
    return -1;
  }
  switch (kind_of(code_)) {
    case real_value:
      if (!parse_real(value, real_)) {
        error("Invalid real value");
        return -1;
      }
      break;
    case integer_value:
      if (!parse_integer(value, integer_)) {
        error("Invalid integer value");
        return -1;
      }
      break;
    // These codes leave their value in real_, not in integer_, so an entity reader has to fetch it
    // from there.
    case short_value: {
      int64_t v = 0;
      if (!parse_integer(value, v)) {
        error("Invalid integer value");
        return -1;
      }
      real_ = static_cast<int16_t>(v);
      break;
    }
    case text_value:
      text_ = value;
      break;
  }
  return code_;
}

// When the returned code is 2, text_ holds the section's name. A 0 also comes back after an error,
// and error_flag tells that apart from the end of the drawing.
int DxfReader::find_section() {
  while (!error_) {
    const int c = next_group();
    if (c < 0) return 0;
    if (c != 0) continue;
    if (text_ == "EOF") return 0;
    if (text_ == "SECTION") {
      const int n = next_group();
      return n < 0 ? 0 : n;
    }
  }
  return 0;
}

bool DxfReader::valid_count(int64_t value) {
  if (value < 0 || value > 1000000) {
    error("Invalid count");
    return false;
  }
  return true;
}

// Two flags track the place: in_layer_table holds from the LAYER table's name to ENDTAB, and
// in_entries from the first 0/"LAYER" within it. Names are collected only while both are set.
void DxfReader::read_tables() {
  bool in_layer_table = false;
  bool in_entries = false;
  while (!error_) {
    const int c = next_group();
    if (c < 0) return;
    if (c == 0) {
      if (text_ == "ENDSEC") return;
      if (text_ == "EOF") {
        // The end mark is handed back so that the next find_section meets it and returns 0,
        // instead of reading past the last line.
        pushed_ = true;
        return;
      }
      if (text_ == "TABLE") {
        in_entries = false;
        // The table's own name is consumed here, so it never reaches the test for code 2 below and
        // cannot be mistaken for a layer's name.
        const int n = next_group();
        if (n < 0) return;
        in_layer_table = (n == 2 && text_ == "LAYER");
      } else if (text_ == "ENDTAB") {
        in_layer_table = in_entries = false;
      } else if (in_layer_table && text_ == "LAYER") {
        in_entries = true;
      }
      continue;
    }
    if (!in_layer_table) continue;
    // The table's count is checked but the names grow with the entries actually present.
    if (c == 70 && !in_entries) {
      if (!valid_count(integer_)) return;
      continue;
    }
    if (c == 2 && in_entries) {
      // A name such as "0_wall" gets no entry of its own, since layer_index sends every text that
      // begins with 0 to index 0.
      if (text_.size() >= 2 && text_[0] == '0' && text_[1] == '_') continue;
      if (text_.find('\'') != std::string::npos) {
        error("Invalid layer name");
        return;
      }
      // Records keep the layer index in an int16_t; with this limit the highest index is 32766.
      if (layers_.size() >= static_cast<size_t>(INT16_MAX)) {
        error("Too many layers");
        return;
      }
      layers_.push_back(text_);
    }
  }
}

// Every text beginning with 0 shares index 0, and the first one met gives that region its name:
// "0_wall" followed by "0_roof" yields 0 twice and keeps "0_wall". An unknown layer returns -1
// without raising an error.
int DxfReader::layer_index(const std::string& text) {
  if (!text.empty() && text[0] == '0') {
    if (layer0_name_.empty()) {
      if (text.find('\'') != std::string::npos) {
        error("Invalid layer name");
        return -1;
      }
      layer0_name_ = text;
    }
    return 0;
  }
  for (size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i] == text) return static_cast<int>(i);
  return -1;
}

std::string DxfReader::region_name(int k) const {
  if (k == 0 && !layer0_name_.empty()) return layer0_name_;
  return k >= 0 && k < layer_count() ? layers_[static_cast<size_t>(k)] : std::string();
}

void DxfReader::widen_extents(const DxfPoint& p) {
  xmin_ = std::min(xmin_, p.x);
  xmax_ = std::max(xmax_, p.x);
  ymin_ = std::min(ymin_, p.y);
  ymax_ = std::max(ymax_, p.y);
  width_ = std::max(width_, xmax_ - xmin_);
  height_ = std::max(height_, ymax_ - ymin_);
  size_ = std::max(width_, height_);
  // The tolerance follows the larger side and so can grow as points arrive: a drawing of 200 by 50
  // has size 200 and tolerance 0.02.
  tolerance_ = size_ * 1e-4;
}

// Returns the new segment's number, from 1, or 0 when it was dropped. A positive predecessor must
// be the number of a stored segment, as it is linked in both directions; max_segments keeps the
// numbers within int16_t.
int DxfReader::add_line(const DxfPoint& start, const DxfPoint& end, int layer, int predecessor) {
  if (static_cast<int>(segments_.size()) >= max_segments) {
    // The segment is dropped; the error ends the reading.
    error("DXF Line buffer overflow!");
    return 0;
  }
  DxfSegment s;
  s.start = start;
  s.end = end;
  s.layer = static_cast<int16_t>(layer);
  segments_.push_back(s);
  const int n = static_cast<int>(segments_.size());
  if (predecessor > 0) {
    segments_.back().predecessor = static_cast<int16_t>(predecessor);
    segment(predecessor).successor = static_cast<int16_t>(n);
  }
  if (layer == 0) ++layer0_segments_;
  widen_extents(start);
  widen_extents(end);
  return n;
}

int DxfReader::add_arc(const DxfPoint& start, const DxfPoint& end, const DxfPoint& centre,
                       int layer, int predecessor, double radius, double angle, double ratio) {
  const int n = add_line(start, end, layer, predecessor);
  if (n == 0) return 0;
  // The reference is taken only after add_line, whose push_back may move the whole store.
  DxfSegment& s = segment(n);
  s.centre = centre;
  s.radius = radius;
  s.angle = angle;
  s.ratio = ratio;
  s.kind = ratio == 1.0 ? DxfSegment::circular : DxfSegment::elliptic;
  return n;
}

int DxfReader::add_bulge_segment(const DxfPoint& p1, const DxfPoint& p2, int layer,
                                 int predecessor, double bulge) {
  if (bulge == 0.0) return add_line(p1, p2, layer, predecessor);
  // The centre lies on the chord's perpendicular through its midpoint, f chord lengths away. From
  // (0,0) to (2,0) with bulge 0.5, f is 0.25 * 0.75 / 0.5 = 0.375, the centre (1, 0.75) and the
  // radius 1.25. A negative bulge puts the centre on the other side, and a zero one, which would
  // divide by zero, has already become a line.
  const double f = 0.25 * (1.0 - bulge * bulge) / bulge;
  DxfPoint c;
  c.x = (p1.x + p2.x) / 2 + (p1.y - p2.y) * f;
  c.y = (p1.y + p2.y) / 2 + (p2.x - p1.x) * f;
  const double r = std::hypot(p1.x - c.x, p1.y - c.y);
  // A bulge very close to zero can overflow f, which shows up here as a radius that is not finite.
  if (!std::isfinite(r)) {
    error("Invalid bulge");
    return 0;
  }
  return add_arc(p1, p2, c, layer, predecessor, r, 0.0, 1.0);
}

// A full store throws here instead of going through error(). The flags depend on the first word
// alone, in any case of letters: "natural(u)=0" stops at the parenthesis and sets condition, while
// "POINT VALUE" sets only point.
void DxfReader::add_text(const DxfText& text) {
  if (static_cast<int>(texts_.size()) >= max_texts)
    throw RTException("DXF conversion buffer overflow", stop_exec);
  DxfText t = text;
  size_t a = 0;
  while (a < t.text.size() && (t.text[a] == ' ' || t.text[a] == '\t')) ++a;
  size_t b = a;
  while (b < t.text.size() && t.text[b] != ' ' && t.text[b] != '\t' && t.text[b] != '(') ++b;
  std::string word = t.text.substr(a, b - a);
  for (char& ch : word) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
  t.condition = (word == "VALUE" || word == "NATURAL" || word == "LOAD") ? 1 : 0;
  t.point = word == "POINT" ? 1 : 0;
  // An attachment passed in by the caller is dropped; a stored text starts without a segment.
  t.segment = 0;
  // After every held text whose y is not below its own: decreasing y, reading order on ties.
  auto at = std::find_if(texts_.begin(), texts_.end(), [&](const DxfText& h) { return h.y < t.y; });
  texts_.insert(at, std::move(t));
}
