// One page of a drawing: the Data, Label, Header, Footer and GLBox display lists sharing the
// page area, their hand-over from producer to window (swap, merge) and their deletion.
#pragma once

#include <cstdio>
#include <memory>

#include "draw/DrawList.h"

class PageList {
public:
  PageList();
  ~PageList() { destruct(); }
  PageList(const PageList&) = delete;
  PageList& operator=(const PageList&) = delete;

  // Deletes the lists. The window may be replaying them, so this runs on the front-end
  // thread: another thread hands it over (task 45) and waits.
  void destruct();
  // swap_lists and merge_lists on the front-end thread, handed over (tasks 43 and 44) from
  // any other thread, which waits until they have run.
  void hand_over_swap();
  void hand_over_merge();
  void delete_lists();
  void swap_lists();
  void merge_lists();
  void free_display_lists();
  void outline(FILE* file, const char* title) const;
  // The page areas of the four exported lists; reset_viewports restores the unit square.
  void set_export_viewports();
  void reset_viewports();

  std::unique_ptr<DrawList> data_list, label_list, header_list, footer_list, glbox_list;

private:
  template <class F>
  void each(F f) {
    for (auto* l : {&data_list, &label_list, &header_list, &footer_list, &glbox_list})
      if (*l) f(**l);
  }
};
