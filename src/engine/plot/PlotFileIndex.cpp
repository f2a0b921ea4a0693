// One pass over a stored plot file: header checks, then the groups with their offsets,
// labels and plot numbers (see PlotFileIndex.h).
#include "plot/PlotFileIndex.h"

#include <algorithm>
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

uint32_t read_word(BFile& in) {
  uint8_t b[4];
  if (in.read_bytes(b, 4) != 4) trap(bad_list);
  if (in.swapped()) {
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
  }
  uint32_t w;
  std::memcpy(&w, b, 4);
  return w;
}

// Passes over one display-list section of the stream without keeping it: the section head
// and every op header are checked as the list reader checks them (so the stream stays in
// step), the argument words are skipped in blocks. A section is checked word by word when it
// is read for showing.
void skip_list(BFile& in, int expected_id) {
  if ((read_word(in) & 0xFFFF) != DLstartplot) trap("Bad View Header : Op not DLstartplot");
  if (read_word(in) != static_cast<uint32_t>(expected_id)) trap("Bad View Header : u != xid");
  static thread_local uint8_t scratch[1 << 14];
  for (;;) {
    const uint32_t header = read_word(in);
    const int op = static_cast<int>(header & 0xFFFF);
    uint32_t count = header >> 16;
    if (count == 0xFFFF) count = read_word(in);
    if (!draw_op_count_valid(op, count)) trap(bad_list);
    for (uint64_t left = uint64_t(count) * 4; left > 0;) {
      const int n = static_cast<int>(std::min<uint64_t>(left, sizeof scratch));
      if (in.read_bytes(scratch, n) != n) trap(bad_list);
      left -= static_cast<uint64_t>(n);
    }
    if (op == DLend) break;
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
  g.nodes = in.read_int();
  if (g.nodes <= 0 || in.at_end()) return 0;
  g.cells = in.read_int();
  g.rms = in.read_double();
  g.time = in.read_double();
  g.step = in.read_int();
  in.read_int();  // elapsed time of the run, not shown
  g.stage = in.read_ushort();
  g.grid = in.read_ushort();
  const int count = in.read_ushort();
  if (count > header_.plot_count) Exec_Error(corrupted);
  skip_words(in, in.read_ushort());
  BString text;
  for (int i = 0; i < count; ++i) {
    PlotRecordHead head;
    head.plot = in.read_ushort();
    // Plot numbers beyond the header's count have no pane: the file is out of step.
    if (head.plot < 1 || head.plot > header_.plot_count) Exec_Error(corrupted);
    for (int& m : head.map) m = in.read_ushort();
    in.read_string(text);
    head.caption = text.c_str();
    const int k = in.read_ushort();
    for (int j = 0; j < k; ++j) {
      const int w = in.read_ushort();
      if (j == 0) head.kind = w;
    }
    if (!reader || !reader(in, head)) {
      for (int l = 0; l < 4; ++l) skip_list(in, 4 * head.plot + l);
    }
    g.plots.push_back(head.plot);
  }
  if (in.read_ushort() != 0) return 0;
  return count;
}

std::string PlotFileIndex::make_label(const PlotGroupEntry& g, int number) const {
  BString time;
  time.set_real(g.time);
  char text[64];
  if (header_.time_dependent && header_.staged)
    return std::to_string(g.stage) + ": " + time.c_str();
  if (header_.time_dependent) return time.c_str();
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
    if (groups_.size() == groups_.capacity()) groups_.reserve(groups_.size() + 100);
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
