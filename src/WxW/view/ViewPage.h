// The page of a plot-file view tab: the plot panel the viewer thread draws into and the
// run-status side panel at its right (gauge and status lines of the shown group), the viewer
// thread itself, the group chosen in the Plot Group Selector (built once the file is indexed)
// and the hand-over of the viewer's messages and its end to the GUI thread.
#pragma once

#include <string>

#include <wx/panel.h>

class PageItem;

namespace wxw {

class PDEPanel;
class SelectList;
class SidePanelWindow;
class ViewThread;

class ViewPage : public wxPanel {
public:
  explicit ViewPage(PageItem* item);
  ~ViewPage() override;

  // Starts the viewer on the tab's file and asks it to load (command 0).
  void start();
  // Asks the viewer to close the file and the tab (command 7).
  void force_close();
  // Shows the selector modally; a pick sends the select command. False without one or on cancel.
  bool select_frame();
  // The state-file lines of the page: its panes, "groups <n>" once the selector is built
  // (one per group of the file), the side panel's lines.
  void describe(std::string& out) const;

  PDEPanel* plot_panel() const { return plot_panel_; }
  SidePanelWindow* side_panel() const { return side_panel_; }
  ViewThread* viewer() const { return viewer_; }
  SelectList* selector() const { return selector_; }
  int current_group() const { return current_group_; }
  void set_current_group(int g) { current_group_ = g; }

private:
  void closed();

  PageItem* item_;
  PDEPanel* plot_panel_ = nullptr;
  SidePanelWindow* side_panel_ = nullptr;
  ViewThread* viewer_ = nullptr;
  SelectList* selector_ = nullptr;
  int current_group_ = 0;
};

}  // namespace wxw
