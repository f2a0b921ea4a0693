// The plot panel set-up after a parse: pane numbers, captions and hard-copy record numbers of
// the monitors and plots, the panes themselves (first stage), the side panel's Mesh pane
// drawing for the run-status pictures, and the plot record file's header (first stage). The
// console program has no panel but numbers the plots the same way.
#include <cstdio>

#include "base/Mutex.h"
#include "base/Platform.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "draw/Drawing.h"
#include "draw/PlotStyle.h"
#include "draw/Viewpoint.h"
#include "job/Control.h"
#include "mesh/DebugMesh.h"
#include "plot/Plot.h"
#include "plot/PlotList.h"
#include "plot/PlotPanel.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "problem/TaskList.h"
#include "text/BFile.h"

namespace {

constexpr const char* create_panel_label = "Create Plot Panel";  // the gauge while the panes are made

// The plot of list entry i, null when the index is out of the plot list.
Plot* listed_plot(const PDEData* p, const LVector& list, int i) {
  const int index = list[i];
  if (!p->plot_list || index < 1 || index > p->plot_list->count) return nullptr;
  return (*p->plot_list)[index];
}

BString plot_title(const Plot* plot) {
  BString title;
  if (plot && plot->titles.length() >= 1) title.assign(plot->titles[1]);
  return title;
}

// The plot's caption (with its mode in an eigenvalue problem) and its pane (desktop only).
void attach(PDEData* p, Plot* plot, int pane) {
  if (p->console) return;
  if (p->settings.MODES > 0) Control::eig_caption(p, plot->mode, pane, plot_title(plot));
  else PDEPanel::setcaption(p, pane, plot_title(plot).c_str());
  PDEPanel::setplot(p, pane, plot);
}

void sync(const PDEData* p, const char* owner) {
  if (!p->console) task_list().sync(owner, current_thread_index(-1));
}

// The plot record file's header: program and version, run header, record count, modes,
// time dependence, stages and a zero word.
void write_header(PDEData* p) {
  if (!p->plot_stream) return;
  BFile& out = *p->plot_stream;
  BString program;
  program.concat(Control::program_name, " ", Control::version_text);
  out.write_string(program);
  out.write_string(p->header);
  out.write_ushort(static_cast<uint16_t>(p->record_count));
  out.write_ushort(static_cast<uint16_t>(p->settings.MODES));
  out.write_ushort(p->time_dependent ? 1 : 0);
  out.write_ushort(static_cast<uint16_t>(p->settings.STAGES));
  out.write_ushort(0);
  out.flush();
}

// The page's mesh-debug drawer draws into the status drawing, seen from the status
// viewpoint, and reads the record's coordinate names; the meshes made from now on point to it.
// It is bound under the plot lock, which a rotation's redraw of its picture holds.
void bind_debug_drawer(PDEData* p, Drawing* d) {
  DebugMesh* drawer = PDEPanel::debugmesh(p);
  if (!drawer) return;
  if (!p->status_viewpoint) p->status_viewpoint.reset(new Viewpoint);
  Locker hold(p->plot_lock, "Control::initialize_plots", current_thread_index(-1));
  drawer->attach(p, d, p->status_viewpoint.get());
  p->debugmesh = drawer;
}

// The run-status pictures (the mesh being built, its redraws) and the domain displays (the
// review, error markers) go to the side panel's Mesh pane; its plot style is made fresh
// from this definition's palette and fonts. The style is changed under the plot lock, which
// a rotation's redraw of the status picture holds while it reads it.
void attach_status_drawing(PDEData* p) {
  Drawing* d = p->console ? nullptr : SidePanel::mesh_drawing(p->side_panel);
  if (!d) return;
  if (d->style) {
    Locker hold(p->plot_lock, "Control::initialize_plots", current_thread_index(-1));
    d->style->init(palette_spectrum, p->palette, p->font_family, p->font_style);
  }
  p->status_drawing = p->domain_drawing = d;
  bind_debug_drawer(p, d);
}

}  // namespace

namespace Control {

void eig_caption(PDEData* p, int mode, int pane, const BString& title) {
  if (p->console) return;
  if (mode < 1) {
    PDEPanel::setcaption(p, pane, title.c_str());
    return;
  }
  char number[24];
  snprintf(number, sizeof number, " #%d", mode);
  BString caption(title);
  caption.append_text(number);
  PDEPanel::setcaption(p, pane, caption.c_str());
}

}  // namespace Control

namespace {

void lay_out_plots(PDEData* p) {
  using namespace Control;
  const bool first_stage = p->stage <= 1;
  const bool eigen = p->settings.MODES > 0;
  const bool desktop = !p->console;
  uint8_t& hardmonitor = p->settings.HARDMONITOR;
  p->monitor_panes.resize(0, 0);
  p->plot_panes.resize(0, 0);
  p->pane_count = p->monitors.length + p->plots.length;
  if (first_stage && desktop) {
    p->progress.start(create_panel_label, 100);
    PDEPanel::createplotpanel(p, p->pane_count + (eigen ? 1 : 0), program_major_version);
    sync(p, "Initialize_Plots");
  }
  int offset = 0;
  if (eigen) {
    p->monitor_panes.push(1);
    p->plot_panes.push(1);
    p->eig_list_pane = 1;
    if (desktop) PDEPanel::setplot(p, 1, p->modal_summary.get());
    if (hardmonitor) {
      Dialog::askok(nullptr, "", hardmonitor_eigen);
      hardmonitor = 0;
    }
    offset = 1;
  }
  sync(p, "Control::initialize_plots");
  // Monitors: recorded in the plot file only with HARDMONITOR.
  int record = offset;
  int pane = offset;
  for (int i = 1; i <= p->monitors.length; ++i) {
    Plot* plot = listed_plot(p, p->monitors, i);
    pane = offset + i;
    if (!plot) continue;
    if (hardmonitor) plot->record_id = ++record;
    plot->pane = static_cast<uint16_t>(pane);
    attach(p, plot, pane);
    p->monitor_panes.push(pane);
  }
  sync(p, "Control::initialize_plots");
  // Plots: every drawn plot has a pane and a record; the data exports have neither.
  for (int i = 1; i <= p->plots.length; ++i) {
    Plot* plot = listed_plot(p, p->plots, i);
    if (!plot || (plot->kind >= kind_cdf && plot->kind <= kind_vtklin)) continue;
    ++pane;
    plot->record_id = ++record;
    plot->pane = static_cast<uint16_t>(pane);
    attach(p, plot, pane);
    p->plot_panes.push(pane);
  }
  p->record_count = record;
  sync(p, "Control::initialize_plots");
  attach_status_drawing(p);
  if (first_stage) {
    sync(p, "Control::initialize_plots");
    write_header(p);
  }
  // The console draws no monitors unless they are recorded.
  if (p->console && !hardmonitor) p->monitors.resize(0, 0);
}

}  // namespace

namespace Control {

void initialize_plots(PDEData* p) {
  TraceGuard trace(find_thread_record(-1), "Control::initialize_plots");
  // A fatal signal during the set-up ends the run as a run-time error, not the program.
  platform::guarded("Control::initialize_plots", [p] { lay_out_plots(p); });
}

}  // namespace Control
