// DXF drawing to starter script: reads the drawing, attaches condition and point texts to the
// boundary segments near them, joins segments whose ends meet into paths and writes the
// script (leading texts, merge distance, one REGION per layer, trailing texts, END).
#pragma once

#include <cstdio>
#include <string>

#include "meshgen/DxfReader.h"

class DxfConverter : public DxfReader {
public:
  // Result of convert when the drawing cannot be opened or the script cannot be written.
  static constexpr int open_failed = 2;
  static constexpr int write_failed = 3;

  // input = folder + name + ".dxf"; output = folder + name + "." + extension (no second "."
  // when the extension holds one).
  void set_files(const char* name, const char* folder, const char* extension);
  void set_paths(const char* input, const char* output) { input_path_ = input; output_path_ = output; }
  // 0 when the drawing was read cleanly and the script written; 1 after a reading error (the
  // script is still written, from what was read); open_failed or write_failed otherwise.
  int convert();

  const std::string& input_path() const { return input_path_; }
  const std::string& output_path() const { return output_path_; }

  // Distance from (x, y, z) to segment n, for the attachment of texts.
  double text_distance(double x, double y, double z, int n);
  void attach_texts();
  void merge_ends();

private:
  void write_header(FILE* out);
  void write_regions(FILE* out);
  // Whether layer k holds a segment or a plain text, so that its REGION is written.
  bool layer_holds_anything(int k) const;
  void write_trailer(FILE* out);
  void write_segment(FILE* out, int n);
  // The chain's first segment, found by walking back at most the segment count.
  int chain_start(int n);
  std::string number(double x) const;

  std::string input_path_;
  std::string output_path_;
  int first_trailer_ = 0;
  char quote_ = '\'';
};
