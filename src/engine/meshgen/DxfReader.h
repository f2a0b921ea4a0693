// Reading half of the DXF converter: groups of a drawing, the LAYER table's names, and the
// ENTITIES section's texts and boundary segments. Every damage in the file ends in one
// "DXF ERROR" warning at its line and stops the reading; nothing is sized by the file's counts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "meshgen/DxfRecords.h"

class BFile;

class DxfReader {
public:
  static constexpr int max_segments = 8000;
  static constexpr int max_texts = 8000;

  DxfReader();
  virtual ~DxfReader();
  DxfReader(const DxfReader&) = delete;
  DxfReader& operator=(const DxfReader&) = delete;

  // Reads one group; returns its code, or -1 at the end of input or after an error.
  int next_group();
  // Skips to the next 0/"SECTION" and returns the code of the group after it; 0 at 0/"EOF".
  int find_section();
  void read_tables();
  void read_entities();
  // Shows message as a "DXF ERROR" warning at the present line and stops the reading.
  void error(const char* message);
  int layer_index(const std::string& text);

  int add_line(const DxfPoint& start, const DxfPoint& end, int layer, int predecessor);
  int add_arc(const DxfPoint& start, const DxfPoint& end, const DxfPoint& centre, int layer,
              int predecessor, double radius, double angle, double ratio);
  int add_bulge_segment(const DxfPoint& start, const DxfPoint& end, int layer, int predecessor,
                        double bulge);
  void add_text(const DxfText& text);

  // Read results.
  int error_flag() const { return error_; }
  int line_number() const { return line_; }
  const std::vector<DxfText>& texts() const { return texts_; }
  const std::vector<DxfSegment>& segments() const { return segments_; }
  // Segment number n, from 1.
  DxfSegment& segment(int n) { return segments_[n - 1]; }
  const std::vector<std::string>& layer_names() const { return layers_; }
  int layer_count() const { return static_cast<int>(layers_.size()); }
  int layer0_segments() const { return layer0_segments_; }
  double size() const { return size_; }
  double tolerance() const { return tolerance_; }
  double height() const { return height_; }

protected:
  // Opens path for reading; false when it cannot be opened. Clears every read result.
  bool open_input(const char* path);
  void close_input();
  void reset();
  void widen_extents(const DxfPoint& p);
  // The name written for region k: layer index 0 is named by the layer text that gave it.
  std::string region_name(int k) const;

  std::unique_ptr<BFile> input_;
  int code_ = 0;
  double real_ = 0.0;
  int64_t integer_ = 0;
  std::string text_;
  bool pushed_ = false;
  int error_ = 0;
  bool ended_ = false;
  int line_ = 0;
  double xmin_ = 0, ymin_ = 0, xmax_ = 0, ymax_ = 0;
  double width_ = 0, height_ = 0, size_ = 0, tolerance_ = 0;
  std::vector<std::string> layers_;
  std::string layer0_name_;
  std::vector<DxfText> texts_;
  std::vector<DxfSegment> segments_;
  int layer0_segments_ = 0;

private:
  bool read_raw(std::string& line);
  void read_point(DxfPoint& p, bool widen);
  // Hands each group of one entity (or one vertex) to `take` up to the next group 0, which
  // it leaves for the caller. False when the input ended first or an error was raised.
  template <class Take> bool read_groups(Take&& take);
  void join_earlier(int first, int count_before, bool clear_closing);
  // The groups of a TEXT (chunked false: the last text group) or MTEXT entity (chunked: its
  // text chunks of codes 1 and 3 joined in order) with its layer, insertion point and height,
  // set on t; false when the input ended or an error was raised.
  bool read_text_groups(DxfText& t, bool chunked);
  void read_text_entity();
  void read_mtext();
  void read_line_entity();
  void read_arc();
  void read_ellipse();
  void read_polyline();
  void read_lwpolyline();
  // Reads a count group (70 or 90): an error below 0 or beyond the drawing's limits.
  bool valid_count(int64_t value);
};
