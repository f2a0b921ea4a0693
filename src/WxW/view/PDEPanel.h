// The plot panel of a job page: one pane per plot of the script, the panes of the current
// group in a grid of equal 4:3 cells, and one pane at a time shown enlarged in the big pane.
// Slot 0 is the side panel's Mesh pane (not owned), 1..n the plot panes, n + 1 the big pane.
// The bodies run on the GUI thread; the engine reaches them through the plain forms.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/panel.h>

class BFile;
class DebugMesh;
class Mutex;
class PageItem;
class Plot;
class PDEData;

namespace wxw {

class PlotPane;
class RotateControls;
class ViewThread;

class PDEPanel : public wxPanel {
public:
  static constexpr int margin = 5;
  static constexpr int top_offset = 4;

  PDEPanel(wxWindow* page, PageItem* item);
  ~PDEPanel() override;

  // The grid for k panes in W x H: rows, columns, pane size and steps.
  void packpanes(int k, int W, int H);
  // The largest 4:3 rectangle below the top offset (the big pane's size).
  static wxSize big_pane_size(int W, int H);
  void GUIlayout(int W, int H);
  void GUIshowlayout();
  // Shows the panes of the slots listed (first n entries).
  void GUIdisplayplotgroup(const std::vector<int>& group);
  void GUIdisplayall();
  void GUIclearplotpanel(bool relayout);
  void GUIredraw(int slot);
  void GUIsetcaption(int slot, const char* text);
  // Reads four lists of the plot record stream into the pane's own page.
  void GUIreadplot(BFile& stream, int slot, bool refresh, bool gl);
  void GUIexplode(int slot);
  void GUIimplode(int slot);
  // The panes of a new plot set-up: earlier panes are reused, surplus ones destroyed.
  void GUIcreateplotpanel(int n, int style);

  PlotPane* getplot(int slot) const;
  void setmodemap(int slot, int a, int b, int c);
  void setplotseq(int slot, int value);
  void setplot(int slot, Plot* plot);
  void set_rotatable(int slot, bool flag);
  void createpagelists();
  void createpagelist(PlotPane* pane);
  void deletepagelists();
  // The side panel's Mesh pane (slot 0).
  void set_mesh_pane(PlotPane* pane);

  // One line a shown pane (the big pane as "big"): "pane <slot> <name> data <x> <y> <w> <h>
  // caption <text>", the Data window's rectangle on the screen (a GL pane's: its canvas).
  void describe(std::string& out) const;

  // The script job's problem record (null for a viewed plot file or without a job).
  PDEData* problem() const;
  // Starts a rotation of the pane's 3D picture (the Rotate command). Of a viewed plot file
  // only the Mesh pane's 3D initial mesh turns.
  void rotate(PlotPane* pane);

  // The job's plot lock while a pane's menu or a rotation holds it, and the owner name it
  // was taken under (one per hold).
  Mutex* rotate_lock = nullptr;
  std::string rotate_lock_owner;
  // The pane the rotation controls serve, null when no rotation is open.
  PlotPane* rotated = nullptr;
  // The run-status side panel's rotation controls (null until it gives them).
  RotateControls* rotation_controls = nullptr;
  // The viewer of the plot file this panel shows (null on a run page); it sets and clears it.
  ViewThread* viewer = nullptr;

  // The job's mesh-debug drawer, made with the panel and kept for the page's life; the job
  // binds it to its status canvas when it starts and every mesh of the job points to it.
  DebugMesh* debug_mesh() const { return debug_mesh_.get(); }

  PageItem* item() const { return item_; }
  int pane_count() const { return n_; }
  int shown_count() const { return shown_; }
  int enlarged() const { return enlarged_; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int pane_width() const { return pane_w_; }
  int pane_height() const { return pane_h_; }
  int step_x() const { return step_x_; }
  int step_y() const { return step_y_; }
  PlotPane* big_pane() const { return big_; }

private:
  void size_evt(wxSizeEvent& event);
  void place_big_pane(int W, int H);
  PlotPane* slot_pane(int slot) const;

  PageItem* item_;
  std::unique_ptr<DebugMesh> debug_mesh_;
  int n_ = -1, shown_ = 0, enlarged_ = -1;
  int rows_ = 0, columns_ = 0, step_x_ = 0, step_y_ = 0, pane_w_ = 0, pane_h_ = 0;
  PlotPane* big_ = nullptr;
  PlotPane* mesh_ = nullptr;
  std::vector<PlotPane*> panes_;  // slots 1..n at 1..n; 0 and n + 1 unused here
  bool laid_out_ = false;
};

}  // namespace wxw
