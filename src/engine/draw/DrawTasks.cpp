// Handlers of the drawing tasks and the poster's side: the task carries a result record in
// pointer 3 through which an error of the task travels back to the waiting poster.
#include "draw/DrawTasks.h"

#include <exception>

#include "base/Semaphore.h"
#include "base/ThreadTable.h"
#include "draw/Drawing.h"
#include "draw/PageList.h"
#include "text/BFile.h"

namespace {

// What the front-end thread hands back to the poster.
struct DrawTaskResult {
  std::exception_ptr error;
  bool ok = true;
};

// Runs body and keeps its error for the poster, so that the dispatcher releases the poster
// normally and the poster raises the error itself.
template <class F>
void keep_error(const TaskRecord& r, F body) {
  auto* result = static_cast<DrawTaskResult*>(r.pointer3);
  try {
    body();
  } catch (...) {
    if (!result) throw;
    result->error = std::current_exception();
  }
}

void write_plot_task(const TaskRecord& r) {
  keep_error(r, [&] { static_cast<Drawing*>(r.pointer1)->write_lists(*static_cast<BFile*>(r.pointer2), r.integer1); });
}

void swap_page_task(const TaskRecord& r) {
  keep_error(r, [&] { static_cast<PageList*>(r.pointer1)->swap_lists(); });
}

void merge_page_task(const TaskRecord& r) {
  keep_error(r, [&] { static_cast<PageList*>(r.pointer1)->merge_lists(); });
}

void delete_page_task(const TaskRecord& r) {
  keep_error(r, [&] { static_cast<PageList*>(r.pointer1)->delete_lists(); });
}

// Integer 2 carries the page width above the line-width option's byte.
void export_page_task(const TaskRecord& r) {
  keep_error(r, [&] {
    const bool ok = static_cast<Drawing*>(r.pointer1)->export_page(static_cast<const char*>(r.pointer2), r.integer1,
                                                                     r.integer2 >> 8, r.integer2 & 0xFF);
    if (auto* result = static_cast<DrawTaskResult*>(r.pointer3)) result->ok = ok;
  });
}

}  // namespace

bool post_draw_task(int code, void* p1, int i1, void* p2, int i2, const char* owner) {
  Semaphore reply;
  DrawTaskResult result;
  task_list().push(code, p1, i1, p2, i2, &result, &reply, current_thread_index(-1));
  reply.wait(owner);
  if (result.error) std::rethrow_exception(result.error);
  return result.ok;
}

void install_draw_tasks(TaskList& list) {
  list.set_handler(task_write_plot, write_plot_task);
  list.set_handler(task_swap_page, swap_page_task);
  list.set_handler(task_merge_page, merge_page_task);
  list.set_handler(task_delete_page, delete_page_task);
  list.set_handler(task_export_page, export_page_task);
}

namespace {
// The process list knows the drawing tasks from the start.
[[maybe_unused]] const bool installed = (install_draw_tasks(task_list()), true);
}  // namespace
