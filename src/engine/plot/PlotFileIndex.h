// The index of a stored plot file (".pg" and the format digit): its header, and per plot group
// the file offset, the label shown in the group selector, the status numbers and the plot
// numbers it holds; per plot number, the groups that hold it. One pass over the file builds
// it; the viewer then seeks to a group's offset to show it. The pass reads each display list
// through the list reader, so a damaged file ends in a clear error, never a wrong index.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class BFile;
class BString;

struct PlotFileHeader {
  std::string identity, title;
  int plot_count = 0, modes = 0, stages = 0;
  bool time_dependent = false, staged = false;
  int version = 0;  // the identity line's format digit
};

struct PlotGroupEntry {
  int64_t offset = 0;
  int nodes = 0, cells = 0, step = 0, stage = 0, grid = 0;
  double rms = 0, time = 0;
  std::string label;
  std::vector<int> plots;  // plot numbers in file order
};

// One plot record of a group as the pass meets it: its number, mode-map words, caption, kind
// word (0 without one). The stream stands at the record's display lists; a reader that takes
// them must consume all four; one that leaves them lets the index skip them.
struct PlotRecordHead {
  int plot = 0;
  int map[3] = {0, 0, 0};
  std::string caption;
  int kind = 0;
};

class PlotFileIndex {
public:
  // Takes the record's four lists from the stream; returns false to have them skipped.
  using RecordReader = std::function<bool(BFile&, const PlotRecordHead&)>;
  // Position, file size: called after each group of the pass.
  using Progress = std::function<void(int64_t, int64_t)>;

  // Error texts.
  static constexpr const char* empty_view = "Empty View File.";
  static constexpr const char* corrupted = "CORRUPTED PLOTFILE";
  static constexpr const char* old_version =
      "Varnoke version 8 cannot display graphic files from other versions.\nUse Varnoke version 7 to view "
      "this file.";

  // The format digit of a file name's extension (".pg8" → 8; 0 without one).
  static int extension_digit(const std::string& extension);

  // Reads the byte-order probe (a first u16 above 255 switches the stream to swapped bytes),
  // rewinds and reads the header. Raises "Empty View File." for a file without a byte, the tag
  // message when the identity's digit differs from extension_digit, and the version message
  // for a digit below 8.
  void read_header(BFile& in, int extension_digit);

  // Reads one group at the stream's position: its record and every plot (handed to reader,
  // or skipped). Returns the number of plots; 0 at the end of the file, at a group whose
  // node count is 0 or less, or when the group's closing word is not 0. A group claiming more
  // plots than the header, or a plot number outside 1..plot count, raises "CORRUPTED PLOTFILE".
  int read_group(BFile& in, PlotGroupEntry& group, const RecordReader& reader = {});

  // Indexes every group from the stream's position (just after the header); stops early when
  // *stop becomes 4. Progress gets position and size after each group.
  void index(BFile& in, const volatile int* stop = nullptr, const Progress& progress = {});

  const PlotFileHeader& header() const { return header_; }
  int group_count() const { return static_cast<int>(groups_.size()); }
  // Groups are counted from 1.
  const PlotGroupEntry& group(int g) const { return groups_.at(static_cast<size_t>(g - 1)); }
  bool holds(int g, int plot) const;
  // Groups (from 1) holding a plot number; empty for one not met.
  const std::vector<int>& groups_of(int plot) const;
  // The selector's line of group g: "(%d)%s", cut to 29 characters.
  std::string selector_line(int g) const;

  // The nearest group holding plot from start (clamped to 1..G): start itself, else backward
  // (direction 1) or forward (direction 2); without one, current.
  int find_group(int plot, int start, int direction, int current) const;

  void clear();

private:
  std::string make_label(const PlotGroupEntry& g, int number) const;
  // One plot record's head at the stream's position; "CORRUPTED PLOTFILE" for a plot number
  // outside 1..plot count. text is the caption's scratch string.
  void read_record_head(BFile& in, PlotRecordHead& head, BString& text) const;

  PlotFileHeader header_;
  std::vector<PlotGroupEntry> groups_;
  std::vector<std::vector<int>> plot_groups_;  // index plot - 1
};
