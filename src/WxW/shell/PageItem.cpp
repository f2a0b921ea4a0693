// The desktop job tab records and their chain.
#include "shell/PageItem.h"

#include "base/Mutex.h"
#include "base/ProgramLog.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "problem/FrontEnd.h"
#include "shell/EditPage.h"

namespace {
PageItem* chain_head = nullptr;
// The lock is made at its first use, so it exists however early a record is created.
Mutex& chain_lock() {
  static Mutex lock;
  return lock;
}
}  // namespace

PageItem* PageItem::head() { return chain_head; }

PageItem::PageItem(wxWindow* parent, const BString& given)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel") {
  TRACE_ROUTINE("PageItem::PageItem");
  SetName("PageItem");
  // Read before locking, because the lock call is given the owner's index.
  owner = current_thread_index(-1);
  chain_lock().lock("PageItem", owner);
  split_path(given.c_str(), folder, name, extension, '/');
  path.assign(given);
  SetLabel(wxString::FromUTF8(name.c_str()));
  link_last();
  Show();
  chain_lock().unlock("PageItem");
}

// The caller must hold the chain lock. With A and B linked, adding C sets B's next to C and C's
// prior to B.
void PageItem::link_last() {
  next = prior = nullptr;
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

void PageItem::append() {
  // Linking a record twice would damage the chain: in A, B, C a second link of A would clear its
  // next and then point A at itself.
  if (linked_) return;
  chain_lock().lock("PageItem::append", current_thread_index(-1));
  link_last();
  chain_lock().unlock("PageItem::append");
}

// The record stays allocated and can be linked again with append. Taking B out of A, B, C leaves A
// and C pointing at each other.
PageItem* PageItem::remove() {
  TRACE_ROUTINE("PageItem::remove");
  chain_lock().lock("PageItem::remove", current_thread_index(-1));
  PageItem* result = this;
  try {
    check_gui_thread("PageItem::remove");
    if (prior && prior->next != this) Exec_Error(prior_link_error);
    if (next && next->prior != this) Exec_Error(next_link_error);
    if (prior)
      prior->next = next;
    else if (chain_head == this)
      chain_head = next;
    if (next) next->prior = prior;
    next = prior = nullptr;
    linked_ = false;
  } catch (...) {
    // The exception ends here, so the unlock below runs on failure too.
    log_line("%s", remove_failed);
    result = nullptr;
  }
  chain_lock().unlock("PageItem::remove");
  return result;
}

// A null item counts as done. The record must be unlinked first, and the pointer is dead after a
// true result.
bool PageItem::destroy(PageItem* item) {
  if (!item) return true;
  if (item->linked_ && !item->remove()) return false;
  item->Destroy();
  return true;
}

PageItem::~PageItem() {
  TRACE_ROUTINE("PageItem::~PageItem");
  if (linked_) remove();
  // Deleted here, ahead of the base destructor that deletes the children still left.
  delete editor;
  editor = nullptr;
}
