// Test helper: stored plot files written on the engine's own writers (the buffered stream and
// the display-list section writer), in either byte order, with the faults a reader must
// refuse: more plots than the header, a plot number out of range, a bad closing word, a
// record cut short. Each plot gets a data list with a move and a draw (and a GL bounding box
// for the GL kinds) so the sections carry real words, or what a drawing of its own records.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/BString.h"
#include "draw/DrawList.h"
#include "draw/Drawing.h"
#include "draw/PageList.h"
#include "draw/DrawOps.h"
#include "text/BFile.h"

struct FixturePlot {
  int plot = 1;
  std::string caption = "u";
  int kind = 1;  // 20..22: a GL record
  int lines = 0; // further line segments in the data list (larger records)
  int poly = 0;  // points of a polyline ending the data list (from 32768 on, its op header
                 // carries an extended count word)
  int map[3] = {0, 1, 2};  // the mode-map words (the second is the eigenmode, the third the sequence)
  // When set, the data list is what this draws into a fresh drawing (in place of the fixed
  // move and draw).
  std::function<void(Drawing&)> draw = nullptr;
};
struct FixtureGroup {
  int nodes = 9, cells = 8, step = 0, stage = 0, grid = 1;
  double rms = 0.01, time = 0;
  std::vector<FixturePlot> plots;
  int claimed = -1;       // the plot count written (-1: the real count)
  int closing = 0;        // the group's closing word
};
struct FixtureFile {
  std::string identity = "Varnoke 8.00", title = "fixture";
  int plot_count = 3, modes = 0, stages = 0;
  bool time_dependent = false;
  bool swapped = false;
  std::vector<FixtureGroup> groups;
  int64_t cut_at = -1;  // bytes kept (-1: all)
};

inline void write_fixture_list(BFile& out, int id, bool gl, bool data, int lines = 0, int poly = 0) {
  DrawList list;
  if (data) {
    if (gl) {
      list.put_header(DLglBoundBox, 6);
      for (float v : {0.f, 1.f, 0.f, 1.f, 0.f, 1.f}) list.put_float(v);
    }
    list.put_move(0.1f, 0.1f);
    list.put_draw(0.9f, 0.9f);
    for (int i = 0; i < lines; ++i) list.put_line(0.001f * i, 0.f, 0.f, 0.001f * i);
    if (poly > 0) {
      list.put_header(DLpoly, 2 * static_cast<uint32_t>(poly));
      for (int i = 0; i < 2 * poly; ++i) list.put_float(0.5f);
    }
  }
  list.swap();
  DrawList::write_list(&list, out, id);
}

// Writes f to path; returns the offsets of its groups.
inline std::vector<int64_t> write_plot_fixture(const std::string& path, const FixtureFile& f) {
  std::vector<int64_t> offsets;
  {
    BFile out;
    out.create(1 << 16, path.c_str());
    out.set_swap(f.swapped);
    out.write_string(BString(f.identity.c_str()));
    out.write_string(BString(f.title.c_str()));
    out.write_ushort(static_cast<uint16_t>(f.plot_count));
    out.write_ushort(static_cast<uint16_t>(f.modes));
    out.write_ushort(f.time_dependent ? 1 : 0);
    out.write_ushort(static_cast<uint16_t>(f.stages));
    out.write_ushort(2);  // two extra header words, skipped by readers
    out.write_ushort(7);
    out.write_ushort(7);
    for (const FixtureGroup& g : f.groups) {
      offsets.push_back(out.tell());
      out.write_int(g.nodes);
      out.write_int(g.cells);
      out.write_double(g.rms);
      out.write_double(g.time);
      out.write_int(g.step);
      out.write_int(123);
      out.write_ushort(static_cast<uint16_t>(g.stage));
      out.write_ushort(static_cast<uint16_t>(g.grid));
      out.write_ushort(static_cast<uint16_t>(g.claimed >= 0 ? g.claimed : static_cast<int>(g.plots.size())));
      out.write_ushort(1);  // one extra group word
      out.write_ushort(5);
      for (const FixturePlot& p : g.plots) {
        out.write_ushort(static_cast<uint16_t>(p.plot));
        for (int m = 0; m < 3; ++m) out.write_ushort(static_cast<uint16_t>(p.map[m]));
        out.write_string(BString(p.caption.c_str()));
        out.write_ushort(1);
        out.write_ushort(static_cast<uint16_t>(p.kind));
        const bool gl = p.kind >= 20 && p.kind <= 22;
        for (int l = 0; l < 4; ++l) {
          if (l == 0 && p.draw) {
            Drawing drawing;
            p.draw(drawing);
            drawing.page->data_list->swap();
            DrawList::write_list(drawing.page->data_list.get(), out, 4 * p.plot);
          } else {
            write_fixture_list(out, 4 * p.plot + l, gl, l == 0, p.lines, p.poly);
          }
        }
      }
      out.write_ushort(static_cast<uint16_t>(g.closing));
    }
    out.close_output();
  }
  if (f.cut_at >= 0) {
    std::string bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, n);
      std::fclose(in);
    }
    bytes.resize(static_cast<size_t>(f.cut_at));
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), out);
      std::fclose(out);
    }
  }
  return offsets;
}

// A file of n groups; group g holds the plots plots_of(g).
template <class PlotsOf>
inline FixtureFile fixture_of(int n, PlotsOf plots_of) {
  FixtureFile f;
  for (int g = 1; g <= n; ++g) {
    FixtureGroup group;
    group.step = g;
    group.time = 0.5 * g;
    for (int p : plots_of(g)) group.plots.push_back({p, "plot " + std::to_string(p), 1});
    f.groups.push_back(group);
  }
  return f;
}
