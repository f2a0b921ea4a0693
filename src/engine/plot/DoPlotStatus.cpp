// The run-status pictures: the mesh being built, the domain before a mesh exists, and the
// redraw of the last one. They draw into the problem's status drawing; the console program
// gives none, so there a picture is neither drawn nor remembered, no lock is taken and the
// mesh and the domain are not touched.
// With a status drawing the picture is drawn and remembered under the plot lock, so that it
// never overlaps a plot pass and a redraw never reads a mesh that is being changed by a holder
// of the lock. A mesher that draws while its thread holds the lock (inside a plot pass) does
// not wait for itself; a redraw on the main thread never waits: when the lock is busy it is
// skipped, and the next picture brings the panel up to date.
#include <algorithm>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/DomainSpec.h"
#include "draw/Drawing.h"
#include "draw/FDrawing.h"
#include "draw/Palette.h"
#include "draw/Viewpoint.h"
#include "geometry/DPoint.h"
#include "mesh/CoreMesh.h"
#include "plot/DoPlot.h"
#include "plot/MeshFrame.h"
#include "problem/PDEData.h"
#include "vector/LVector.h"

namespace DoPlot {

namespace {

constexpr int marker_size = 50;
constexpr const char* status_owner = "status_mesh";

int own_index() { return find_thread_record(-1) ? find_thread_record(-1)->index : 0; }

// True when the calling thread holds the lock (only the holder writes its own index there).
bool held_here(const Mutex& lock, int index) {
  return lock.count() > 0 && lock.owner_index() == index && is_thread_owner(index);
}

// The plot lock for one picture: taken unless the calling thread holds it already; with
// `wait` false only when it is free. `taken()` says whether the picture may be drawn.
class PictureLock {
public:
  PictureLock(Mutex& lock, bool wait) : lock_(lock) {
    const int index = own_index();
    if (held_here(lock, index)) {
      ready_ = true;
      return;
    }
    owned_ = wait ? lock.lock(status_owner, index) : lock.trylock(status_owner, index);
    ready_ = owned_;
  }
  ~PictureLock() {
    if (owned_) lock_.unlock(status_owner);
  }
  PictureLock(const PictureLock&) = delete;
  PictureLock& operator=(const PictureLock&) = delete;
  bool taken() const { return ready_; }

private:
  Mutex& lock_;
  bool owned_ = false, ready_ = false;
};

DPoint2 at_fraction(const DRect2& box, double fx, double fy) {
  return {box.xmin + fx * (box.xmax - box.xmin), box.ymin + fy * (box.ymax - box.ymin)};
}

const char* coordinate_name(const PDEData& problem, int k, const char* fallback) {
  const BStringVector& names = problem.coordinate_names;
  return names.length() >= k && !names[k].empty() ? names[k].c_str() : fallback;
}

Viewpoint& status_view(PDEData& problem) {
  if (!problem.status_viewpoint) problem.status_viewpoint.reset(new Viewpoint);
  return *problem.status_viewpoint;
}

// The mesh picture of a remembered record; `redraw` draws the domain's borders in light grey
// and places the caption as the domain views do. Returns the frame (empty for a 3D picture).
void draw_mesh_picture(PDEData& problem, const StatusPicture& picture, bool redraw) {
  Drawing& d = *problem.status_drawing;
  const CoreMesh& mesh = *picture.mesh;
  d.select_list(list_data);
  const bool paint = problem.settings.PAINTGRID != 0;
  if (picture.mode == 3) {
    show_3d_mesh(mesh, d, status_view(problem), nullptr, paint, true, true, picture.region, picture.layer,
                 picture.colours, picture.fixed_colour, picture.faces != 0);
    if (picture.captioned) {
      // The caption in the pane's own unit square, over the picture's upper left.
      d.set_window_xy(false, 0, 0, 1, 1);
      d.text_color(process_palette().black, 0);
      if (redraw)
        d.title_font(0);
      else
        d.label_font(0);
      d.text_align(0, 0);
      d.text_at(redraw ? DPoint2{0.1, 1.0} : DPoint2{0.05, 0.95}, picture.caption.c_str());
    }
  } else {
    const DRect2 frame = live_node_frame(mesh);
    if (frame.xmin <= frame.xmax) {
      LVector regions(mesh.ncells);
      for (int c = 1; c <= mesh.ncells; ++c) regions[c] = mesh.cellreg[c];
      // Drawing only loads cells into the mesh's own element workspace.
      const_cast<CoreMesh&>(mesh).show_mesh(d, frame, coordinate_name(problem, 1, "X"),
                                            coordinate_name(problem, 2, "Y"), regions, paint);
      const Domain* domain = mesh.domain ? mesh.domain : problem.domain;
      const Palette& palette = process_palette();
      if (domain) domain->show_domain(d, frame, redraw ? palette.gray90 : palette.black, false);
      if (picture.captioned) {
        d.text_color(palette.black, 0);
        if (redraw)
          d.title_font(0);
        else
          d.label_font(0);
        d.text_align(0, 0);
        d.text_at(redraw ? at_fraction(frame, 0.1, 1.0) : at_fraction(frame, 0.05, 0.95), picture.caption.c_str());
      }
    }
  }
  // Only the 3D picture turns.
  if (!redraw) FDrawing::set_rotatable(d, picture.mode == 3);
  FDrawing::swap_redraw(d);
  if (!redraw) d.set_window_mode(2);
}

// The layered record behind a three-dimensional domain (the domain itself, or the problem's
// layered record whose build made it); null for a plane domain.
const DomainSpec* layered_record(const PDEData& problem, const Domain* domain) {
  if (const auto* spec = dynamic_cast<const DomainSpec*>(domain); spec && spec->dimension == 3) return spec;
  return domain->dimension == 3 ? problem.layered_domain : nullptr;
}

void draw_domain_view(PDEData& problem, const StatusPicture& picture) {
  Drawing& d = *problem.status_drawing;
  d.select_list(list_data);
  const Palette& palette = process_palette();
  if (const DomainSpec* spec = layered_record(problem, picture.domain)) {
    // The surfaces and vertical edges in the status view, which the user may turn.
    spec->draw_surfaces3d(d, status_view(problem));
    if (picture.marked) {
      d.text_align(0.5f, 0.5f);
      d.text_font_size(marker_size, 0);
      d.text3d(picture.marker, "X");
    }
    if (picture.captioned) {
      // The caption in the pane's own unit square, over the picture's upper left.
      d.set_window_xy(false, 0, 0, 1, 1);
      d.text_color(palette.black, 0);
      d.title_font(0);
      d.text_align(0, 0);
      d.text_at(DPoint2{0.1, 1.0}, picture.caption.c_str());
    }
  } else {
    // The plane picture of the domain (a layered domain without its record shows its plane).
    const DRect2 box = picture.domain->xy_box();
    d.set_window(box, true);
    picture.domain->show_domain(d, box, palette.black, false);
    if (picture.marked) {
      d.text_align(0.5f, 0.5f);
      d.text_font_size(marker_size, 0);
      d.text_at(DPoint2{picture.marker.x, picture.marker.y}, "X");
    }
    if (picture.captioned) {
      d.text_color(palette.black, 0);
      d.title_font(0);
      d.text_align(0, 0);
      d.text_at(at_fraction(box, 0.1, 1.0), picture.caption.c_str());
    }
  }
  FDrawing::set_rotatable(d, true);
  FDrawing::swap_redraw(d);
}

}  // namespace

void status_mesh(PDEData& problem, const CoreMesh* mesh, int mode, const char* caption, int region, int layer,
                 int colours, int fixed_colour, int faces) {
  TraceGuard trace(find_thread_record(-1), "DoPlot::status_mesh");
  if (!problem.status_drawing || !mesh) return;
  if (mode == 0) mode = mesh->dim;
  if (mode == 1) return;
  const PictureLock lock(problem.plot_lock, true);
  StatusPicture& picture = problem.status_picture;
  picture = StatusPicture{};
  picture.kind = StatusPicture::mesh_picture;
  picture.mesh = mesh;
  picture.mode = mode;
  picture.region = region;
  picture.layer = layer;
  picture.colours = colours;
  picture.fixed_colour = fixed_colour;
  picture.faces = faces;
  picture.captioned = caption != nullptr;
  if (caption) picture.caption = caption;
  draw_mesh_picture(problem, picture, false);
}

void show_status_view(PDEData& problem, const Domain* domain, const char* caption, int first, int second,
                      const DPoint3* marker) {
  TraceGuard trace(find_thread_record(-1), "DoPlot::show_status_view");
  if (!problem.status_drawing || !domain) return;
  const PictureLock lock(problem.plot_lock, true);
  StatusPicture& picture = problem.status_picture;
  picture = StatusPicture{};
  picture.kind = StatusPicture::domain_view;
  picture.domain = domain;
  picture.first = first;
  picture.second = second;
  picture.captioned = caption != nullptr;
  if (caption) picture.caption = caption;
  picture.marked = marker != nullptr;
  if (marker) picture.marker = *marker;
  draw_domain_view(problem, picture);
}

void status_region(PDEData& problem, const CoreMesh* mesh, int region, const char* label) {
  TraceGuard trace(find_thread_record(-1), "DoPlot::status_region");
  if (!problem.status_drawing || !mesh || mesh->nnodes == 0) return;
  const PictureLock lock(problem.plot_lock, true);
  StatusPicture& picture = problem.status_picture;
  picture = StatusPicture{};
  picture.kind = StatusPicture::mesh_picture;
  picture.mesh = mesh;
  picture.mode = 2;
  picture.region = region;
  picture.captioned = label != nullptr;
  if (label) picture.caption = label;
  // The whole domain frames every region's picture, so the regions stay in place.
  const Domain* domain = mesh->domain ? mesh->domain : problem.domain;
  const DRect2 frame = domain ? domain->xy_box() : live_node_frame(*mesh);
  Drawing& d = *problem.status_drawing;
  d.select_list(list_data);
  LVector regions(mesh->ncells);
  for (int c = 1; c <= mesh->ncells; ++c) regions[c] = mesh->cellreg[c];
  const_cast<CoreMesh*>(mesh)->show_region_mesh(d, region, frame, mesh->pos, coordinate_name(problem, 1, "X"),
                                                coordinate_name(problem, 2, "Y"), regions, true);
  if (label) {
    d.text_color(process_palette().black, 0);
    d.text_align(0, 0);
    d.text_at(DPoint2{frame.xmin, frame.ymin}, label);
  }
  FDrawing::swap_redraw(d);
  d.set_window_mode(2);
}

void redraw_status_mesh(PDEData& problem) {
  TraceGuard trace(find_thread_record(-1), "DoPlot::redraw_status_mesh");
  if (!problem.status_drawing) return;
  const bool main_thread = is_thread_owner(gui_thread_index);
  const PictureLock lock(problem.plot_lock, !main_thread);
  if (!lock.taken()) return;
  const StatusPicture& picture = problem.status_picture;
  if (picture.kind == StatusPicture::domain_view && picture.domain)
    draw_domain_view(problem, picture);
  else if (picture.kind == StatusPicture::mesh_picture && picture.mesh)
    draw_mesh_picture(problem, picture, true);
}

}  // namespace DoPlot
