// The VTK export: the mesh split into straight cells with the item's values at the nodes, as
// a legacy ASCII unstructured grid. A node on an interface between materials is written once
// per material, so each material keeps its own values there; each cell carries its material.
// A merged series writes one file per frame and a file-series index beside them.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/GlobalData.h"
#include "base/OutputFile.h"
#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "eval/CellElement.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "mesh/CompMesh.h"
#include "plot/DataExport.h"
#include "plot/PlotMesh.h"
#include "plot/ReportedFile.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "problem/SelectorSettings.h"

namespace {

// The legacy reader takes at most 256 characters of the title line.
constexpr size_t title_limit = 250;

bool vector_valued(const Tree* t) {
  return t && (t->valclass == Tree::Vector || t->op == treeop::vector || t->op == treeop::nullvector);
}

// Lines of values: a line end after every `per_line` values and after the last one.
struct Run {
  FILE* file;
  int per_line;
  int written = 0;
  void next() {
    if (++written % per_line == 0) fputc_unlocked('\n', file);
  }
  void end() {
    if (written % per_line != 0) fputc_unlocked('\n', file);
    written = 0;
  }
};

// The frame's own name in a merged series: "<stem>_<frame><extension>".
std::string frame_name(const std::string& name, int frame) {
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  const size_t at = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : name.size();
  return name.substr(0, at) + "_" + std::to_string(frame) + name.substr(at);
}

std::string base_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name as a JSON string.
std::string json_text(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 32) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
      out += code;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

void DataExport::vtk_export(Evaluator* eval) { vtklin_export(eval); }

void DataExport::vtklin_export(Evaluator* eval) {
  TraceGuard trace(find_thread_record(-1), "DataExport::vtklin_export");
  PDEData& P = *problem;
  if (!P.mesh || !eval) return;
  const std::unique_ptr<PlotMesh> copy = linear_copy();
  const PlotMesh& mesh = *copy;
  const int dim = mesh.dim;
  const int nv = dim + 1;
  static const char* const tags[4] = {"", "line2", "tri3", "tet4"};
  ThreadRecord* record = find_thread_record(-1);
  if (record && record->log_file)
    std::fprintf(record->log_file, "VTKLIN_EXPORT %s nodespercell=%d\n", dim >= 1 && dim <= 3 ? tags[dim] : "",
                 mesh.nvert);

  // A legacy file holds one dataset: a merged series writes each frame to its own numbered
  // file and lists the frames in a file-series index.
  print_file_name(".vtk", merge, 2, sequence);
  const std::string series_name = std::string(file_name.c_str()) + ".series";
  if (merge) file_name.assign_text(frame_name(file_name.c_str(), sequence).c_str());
  OutputFile out;
  if (!out.open(file_name.c_str())) {
    report_failure(cant_open_vtk);
    return;
  }
  const ReportedFile reported(*this);
  FILE* f = out.stream();

  std::string title = std::string(global_data().name_version.c_str()) + " " + P.script_file.c_str() + " " +
                      P.title.c_str();
  std::replace(title.begin(), title.end(), '\n', ' ');
  if (title.size() > title_limit) title.resize(title_limit);
  std::fprintf(f, "# vtk DataFile Version 3.0\n%s\"\nASCII\n", title.c_str());

  // Points: material by material, the nodes of that material's cells in node order; each
  // remembers the first cell of its material, where its values are taken.
  int materials = material_count();
  for (int c = 1; c <= mesh.ncells; ++c) {
    if (!mesh.cell_live(c)) continue;
    if (mesh.cellmat[c] == 0) Exec_Error(zero_material);
    materials = std::max(materials, static_cast<int>(mesh.cellmat[c]));
  }
  std::vector<int> first(static_cast<size_t>(mesh.nnodes) + 1);
  std::vector<int> point_node, point_cell, run_start;
  std::vector<int> cell_points(static_cast<size_t>(mesh.ncells + 1) * nv);
  int cells = 0;
  for (int m = 1; m <= materials; ++m) {
    std::fill(first.begin(), first.end(), 0);
    for (int c = 1; c <= mesh.ncells; ++c) {
      if (!mesh.cell_live(c) || mesh.cellmat[c] != m) continue;
      ++cells;
      for (int v = 1; v <= nv; ++v) {
        int& cell = first[static_cast<size_t>(mesh.nodix(c, v))];
        if (!cell) cell = c;
      }
    }
    run_start.push_back(static_cast<int>(point_node.size()));
    // `first` becomes the point number (from 0) of each node of this material.
    for (int node = 1; node <= mesh.nnodes; ++node) {
      int& cell = first[static_cast<size_t>(node)];
      if (!cell) {
        cell = -1;
        continue;
      }
      point_node.push_back(node);
      point_cell.push_back(cell);
      cell = static_cast<int>(point_node.size()) - 1;
    }
    for (int c = 1; c <= mesh.ncells; ++c) {
      if (!mesh.cell_live(c) || mesh.cellmat[c] != m) continue;
      for (int v = 1; v <= nv; ++v)
        cell_points[static_cast<size_t>(c) * nv + v - 1] = first[static_cast<size_t>(mesh.nodix(c, v))];
    }
  }
  run_start.push_back(static_cast<int>(point_node.size()));
  const int points = static_cast<int>(point_node.size());

  double size = P.domain ? P.domain->tolerances.bounds.largest : 0;
  if (!(size > 0))
    size = std::max({P.mesh->bbox_hi.x - P.mesh->bbox_lo.x, P.mesh->bbox_hi.y - P.mesh->bbox_lo.y,
                     P.mesh->bbox_hi.z - P.mesh->bbox_lo.z});
  const double position_threshold = size * cutoff_factor;
  std::fprintf(f, "DATASET UNSTRUCTURED_GRID\nPOINTS %d float\n", points);
  for (int i = 0; i < points; ++i) {
    const DPoint3& p = mesh.pos[point_node[static_cast<size_t>(i)]];
    for (double x : {p.x, p.y, p.z}) {
      fputc_unlocked(' ', f);
      put_g(f, condition(x, position_threshold));
    }
    fputc_unlocked('\n', f);
  }

  std::fprintf(f, "CELLS %d %d\n", cells, cells * (nv + 1));
  for (int c = 1; c <= mesh.ncells; ++c) {
    if (!mesh.cell_live(c)) continue;
    put_int(f, nv);
    for (int v = 0; v < nv; ++v) put_int(f, cell_points[static_cast<size_t>(c) * nv + v]);
    fputc_unlocked('\n', f);
  }
  static const int types[4] = {0, 3, 5, 10};
  const int type = dim >= 1 && dim <= 3 ? types[dim] : 0;
  std::fprintf(f, "CELL_TYPES %d\n", cells);
  Run run{f, 10};
  for (int c = 1; c <= mesh.ncells; ++c) {
    if (!mesh.cell_live(c)) continue;
    put_int(f, type);
    run.next();
  }
  run.end();

  // Values: every point is placed once in its cell and all values are taken there; they go
  // out expression by expression.
  const int n = exprs.length;
  std::vector<uint8_t> vectors(static_cast<size_t>(n) + 1);
  for (int k = 1; k <= n; ++k) vectors[static_cast<size_t>(k)] = P.settings.VTK_VECTORS && vector_valued(exprs[k]);
  std::vector<DPoint3> values(static_cast<size_t>(points) * static_cast<size_t>(n));
  eval->set_mesh(*P.mesh);
  eval->cell->cell = 0;
  for (int i = 0; i < points; ++i) {
    for (int k = 1; k <= n; ++k) {
      DPoint3& v = values[static_cast<size_t>(k - 1) * points + i];
      const int node = point_node[static_cast<size_t>(i)], cell = point_cell[static_cast<size_t>(i)];
      if (vectors[static_cast<size_t>(k)])
        node_value(eval, mesh, cell, node, k, &v);
      else
        v.x = node_value(eval, mesh, cell, node, k, nullptr);
    }
    if ((i & 4095) == 4095) P.tick();
  }
  BStringVector names;
  std::vector<std::string> taken;
  export_names(names, 'v', taken);
  std::fprintf(f, "POINT_DATA %d\n", points);
  for (int k = 1; k <= n; ++k) {
    const bool vector = vectors[static_cast<size_t>(k)];
    if (vector)
      std::fprintf(f, "VECTORS %s float\n", names[k].c_str());
    else
      std::fprintf(f, "SCALARS %s float\nLOOKUP_TABLE default\n", names[k].c_str());
    // A value below SPCUTOFF times the largest magnitude met so far is written as 0.
    double largest = 0;
    const DPoint3* v = values.data() + static_cast<size_t>(k - 1) * points;
    for (int m = 1; m <= materials; ++m) {
      Run line{f, vector ? 5 : 10};
      for (int i = run_start[static_cast<size_t>(m - 1)]; i < run_start[static_cast<size_t>(m)]; ++i) {
        const DPoint3& x = v[i];
        const double magnitude = vector ? std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z) : std::fabs(x.x);
        largest = std::max(largest, magnitude);
        const double threshold = largest * cutoff_factor;
        if (vector) {
          for (double c : {x.x, x.y, x.z}) {
            fputc_unlocked(' ', f);
            put_g(f, condition(c, threshold));
          }
          fputs_unlocked("  ", f);
        } else {
          fputc_unlocked(' ', f);
          put_g(f, condition(x.x, threshold));
        }
        line.next();
      }
      line.end();
    }
    P.tick();
  }

  std::fprintf(f, "CELL_DATA %d\nSCALARS material int\nLOOKUP_TABLE default\n", cells);
  Run mats{f, 10};
  for (int c = 1; c <= mesh.ncells; ++c) {
    if (!mesh.cell_live(c)) continue;
    put_int(f, mesh.cellmat[c]);
    mats.next();
  }
  mats.end();
  if (!finish_output(out) || !merge) return;

  // The series index lists every frame written so far with its time (stage, mode or frame
  // number when the run has no time).
  if (sequence <= 1) series_frames.clear();
  const double key = P.time_dependent ? P.current_time
                     : P.stage_count > 1 ? P.stage
                     : P.eigenvalue_problem ? P.current_mode
                                            : sequence;
  series_frames.emplace_back(base_name(file_name.c_str()), key);
  OutputFile index;
  if (!index.open(series_name.c_str())) {
    report_failure(cant_open_vtk);
    return;
  }
  FILE* s = index.stream();
  fputs_unlocked("{\n  \"file-series-version\" : \"1.0\",\n  \"files\" : [\n", s);
  for (size_t i = 0; i < series_frames.size(); ++i) {
    char time[32];
    *std::to_chars(time, time + sizeof time - 1, series_frames[i].second).ptr = '\0';
    std::fprintf(s, "    { \"name\" : %s, \"time\" : %s }%s\n", json_text(series_frames[i].first).c_str(), time,
                 i + 1 < series_frames.size() ? "," : "");
  }
  fputs_unlocked("  ]\n}\n", s);
  finish_output(index);
}
