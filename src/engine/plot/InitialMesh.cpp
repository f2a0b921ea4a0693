// The stored run's initial mesh for the plot-file viewer (see InitialMesh.h).
#include "plot/InitialMesh.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "base/GlobalData.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "draw/Drawing.h"
#include "draw/FDrawing.h"
#include "draw/PlotStyle.h"
#include "draw/Viewpoint.h"
#include "geometry/DPoint.h"
#include "mesh/CompMesh.h"
#include "plot/DoPlot.h"
#include "plot/MeshFrame.h"
#include "problem/Transfer.h"
#include "vector/LVector.h"

namespace {

const char* axis_name(const BStringVector& names, int k, const char* fallback) {
  return names.length() >= k && !names[k].empty() ? names[k].c_str() : fallback;
}

}  // namespace

InitialMesh::InitialMesh() : view_(std::make_unique<Viewpoint>()) {}
InitialMesh::~InitialMesh() = default;

std::string InitialMesh::file_name(const std::string& folder, const std::string& base) {
  return folder + base + global_data().initialmesh_suffix;
}

int InitialMesh::dimension() const { return outcome_ == loaded && transfer_ ? transfer_->dimensions : 0; }

InitialMesh::Outcome InitialMesh::load(const std::string& path) {
  TraceGuard trace(find_thread_record(-1), "InitialMesh::load");
  transfer_.reset();
  reason_.clear();
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return outcome_ = missing;
  // A record without problem: the mesh alone is wanted.
  auto t = std::make_unique<Transfer>(nullptr);
  t->mesh_transfer = 1;
  try {
    if (!t->read_file(path.c_str())) {
      reason_ = std::string(path) + ": " + t->error_text.c_str();
      return outcome_ = unreadable;
    }
  } catch (const Transfer::Invalid&) {
    char where[64];
    std::snprintf(where, sizeof where, " (line %d, column %d)", t->error_line, t->error_column);
    reason_ = std::string(t->error_text.c_str()) + where;
    return outcome_ = unreadable;
  } catch (const RTException& e) {
    reason_ = std::string(path) + ": " + (e.message() ? e.message() : "read failed");
    return outcome_ = unreadable;
  }
  transfer_ = std::move(t);
  return outcome_ = loaded;
}

void InitialMesh::message(Drawing& d, const char* text, int size) const {
  d.set_window_xy(false, 0, 0, 1, 1);
  d.text_align(0.5f, 0.5f);
  d.text_font_size(size, 0);
  d.text_color(d.style ? d.style->text_colour : 0, 0);
  d.text_xy(text, 0.5, 0.5);
}

void InitialMesh::draw(Drawing& d) const {
  TraceGuard trace(find_thread_record(-1), "InitialMesh::draw");
  d.select_list(list_data);
  switch (outcome_) {
    case loaded: {
      CompMesh& mesh = *transfer_->mesh;
      if (transfer_->dimensions == 1) {
        message(d, line_mesh, message_size);
      } else if (transfer_->dimensions == 2) {
        const DRect2 frame = live_node_frame(mesh);
        if (frame.xmin <= frame.xmax) {
          LVector regions(mesh.ncells);
          for (int c = 1; c <= mesh.ncells; ++c) regions[c] = mesh.cellreg[c];
          const BStringVector& names = transfer_->dimension_names;
          mesh.show_mesh(d, frame, axis_name(names, 1, "X"), axis_name(names, 2, "Y"), regions, false);
        }
      } else {
        draw_solid(d);
      }
      break;
    }
    case unreadable: message(d, read_error, message_size); break;
    default: message(d, not_found, message_size); break;
  }
  FDrawing::set_rotatable(d, outcome_ == loaded && transfer_->dimensions == 3);
  FDrawing::swap_redraw(d);
}

// The outer boundary faces, each painted in its cell's region colour, in a 3D box whose axes
// carry the file's coordinate names, all drawn back to front.
void InitialMesh::draw_solid(Drawing& d) const {
  const BStringVector& names = transfer_->dimension_names;
  const BString axes[3] = {BString(axis_name(names, 1, "X")), BString(axis_name(names, 2, "Y")),
                           BString(axis_name(names, 3, "Z"))};
  DoPlot::show_3d_mesh(*transfer_->mesh, d, *view_, nullptr, axes, true, true, 0, 0, 0, 0, false);
  // After the picture, whose surface mapping marks the pane as a plot's.
  d.set_window_mode(solid_mode);
}
