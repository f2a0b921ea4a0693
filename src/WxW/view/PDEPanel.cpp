// The plot panel's layout (the 4:3 grid, the big pane), its groups and the panes' records.
#include "view/PDEPanel.h"

#include <algorithm>
#include <cstdio>

#include "base/GlobalData.h"
#include "base/ProgramLog.h"
#include "draw/PageList.h"
#include "plot/Plot.h"
#include <cmath>

#include "draw/Viewpoint.h"
#include "mesh/DebugMesh.h"
#include "job/PDEThread.h"
#include "view/RotateControls.h"
#include "view/ViewThread.h"
#include "shell/About.h"
#include "shell/PageItem.h"
#include "view/GLCanvas.h"
#include "view/PlotPane.h"

namespace wxw {

// Arranges plot panes in a panel: slots 1 to n_ in a grid of 4:3 cells, slot 0 for the mesh pane,
// and one big pane that shows a single slot enlarged. GUIcreateplotpanel sets up the slots; the
// display methods then mark panes as shown, GUIlayout places them and GUIshowlayout makes them
// visible. enlarged_ holds the slot in the big pane, or -1, and several setters write to that pane
// too while their slot is enlarged. Slots without a pane give null, which callers must test.
PDEPanel::PDEPanel(wxWindow* page, PageItem* item)
    : wxPanel(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      item_(item),
      debug_mesh_(std::make_unique<DebugMesh>()) {
  Bind(wxEVT_SIZE, &PDEPanel::size_evt, this);
}

PDEPanel::~PDEPanel() = default;

// Tries each column count from 1 to k and keeps the one with the largest panes of 4s by 3s. If
// top_offset were 19, four panes in 800 x 600 would give s = 42, 92, 65.4 and 48.75 for 1 to 4
// columns, so 2 columns win with panes of 368 x 276.
void PDEPanel::packpanes(int k, int W, int H) {
  if (k < 1) return;
  const float t = top_offset;
  float best = 0, best_s = 0;
  int best_r = 0, best_c = 0;
  for (int c = 1; c <= k; ++c) {
    // Rounds k / c up: 5 panes in 2 columns need 4 / 2 + 1 = 3 rows.
    const int r = (k - 1) / c + 1;
    const float s = std::min((static_cast<float>(W) / static_cast<float>(c) - 5) * 0.25f,
                             (static_cast<float>(H) / static_cast<float>(r) - 5 - t) / 3);
    // s times its absolute value keeps the sign, so a negative size cannot beat the starting 0. If
    // nothing fits, columns_ ends as 0, which GUIlayout must test before dividing by it.
    const float area = 12 * s * std::abs(s) * static_cast<float>(k);
    if (area > best) {
      best = area;
      best_c = c;
      best_r = r;
      best_s = s;
    }
  }
  rows_ = best_r;
  columns_ = best_c;
  pane_w_ = static_cast<int>(4 * best_s);
  pane_h_ = static_cast<int>(3 * best_s);
  step_x_ = pane_w_ + 5;
  step_y_ = top_offset + pane_h_ + 5;
}

// Finds the largest 4:3 size in the space, comparing by whole-number products: 1000 x 600 gives
// 3000 > 2400, so 800 x 600, while 600 x 600 gives 600 x 450. A tiny panel can give negative
// sizes, which place_big_pane raises to 0.
wxSize PDEPanel::big_pane_size(int W, int H) {
  int w = W - 2 * margin, h = H - top_offset;
  if (3 * w > 4 * h)
    w = 4 * h / 3;
  else
    h = 3 * w / 4;
  return wxSize(w, h);
}

void PDEPanel::place_big_pane(int W, int H) {
  if (!big_) return;
  const wxSize s = big_pane_size(W, H);
  big_->SetSize(margin, margin + top_offset, std::max(s.x, 0), std::max(s.y, 0));
  big_->Layout();
}

PlotPane* PDEPanel::slot_pane(int slot) const {
  if (slot == 0) return mesh_;
  if (slot >= 1 && slot <= n_ && static_cast<size_t>(slot) < panes_.size()) return panes_[static_cast<size_t>(slot)];
  return nullptr;
}

// Places panes without showing them, and ends any enlargement; GUIshowlayout has to follow.
// laid_out_ records that the big pane has its place, so GUIexplode need not place it again.
void PDEPanel::GUIlayout(int W, int H) {
  place_big_pane(W, H);
  if (big_) big_->Hide();
  laid_out_ = true;
  enlarged_ = -1;
  if (shown_ >= 1) {
    packpanes(shown_, W, H);
    // No column fits (a panel a few pixels wide): nothing is placed.
    if (columns_ > 0) {
      // k counts placed panes, not slots, so hidden slots leave no gap. With 2 columns, the fourth
      // shown pane (k = 3) goes to column 1, row 1, counted from 0.
      int k = 0;
      for (int i = 1; i <= n_; ++i) {
        PlotPane* p = slot_pane(i);
        if (!p || !p->shown) continue;
        p->SetSize(margin + (k % columns_) * step_x_, margin + (k / columns_) * step_y_ + top_offset, pane_w_,
                   pane_h_, wxSIZE_AUTO);
        p->Layout();
        ++k;
      }
    }
  }
  Layout();
}

// Goes by the shown flags and the positions already set, and hides the big pane so that the grid
// is uncovered.
void PDEPanel::GUIshowlayout() {
  if (n_ < 0) return;
  if (big_) big_->Hide();
  for (int i = 1; i <= n_; ++i) {
    PlotPane* p = slot_pane(i);
    if (!p) continue;
    if (p->shown) {
      p->Layout();
      p->Show();
      p->Update();
    } else {
      p->Hide();
    }
  }
  enlarged_ = -1;
  if (mesh_) mesh_->Show(mesh_->shown);
  Show();
  Refresh(true);
}

// Clears the old flags first, then marks the group's enabled panes. At most n_ entries of the
// group are used, and panes that stay in the group are not hidden in between.
void PDEPanel::GUIdisplayplotgroup(const std::vector<int>& group) {
  for (int i = 1; i <= n_; ++i) {
    PlotPane* p = slot_pane(i);
    if (!p) continue;
    if (p->shown && std::find(group.begin(), group.end(), i) == group.end()) p->Hide();
    p->shown = false;
  }
  const int k = std::min(std::max(n_, 0), static_cast<int>(group.size()));
  for (int j = 0; j < k; ++j)
    if (PlotPane* p = slot_pane(group[static_cast<size_t>(j)])) p->shown = p->enabled;
  shown_ = k;
  const wxSize size = GetClientSize();
  GUIlayout(size.x, size.y);
  GUIshowlayout();
}

void PDEPanel::GUIdisplayall() {
  for (int i = 1; i <= n_; ++i)
    if (PlotPane* p = slot_pane(i)) p->shown = p->enabled;
  shown_ = std::max(n_, 0);
  const wxSize size = GetClientSize();
  GUIlayout(size.x, size.y);
  GUIshowlayout();
}

void PDEPanel::GUIclearplotpanel(bool relayout) {
  for (int i = 1; i <= n_; ++i)
    if (PlotPane* p = slot_pane(i)) {
      p->shown = false;
      p->Hide();
    }
  if (big_) big_->Hide();
  enlarged_ = -1;
  shown_ = 0;
  if (relayout) GUIshowlayout();
}

void PDEPanel::GUIredraw(int slot) {
  const uint32_t start = global_data().timing ? GlobalData::clock_ms() : 0;
  // The enlarged slot's grid pane is hidden, so the big pane is refreshed in its place. GUIexplode
  // does not hide the mesh pane, so slot 0 refreshes both.
  if (slot == enlarged_ && big_) {
    big_->refresh_lists();
    if (slot == 0 && mesh_) mesh_->refresh_lists();
  } else if (PlotPane* p = slot_pane(slot)) {
    p->refresh_lists();
  }
  if (global_data().timing) log_line("GUIredraw = %d ms\n", static_cast<int>(GlobalData::elapsed_ms(start)));
}

void PDEPanel::GUIsetcaption(int slot, const char* text) {
  if (slot < 1 || slot > n_) return;
  if (PlotPane* p = slot_pane(slot)) p->setcaption(text);
}

void PDEPanel::GUIreadplot(BFile& stream, int slot, bool refresh, bool gl) {
  PlotPane* p = slot < 0 || slot > n_ ? nullptr : slot_pane(slot);
  PageList scratch;
  // A plot outside the slots still has its four lists read, so the stream stays in step.
  PageList& page = p ? (createpagelist(p), *p->page()) : scratch;
  DrawList* lists[4] = {page.data_list.get(), page.label_list.get(), page.header_list.get(), page.footer_list.get()};
  // Each slot owns four list numbers: slot 2 reads lists 8 to 11, in the order data, label,
  // header, footer.
  const int base = 4 * std::max(slot, 0);
  for (int i = 0; i < 4; ++i) DrawList::read_list(lists[i], stream, base + i);
  page.swap_lists();
  if (!p) return;
  if (gl) {
    p->gl = true;
    p->set_gl(true);
  }
  if (refresh) p->refresh_lists();
}

// Copies the slot pane's state into the big pane and shows it over the panel. A slot that is out
// of range, has no pane or is not shown changes no pane.
void PDEPanel::GUIexplode(int slot) {
  const wxSize size = GetClientSize();
  hide_about();
  PlotPane* p = slot >= 0 && slot <= n_ ? slot_pane(slot) : nullptr;
  if (!p || !p->shown || !big_) return;
  // Moving from one enlarged slot to another skips this, as the grid panes are already hidden.
  if (enlarged_ < 0 && n_ != 0)
    for (int i = 1; i <= n_; ++i)
      if (PlotPane* q = slot_pane(i)) q->Hide();
  big_->enabled = p->enabled;
  big_->shown = p->shown;
  big_->shows = p;
  big_->pen_width = p->pen_width;
  big_->copy_caption(*p);
  std::copy(std::begin(p->mode_map), std::end(p->mode_map), std::begin(big_->mode_map));
  big_->plot = p->plot;
  big_->source_slot = slot;
  big_->rotatable = p->rotatable;
  big_->gl = p->gl;
  if (!laid_out_) {
    place_big_pane(size.x, size.y);
    laid_out_ = true;
  }
  big_->set_gl(p->gl);
  // Shown before the refresh, because a GL canvas cannot make its context current until it is on
  // screen.
  big_->Show();
  big_->Raise();
  big_->refresh_lists();
  big_->Update();
  enlarged_ = slot;
  if (!global_data().quiet) big_->current_window()->SetFocus();
}

// Ends the enlargement only if this slot is the enlarged one. The link to the slot's pane is
// dropped before the grid is shown again.
void PDEPanel::GUIimplode(int slot) {
  if (slot < 0 || slot > n_) return;
  hide_about();
  if (slot != enlarged_) return;
  enlarged_ = -1;
  if (big_) {
    big_->set_gl(false);
    big_->Hide();
    big_->source_slot = -1;
    big_->shows = nullptr;
  }
  GUIshowlayout();
  if (!global_data().quiet)
    if (PlotPane* p = slot_pane(slot)) p->current_window()->SetFocus();
}

// Prepares n slots and leaves their panes hidden with shown_ at 0, so a display call must follow.
void PDEPanel::GUIcreateplotpanel(int n, int style) {
  hide_about();
  n = std::max(n, 0);
  // Panes of an earlier set-up are reused for the same slots; the rest are destroyed.
  std::vector<PlotPane*> old = std::move(panes_);
  // One entry more than n, so that slot numbers index directly; entry 0 stays null because slot 0
  // is mesh_.
  panes_.assign(static_cast<size_t>(n) + 1, nullptr);
  for (size_t i = 1; i < old.size(); ++i) {
    if (!old[i]) continue;
    if (static_cast<int>(i) <= n) {
      panes_[i] = old[i];
    } else {
      old[i]->detach();
      old[i]->Destroy();
    }
  }
  // The big pane may point at a pane just destroyed, so the link is cleared.
  if (big_) big_->shows = nullptr;
  enlarged_ = -1;
  n_ = n;
  for (int i = 1; i <= n; ++i) {
    char name[24];
    // The last slot is named Debug: n = 3 gives Plot1, Plot2, Debug. A reused pane is renamed
    // below, since going from 3 to 5 slots turns slot 3 into Plot3.
    if (i == n)
      snprintf(name, sizeof name, "Debug");
    else
      snprintf(name, sizeof name, "Plot%d", i);
    PlotPane*& p = panes_[static_cast<size_t>(i)];
    if (!p) {
      p = new PlotPane(this, this, i, name, style);
      p->Hide();
    } else {
      p->SetName(name);
      p->style_word = style;
      p->detach();
      p->page_field = nullptr;
      p->delete_own_page();
      p->setcaption("");
      p->Hide();
    }
    p->owner = this;
    p->shown = p->enabled = true;
  }
  if (!big_) {
    big_ = new PlotPane(this, this, n + 1, "BigPane", style);
    big_->Hide();
  }
  big_->owner = this;
  shown_ = 0;
  if (mesh_) mesh_->owner = this;
}

PlotPane* PDEPanel::getplot(int slot) const { return slot >= 0 && slot <= n_ ? slot_pane(slot) : nullptr; }

void PDEPanel::setmodemap(int slot, int a, int b, int c) {
  if (slot < 1 || slot > n_) return;
  // The second entry is null unless this slot is enlarged, so the big pane is changed only while
  // it shows this slot.
  for (PlotPane* p : {slot_pane(slot), slot == enlarged_ ? big_ : nullptr})
    if (p) {
      p->mode_map[0] = a;
      p->mode_map[1] = b;
      p->mode_map[2] = c;
    }
}

void PDEPanel::setplotseq(int slot, int value) {
  if (slot < 1 || slot > n_) return;
  for (PlotPane* p : {slot_pane(slot), slot == enlarged_ ? big_ : nullptr})
    if (p) p->plot_sequence = value;
}

void PDEPanel::setplot(int slot, Plot* plot) {
  if (slot < 1 || slot > n_) return;
  // Only the slot's own pane is attached to the plot; the big pane just takes the pointer.
  if (PlotPane* p = slot_pane(slot)) p->attach(plot);
  if (slot == enlarged_ && big_) big_->plot = plot;
}

void PDEPanel::set_rotatable(int slot, bool flag) {
  // Slot 0 is accepted here, unlike in setmodemap and setplot, because the mesh pane can turn too.
  if (slot < 0 || slot > n_) return;
  for (PlotPane* p : {slot_pane(slot), slot == enlarged_ ? big_ : nullptr})
    if (p) p->rotatable = flag;
}

// A pane that already has a page keeps it, so repeated calls are harmless.
void PDEPanel::createpagelist(PlotPane* pane) {
  if (pane && !pane->page()) pane->make_own_page();
}

void PDEPanel::createpagelists() {
  for (int i = 0; i <= n_; ++i) createpagelist(slot_pane(i));
}

void PDEPanel::deletepagelists() {
  for (int i = 0; i <= n_; ++i)
    if (PlotPane* p = slot_pane(i)) p->delete_own_page();
}

void PDEPanel::set_mesh_pane(PlotPane* pane) {
  mesh_ = pane;
  if (pane) pane->owner = this;
}

// Appends one line for each grid pane on screen, with its data area's screen position and client
// size, then one for the big pane. While a slot is enlarged its grid pane is hidden, so it appears
// as "big".
void PDEPanel::describe(std::string& out) const {
  auto line = [&](const std::string& slot, const PlotPane* p) {
    if (!p || !p->IsShownOnScreen()) return;
    const wxWindow* data = p->is_gl() ? static_cast<const wxWindow*>(p->gl_canvas()) : p->inner(1);
    const wxPoint at = data->GetScreenPosition();
    const wxSize size = data->GetClientSize();
    out.append("pane ").append(slot).append(" ").append(p->GetName().utf8_str().data());
    out.append(" data ").append(std::to_string(at.x)).append(" ").append(std::to_string(at.y));
    out.append(" ").append(std::to_string(size.x)).append(" ").append(std::to_string(size.y));
    out.append(" caption ").append(p->caption().utf8_str().data()).append("\n");
  };
  for (int i = 1; i <= n_; ++i) line(std::to_string(i), slot_pane(i));
  line("big", big_);
}

void PDEPanel::size_evt(wxSizeEvent&) {
  if (n_ < 0) return;
  // GUIlayout would end the enlargement, so the big pane is placed anew instead: clearing
  // laid_out_ makes GUIexplode do that.
  if (enlarged_ >= 0) {
    laid_out_ = false;
    GUIexplode(enlarged_);
    return;
  }
  const wxSize size = GetClientSize();
  GUIlayout(size.x, size.y);
  GUIshowlayout();
}

}  // namespace wxw

namespace wxw {

PDEData* PDEPanel::problem() const {
  return item_ && item_->job ? item_->job->problem.get() : nullptr;
}

// Starts turning a pane's picture. For the big pane the target is the slot it shows. The viewpoint
// is the plot's own if the pane has a plot and a mode, otherwise the problem's status viewpoint;
// without a problem, only a rotatable mesh pane has one.
void PDEPanel::rotate(PlotPane* pane) {
  RotateControls* rc = rotation_controls;
  PlotPane* target = pane == big_ && big_ && big_->source_slot >= 0 ? slot_pane(big_->source_slot) : pane;
  if (!rc || !target) return;
  Viewpoint* view = nullptr;
  if (PDEData* p = problem())
    view = target->mode_map[0] != 0 && target->plot ? &target->plot->viewpoint : p->status_viewpoint.get();
  else if (target == mesh_ && target->rotatable && viewer)
    view = &viewer->mesh_viewpoint();  // only a 3D initial mesh turns
  if (!view) return;
  // Both panes get the same pointer, not copies, so the slot and its enlarged view share one set
  // of angles.
  pane->viewpoint = target->viewpoint = view;
  double polar = view->theta, azimuth = view->phi;
  // Brings the azimuth into -180 to 180 degrees by one turn at most: 270 becomes -90.
  if (azimuth > M_PI) azimuth -= 2 * M_PI;
  if (azimuth < -M_PI) azimuth += 2 * M_PI;
  constexpr double per_degree = 0.017453292519943295;
  // Rounded, not truncated: angles the sliders set come back as the same whole degrees.
  const int pd = static_cast<int>(std::lround(polar / per_degree));
  const int ad = static_cast<int>(std::lround(azimuth / per_degree));
  rotated = target;
  // The controls are started for the slot's pane, but the angles are applied to the pane passed
  // in, which may be the big one.
  rc->start(target, pd, ad);
  pane->apply_rotation(pd, ad);
}

}  // namespace wxw
