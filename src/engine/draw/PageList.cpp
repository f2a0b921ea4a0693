// Page lists: creation, swap and merge of all five lists, deletion and export page areas.
#include "draw/PageList.h"

#include "base/ThreadTable.h"
#include "draw/DrawTasks.h"

namespace {
// Five display lists of one page are created together, and their swap, merge and deletion are kept
// on the front-end thread. Each hand-over method runs the work at once when called there; from
// another thread it posts a draw task carrying the page pointer. Deletion leaves null pointers, so
// the other methods test each list before using it.
bool on_front_end_thread() { return is_thread_owner(gui_thread_index); }
}  // namespace

PageList::PageList()
    : data_list(std::make_unique<DrawList>()),
      label_list(std::make_unique<DrawList>()),
      header_list(std::make_unique<DrawList>()),
      footer_list(std::make_unique<DrawList>()),
      glbox_list(std::make_unique<DrawList>()) {}

void PageList::destruct() {
  // With all five pointers already empty nothing is posted, so the destructor adds no second task
  // after an earlier destruct or delete_lists.
  if (!data_list && !label_list && !header_list && !footer_list && !glbox_list) return;
  if (on_front_end_thread())
    delete_lists();
  else
    post_draw_task(task_delete_page, this, 0, nullptr, 0, "PageList::destruct");
}

void PageList::hand_over_swap() {
  if (on_front_end_thread())
    swap_lists();
  else
    post_draw_task(task_swap_page, this, 0, nullptr, 0, "PageList::swap_lists");
}

void PageList::hand_over_merge() {
  if (on_front_end_thread())
    merge_lists();
  else
    post_draw_task(task_merge_page, this, 0, nullptr, 0, "PageList::merge_lists");
}

void PageList::delete_lists() {
  for (auto* l : {&data_list, &label_list, &header_list, &footer_list, &glbox_list}) l->reset();
}

void PageList::swap_lists() {
  each([](DrawList& l) { l.swap(); });
}

void PageList::merge_lists() {
  each([](DrawList& l) { l.merge(); });
}

void PageList::free_display_lists() {
  each([](DrawList& l) { l.free_display(); });
}

void PageList::outline(FILE* file, const char* title) const {
  fprintf(file, "%s PageList Outline %p\n", title, static_cast<const void*>(this));
  const struct { const std::unique_ptr<DrawList>* list; const char* name; } lists[] = {
      {&data_list, "DataList"},     {&label_list, "LabelList"}, {&header_list, "HeaderList"},
      {&footer_list, "FooterList"}, {&glbox_list, "GLBoxList"}};
  for (const auto& l : lists)
    if (*l.list) (*l.list)->outline(file, l.name);
}

void PageList::set_export_viewports() {
  // The areas are fractions of the page with y counted upward, so the header's 0.94 to 1 is the
  // top strip. The GLBox list gets no area.
  if (data_list) data_list->set_viewport(0.02f, 0.09f, 0.66f, 0.94f);
  if (label_list) label_list->set_viewport(0.66f, 0.09f, 1.0f, 0.94f);
  if (header_list) header_list->set_viewport(0.0f, 0.94f, 1.0f, 1.0f);
  if (footer_list) footer_list->set_viewport(0.0f, 0.0f, 1.0f, 0.09f);
}

void PageList::reset_viewports() {
  // The GLBox list is left out here because set_export_viewports does not change it either.
  for (auto* l : {&data_list, &label_list, &header_list, &footer_list})
    if (*l) (*l)->set_viewport(0, 0, 1, 1);
}
