// One pass over a stored plot file: header checks, then the groups with their offsets,
// labels and plot numbers (see PlotFileIndex.h).
#include "plot/PlotFileIndex.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "base/BString.h"
#include "base/TraceGuard.h"
#include "base/RTException.h"
#include "draw/DrawList.h"
#include "draw/DrawOps.h"
#include "problem/FrontEnd.h"
#include "text/BFile.h"

namespace {

// Program major version: files of older formats are refused.
constexpr int major_version = 8;

void skip_words(BFile& in, int n) {
  for (int i = 0; i < n; ++i) in.read_ushort();
}

constexpr const char* bad_list = "Bad Drawlist";

// Copies the next N bytes of the stream to out, straight from its buffer when they are all
// there; returns the bytes there were. Those missing at the end of the file read as 0, as the
// stream's own number reads give them.
template <int N>
int read_block(BFile& in, uint8_t (&out)[N]) {
  const uint8_t* bytes;
  if (in.buffered(bytes) >= N) {
    std::memcpy(out, bytes, N);
    in.consume(N);
    return N;
  }
  std::memset(out, 0, N);
  return in.read_bytes(out, N);
}

uint16_t u16_at(const uint8_t* p, bool swapped) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return swapped ? __builtin_bswap16(v) : v;
}

uint32_t word_at(const uint8_t* p, bool swapped) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return swapped ? __builtin_bswap32(w) : w;
}

int32_t int_at(const uint8_t* p, bool swapped) { return static_cast<int32_t>(word_at(p, swapped)); }

double double_at(const uint8_t* p, bool swapped) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  if (swapped) v = __builtin_bswap64(v);
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

uint32_t read_word(BFile& in) {
  uint8_t b[4];
  if (read_block(in, b) != 4) trap(bad_list);
  return word_at(b, in.swapped());
}

// Op headers found valid during one group, by op: a run of ops with one header (line after
// line) is checked once, and so is an op that comes back in every section. A header without
// an extended count never equals `unchecked`: its count half would be the extension mark.
using CheckedHeaders = std::array<uint32_t, draw_op_max + 1>;
constexpr uint32_t unchecked = 0xFFFFFFFFu;

// Raises "Bad Drawlist" for a count the op does not take.
void check_count(uint32_t header, uint32_t count) {
  if (!draw_op_count_valid(static_cast<int>(header & 0xFFFF), count)) trap(bad_list);
}

// The argument count of a header without an extended count word, checked.
uint32_t header_count(uint32_t header, CheckedHeaders& checked) {
  const uint32_t op = header & 0xFFFF;
  if (op < checked.size() && checked[op] == header) return header >> 16;
  check_count(header, header >> 16);
  if (op < checked.size()) checked[op] = header;
  return header >> 16;
}

// Passes over one display-list section of the stream without keeping it: the section head
// and every op header are checked as the list reader checks them (so the stream stays in
// step), the argument words are stepped over. The ops are walked in place in the stream's
// buffer, one buffer at a time; only an op header cut by the buffer's end is read through
// the stream. A section is checked word by word when it is read for showing.
void skip_list(BFile& in, int expected_id, CheckedHeaders& checked) {
  const bool swapped = in.swapped();
  uint8_t head[8];
  const int got = read_block(in, head);
  if (got < 4 || (word_at(head, swapped) & 0xFFFF) != DLstartplot) {
    if (got < 4) trap(bad_list);
    trap("Bad View Header : Op not DLstartplot");
  }
  if (got < 8) trap(bad_list);
  if (word_at(head + 4, swapped) != static_cast<uint32_t>(expected_id)) trap("Bad View Header : u != xid");
  uint64_t left = 0;   // argument bytes still to step over, beyond the buffer's end
  bool ended = false;  // the op being stepped over is DLend
  for (;;) {
    const uint8_t* bytes;
    const int n = in.buffered(bytes);
    if (n == 0) trap(bad_list);
    if (left > 0) {
      const int k = static_cast<int>(std::min<uint64_t>(left, static_cast<uint64_t>(n)));
      in.consume(k);
      left -= static_cast<uint64_t>(k);
      if (left == 0 && ended) return;
      continue;
    }
    const uint8_t* p = bytes;
    const uint8_t* const stop = bytes + n;
    while (stop - p >= 8) {
      const uint32_t header = word_at(p, swapped);
      uint32_t count;
      int skip = 4;
      if ((header >> 16) == 0xFFFF) {
        count = word_at(p + 4, swapped);
        check_count(header, count);
        skip = 8;
      } else {
        count = header_count(header, checked);
      }
      const uint64_t room = static_cast<uint64_t>(stop - p - skip);
      const uint64_t size = uint64_t(count) * 4;
      if (size > room) {
        left = size - room;
        ended = (header & 0xFFFF) == DLend;
        p = stop;
        break;
      }
      p += skip + static_cast<ptrdiff_t>(size);
      if ((header & 0xFFFF) == DLend) {
        in.consume(static_cast<int>(p - bytes));
        return;
      }
      if (skip == 4) {
        // The ops that follow with the very same header bytes need no decoding: their
        // places are known ahead, so the comparisons do not wait on each other.
        const ptrdiff_t step = 4 + static_cast<ptrdiff_t>(size);
        uint32_t raw;
        std::memcpy(&raw, p - step, 4);
        while (stop - p >= step && std::memcmp(p, &raw, 4) == 0) p += step;
      }
    }
    in.consume(static_cast<int>(p - bytes));
    if (left > 0 || p == stop) continue;
    // An op header across the buffer's end.
    const uint32_t header = read_word(in);
    uint32_t count;
    if ((header >> 16) == 0xFFFF) {
      count = read_word(in);
      check_count(header, count);
    } else {
      count = header_count(header, checked);
    }
    left = uint64_t(count) * 4;
    ended = (header & 0xFFFF) == DLend;
    if (left == 0 && ended) return;
  }
}

}  // namespace

int PlotFileIndex::extension_digit(const std::string& extension) {
  // ".pg8": the fourth character is the digit.
  if (extension.size() < 4) return 0;
  const char c = extension[3];
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

void PlotFileIndex::clear() {
  header_ = PlotFileHeader{};
  groups_.clear();
  plot_groups_.clear();
}

void PlotFileIndex::read_header(BFile& in, int extension_digit) {
  TRACE_ROUTINE("PlotFileIndex::read_header");
  clear();
  in.set_swap(false);
  uint8_t probe[2];
  if (in.read_bytes(probe, 2) != 2) trap(empty_view);
  // The identity line's length is short: read in the other byte order it is above 255.
  uint16_t native;
  std::memcpy(&native, probe, 2);
  in.set_swap(native > 255);
  in.seek(0);
  BString text;
  in.read_string(text);
  header_.identity = text.c_str();
  header_.version = header_.identity.size() >= 9 && header_.identity[8] >= '0' && header_.identity[8] <= '9'
                        ? header_.identity[8] - '0'
                        : 0;
  if (header_.version != extension_digit) {
    char message[96];
    std::snprintf(message, sizeof message, "Internal version tag (%d) does not match file extension (%d).",
                  header_.version, extension_digit);
    trap(message);
  }
  if (extension_digit < major_version) trap(old_version);
  in.read_string(text);
  header_.title = text.c_str();
  header_.plot_count = in.read_ushort();
  header_.modes = in.read_ushort();
  header_.time_dependent = in.read_ushort() != 0;
  header_.stages = in.read_ushort();
  header_.staged = header_.stages > 0;
  skip_words(in, in.read_ushort());
  plot_groups_.assign(static_cast<size_t>(header_.plot_count), {});
}

int PlotFileIndex::read_group(BFile& in, PlotGroupEntry& g, const RecordReader& reader) {
  TRACE_ROUTINE("PlotFileIndex::read_group");
  g.plots.clear();
  if (in.at_end()) return 0;
  // The group record: nodes, cells, rms, time, step, elapsed run time (not shown), stage,
  // grid, plot count and the count of extra words.
  uint8_t record[40];
  const bool swapped = in.swapped();
  const int got = read_block(in, record);
  g.nodes = int_at(record, swapped);
  // A file ending inside the node count ends the groups as one without nodes does.
  if (g.nodes <= 0 || got < 4) return 0;
  g.cells = int_at(record + 4, swapped);
  g.rms = double_at(record + 8, swapped);
  g.time = double_at(record + 16, swapped);
  g.step = int_at(record + 24, swapped);
  g.stage = u16_at(record + 32, swapped);
  g.grid = u16_at(record + 34, swapped);
  const int count = u16_at(record + 36, swapped);
  if (count > header_.plot_count) Exec_Error(corrupted);
  skip_words(in, u16_at(record + 38, swapped));
  g.plots.reserve(static_cast<size_t>(count));
  BString text;
  CheckedHeaders checked;
  checked.fill(unchecked);
  for (int i = 0; i < count; ++i) {
    PlotRecordHead head;
    read_record_head(in, head, text);
    if (!reader || !reader(in, head)) {
      for (int l = 0; l < 4; ++l) skip_list(in, 4 * head.plot + l, checked);
    }
    g.plots.push_back(head.plot);
  }
  if (in.read_ushort() != 0) return 0;
  return count;
}

void PlotFileIndex::read_record_head(BFile& in, PlotRecordHead& head, BString& text) const {
  const bool swapped = in.swapped();
  // Plot numbers beyond the header's count have no pane: the file is out of step.
  auto check_plot = [&] {
    if (head.plot < 1 || head.plot > header_.plot_count) Exec_Error(corrupted);
  };
  // Plot number, three mode-map words, caption (length and bytes), count of kind words and
  // the words: straight from the stream's buffer when the whole head is there.
  const uint8_t* b;
  const int n = in.buffered(b);
  if (n >= 12) {
    const int length = u16_at(b + 8, swapped);
    if (length <= BString::max_length && n >= 12 + length) {
      const uint8_t* kinds = b + 10 + length;
      const int k = u16_at(kinds, swapped);
      if (n >= 12 + length + 2 * k) {
        head.plot = u16_at(b, swapped);
        check_plot();
        for (int m = 0; m < 3; ++m) head.map[m] = u16_at(b + 2 + 2 * m, swapped);
        // The caption ends at its first zero byte, as a text does.
        const char* caption = reinterpret_cast<const char*>(b + 10);
        head.caption.assign(caption, strnlen(caption, static_cast<size_t>(length)));
        if (k > 0) head.kind = u16_at(kinds + 2, swapped);
        in.consume(12 + length + 2 * k);
        return;
      }
    }
  }
  uint8_t words[8];
  read_block(in, words);
  head.plot = u16_at(words, swapped);
  check_plot();
  for (int m = 0; m < 3; ++m) head.map[m] = u16_at(words + 2 + 2 * m, swapped);
  in.read_string(text);
  head.caption = text.c_str();
  const int k = in.read_ushort();
  for (int j = 0; j < k; ++j) {
    const int w = in.read_ushort();
    if (j == 0) head.kind = w;
  }
}

std::string PlotFileIndex::make_label(const PlotGroupEntry& g, int number) const {
  char text[64];
  if (header_.time_dependent) {
    BString time;
    time.set_real(g.time);
    if (header_.staged) return std::to_string(g.stage) + ": " + time.c_str();
    return time.c_str();
  }
  if (header_.staged) {
    std::snprintf(text, sizeof text, "Stage %d", g.stage);
    return text;
  }
  return std::to_string(number);
}

void PlotFileIndex::index(BFile& in, const volatile int* stop, const Progress& progress) {
  TRACE_ROUTINE("PlotFileIndex::index");
  groups_.clear();
  for (auto& list : plot_groups_) list.clear();
  const int64_t size = in.file_size();
  for (;;) {
    if (stop && *stop == 4) break;
    if (in.at_end()) break;
    PlotGroupEntry g;
    g.offset = in.tell();
    if (read_group(in, g) <= 0) break;
    const int number = group_count() + 1;
    g.label = make_label(g, number);
    for (int p : g.plots) {
      auto& list = plot_groups_[static_cast<size_t>(p - 1)];
      if (list.empty() || list.back() != number) list.push_back(number);
    }
    groups_.push_back(std::move(g));
    if (progress) progress(in.tell(), size);
  }
}

bool PlotFileIndex::holds(int g, int plot) const {
  if (g < 1 || g > group_count()) return false;
  for (int p : group(g).plots)
    if (p == plot) return true;
  return false;
}

const std::vector<int>& PlotFileIndex::groups_of(int plot) const {
  static const std::vector<int> none;
  if (plot < 1 || plot > static_cast<int>(plot_groups_.size())) return none;
  return plot_groups_[static_cast<size_t>(plot - 1)];
}

std::string PlotFileIndex::selector_line(int g) const {
  char text[30];
  std::snprintf(text, sizeof text, "(%d)%s", g, group(g).label.c_str());
  return text;
}

int PlotFileIndex::find_group(int plot, int start, int direction, int current) const {
  const int count = group_count();
  if (count < 1) return current;
  int s = start < 1 ? 1 : (start > count ? count : start);
  if (holds(s, plot)) return s;
  if (direction == 1) {
    for (int g = s - 1; g >= 1; --g)
      if (holds(g, plot)) return g;
  } else if (direction == 2) {
    for (int g = s + 1; g <= count; ++g)
      if (holds(g, plot)) return g;
  }
  return current;
}
