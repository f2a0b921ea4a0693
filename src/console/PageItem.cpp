// The console job records and their chain.
#include "PageItem.h"

#include "base/ProgramLog.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "job/PDEThread.h"
#include "problem/FrontEnd.h"

namespace {
PageItem* chain_head = nullptr;
}  // namespace

PageItem* PageItem::head() { return chain_head; }

PageItem::PageItem(const BString& given) {
  TRACE_ROUTINE("PageItem::PageItem");
  thread_index = current_thread_index(-1);
  split_path(given.c_str(), folder, name, extension);
  path.assign(given);
  if (!chain_head) {
    chain_head = this;
  } else {
    PageItem* last = chain_head;
    while (last->next) last = last->next;
    last->next = this;
    prior = last;
  }
  linked_ = true;
}

PageItem* PageItem::remove() {
  TRACE_ROUTINE("PageItem::remove");
  try {
    check_gui_thread("PageItem::~PageItem");
    // Both links are checked before either changes, so a failed unlink leaves the chain whole.
    if (prior && prior->next != this) Exec_Error(prior_link_error);
    if (next && next->prior != this) Exec_Error(next_link_error);
    if (prior)
      prior->next = next;
    else if (chain_head == this)
      chain_head = next;
    if (next) next->prior = prior;
    next = prior = nullptr;
    linked_ = false;
    return this;
  } catch (...) {
    log_line("%s", remove_failed);
    return nullptr;
  }
}

bool PageItem::destroy(PageItem* item) {
  if (!item) return true;
  if (item->linked_ && !item->remove()) return false;
  delete item;
  return true;
}

PageItem::~PageItem() {
  TRACE_ROUTINE("PageItem::~PageItem");
  if (linked_) remove();
  job.reset();
}
