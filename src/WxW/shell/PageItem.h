// The desktop job tab record: a panel of the notebook and, at the same time, the record that
// ties the tab's file path to its editor (and, for script jobs, its job thread and run page).
// All records form one process-wide chain in creation order; linking and unlinking take the
// chain lock. Records are made and destroyed on the GUI thread.
#pragma once

#include <cstdint>

#include <wx/panel.h>
#include <wx/sizer.h>

#include "base/BString.h"

class PDEThread;
namespace wxw { class EditPage; class RunPage; class ViewPage; }

class PageItem : public wxPanel {
public:
  static constexpr const char* prior_link_error = "PageItem link error prior->next != this\n";
  static constexpr const char* next_link_error = "PageItem link error next->prior != this\n";
  static constexpr const char* remove_failed = "Exception in PageItem remove \n";

  // Mode flags.
  static constexpr int EDIT = 1, PLOT = 2, RUN = 4, IDLE = 8;
  // Job kinds.
  static constexpr int script_job = 1, view_job = 2, text_job = 3;

  // Builds the panel as a child of parent, splits the path and appends the record to the chain.
  PageItem(wxWindow* parent, const BString& path);
  // Unlinks the record, then deletes the editor (the toolkit deletes the remaining children).
  ~PageItem() override;

  // Unlinks the record from the chain. Both links are checked before either changes, so a
  // failed unlink leaves the chain whole; then "Exception in PageItem remove \n" is logged
  // and the result is null.
  PageItem* remove();
  // Unlinks and frees a record; a record that could not be unlinked is still reachable
  // through the chain, so it is not freed and false is returned.
  static bool destroy(PageItem* item);
  // Links an unlinked record at the end of the chain.
  void append();
  bool linked() const { return linked_; }

  // The first record of the chain, null when no tab is open.
  static PageItem* head();

  int16_t owner = 0;
  BString path, folder, name, extension;
  int32_t kind = 0;
  int32_t state_code = 0;
  int32_t mode = 0;
  uint8_t hidden = 0;
  PDEThread* job = nullptr;     // the script job's thread (run with the run page)
  wxw::EditPage* editor = nullptr;
  wxw::RunPage* run_page = nullptr;  // script jobs: the job log while and after a run
  wxw::ViewPage* view_page = nullptr;  // plot-file views: the plot panel and the viewer thread
  wxBoxSizer* sizer = nullptr;
  PageItem* next = nullptr;
  PageItem* prior = nullptr;

private:
  void link_last();
  bool linked_ = false;
};
