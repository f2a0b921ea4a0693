// Test helper: an independent reader of the plot record file (".pg8") a run leaves: the
// job's header, then groups of plot records, each with its identity, title, attributes, the
// word count of its data list and the GL geometry that list carries (vertices with their
// colour index, indexed triangles and lines, plain segment lists, bounding boxes).
#pragma once

#include <array>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

#include "base/RTException.h"
#include "base/BString.h"
#include "draw/DrawList.h"
#include "draw/DrawOps.h"
#include "text/BFile.h"

// The GL operations of one data list, in the order written (1-based indices as stored).
struct GLRead {
  std::vector<std::array<float, 6>> boxes;         // xmin, xmax, ymin, ymax, zmin, zmax
  std::vector<std::array<float, 4>> vertices;      // x, y, z, colour index
  std::vector<std::array<int32_t, 3>> triangles;   // vertex numbers
  std::vector<std::array<int32_t, 2>> lines;       // vertex numbers
  std::vector<std::vector<std::array<float, 3>>> line_lists;  // segment end points, per list
  int line_ops = 0;  // indexed line operations met (one may carry no segment)
};

struct PlotRecordRead {
  int id = 0, index = 0, mode = 0, frame = 0;
  std::string title;
  std::vector<int> attributes;
  int data_words = 0;
  GLRead gl;
};
struct PlotGroupRead {
  int nodes = 0, cells = 0;
  std::vector<PlotRecordRead> records;
};
struct PlotFileRead {
  std::string program, header, error;
  int record_count = -1, modes = -1, timed = -1, stages = -1;
  std::vector<PlotGroupRead> groups;
};

// Adds one operation of a list (its op code and argument words) to the GL geometry read.
inline void read_gl_op(int op, const std::vector<uint32_t>& words, GLRead& gl) {
  const size_t count = words.size();
  auto f = [&](size_t k) {
    float v;
    static_assert(sizeof v == 4);
    std::memcpy(&v, &words[k], 4);
    return v;
  };
  switch (op) {
    case DLglBoundBox:
      if (count >= 6) gl.boxes.push_back({f(0), f(1), f(2), f(3), f(4), f(5)});
      break;
    case DLglColorIndexedVerts:
      for (size_t k = 0; k + 3 < count; k += 4) gl.vertices.push_back({f(k), f(k + 1), f(k + 2), f(k + 3)});
      break;
    case DLglVertIndexedCells:
      for (size_t k = 0; k + 2 < count; k += 3)
        gl.triangles.push_back(
            {static_cast<int32_t>(words[k]), static_cast<int32_t>(words[k + 1]), static_cast<int32_t>(words[k + 2])});
      break;
    case DLglVertIndexedLines:
      ++gl.line_ops;
      for (size_t k = 0; k + 1 < count; k += 2)
        gl.lines.push_back({static_cast<int32_t>(words[k]), static_cast<int32_t>(words[k + 1])});
      break;
    case DLglLineList: {
      std::vector<std::array<float, 3>> points;
      for (size_t k = 0; k + 2 < count; k += 3) points.push_back({f(k), f(k + 1), f(k + 2)});
      gl.line_lists.push_back(points);
      break;
    }
    default: break;
  }
}

// The words of a list read back (its operations and their arguments), and its GL operations.
inline int read_record_list(DrawList& list, GLRead* gl) {
  list.swap();
  list.rewind_display();
  int n = 0;
  uint32_t count = 0;
  for (int op; (op = list.get_op(count)) != 0;) {
    n += 1 + static_cast<int>(count);
    std::vector<uint32_t> words(count);
    for (uint32_t k = 0; k < count; ++k) words[k] = list.get_word();
    if (gl) read_gl_op(op, words, *gl);
  }
  return n;
}

// Reads the whole file: the job's header, then groups of records up to the end; any fault of
// the layout is the error.
inline PlotFileRead read_plot_file(const std::string& path) {
  PlotFileRead f;
  BFile in;
  if (!in.open(1 << 16, path.c_str())) {
    f.error = "cannot open";
    return f;
  }
  try {
    BString text;
    in.read_string(text);
    f.program = text.c_str();
    in.read_string(text);
    f.header = text.c_str();
    f.record_count = in.read_ushort();
    f.modes = in.read_ushort();
    f.timed = in.read_ushort();
    f.stages = in.read_ushort();
    if (in.read_ushort() != 0) f.error = "header not closed by 0";
    const int64_t size = in.file_size();
    while (f.error.empty() && in.tell() < size) {
      PlotGroupRead g;
      g.nodes = in.read_int();
      g.cells = in.read_int();
      in.read_double();  // error estimate
      in.read_double();  // time
      in.read_int();     // cycle
      in.read_int();     // elapsed ms
      in.read_ushort();  // stage
      in.read_ushort();  // grid
      const int count = in.read_ushort();
      if (in.read_ushort() != 0) f.error = "group header not closed by 0";
      for (int r = 0; r < count && f.error.empty(); ++r) {
        PlotRecordRead rec;
        rec.id = in.read_ushort();
        rec.index = in.read_ushort();
        rec.mode = in.read_ushort();
        rec.frame = in.read_ushort();
        in.read_string(text);
        rec.title = text.c_str();
        const int attributes = in.read_ushort();
        for (int a = 0; a < attributes; ++a) rec.attributes.push_back(in.read_ushort());
        for (int k = 0; k < 4; ++k) {
          DrawList list;
          DrawList::read_list(&list, in, 4 * rec.id + k);
          const int words = read_record_list(list, k == 0 ? &rec.gl : nullptr);
          if (k == 0) rec.data_words = words;
        }
        g.records.push_back(rec);
      }
      if (f.error.empty() && in.read_ushort() != 0) f.error = "group not closed by 0";
      f.groups.push_back(g);
    }
  } catch (const RTException& e) {
    f.error = e.message();
  }
  return f;
}
