// The editor's find and replace: one search step selects a match; Replace acts on the match
// of the last search; Replace All replaces from there on. Positions and lengths are the
// control's UTF-8 byte counts, so texts outside ASCII replace exactly their bytes.
#include <cstdio>
#include <memory>

#include "base/BString.h"
#include "base/ProgramLog.h"
#include "base/TraceGuard.h"
#include "shell/Dialog.h"
#include "shell/EditPage.h"
#include "shell/FindReplaceDialog.h"

namespace wxw {

namespace {

int utf8_length(const wxString& text) { return static_cast<int>(text.utf8_str().length()); }

int control_flags(int flags) {
  int f = 0;
  if (flags & wxFR_WHOLEWORD) f |= wxSTC_FIND_WHOLEWORD;
  if (flags & wxFR_MATCHCASE) f |= wxSTC_FIND_MATCHCASE;
  return f;
}

}  // namespace

void EditPage::findreplace_evt() {
  TRACE_ROUTINE("EditPage::findreplace_evt");
  if (find_dialog_) {
    close_find_dialog();
    return;
  }
  try {
    if (!find_data_) find_data_ = std::make_unique<wxFindReplaceData>(wxFR_DOWN);
    BString folder, base, extension;
    split_path(path_.c_str(), folder, base, extension, '/');
    wxString title;
    title.Printf("Find and Replace <%s>", wxString::FromUTF8(base.c_str()));
    find_dialog_ = new FindReplaceDialog(this, find_data_.get(), title);
    find_dialog_->Show();
    found_ = false;
  } catch (...) {
    char line[1200];
    std::snprintf(line, sizeof line, "Find_evt failure.  FindDLG=%p FindData=%p filename=%s\n",
                  static_cast<void*>(find_dialog_), static_cast<void*>(find_data_.get()), path_.c_str());
    log_line("%s", line);
    found_ = false;
    find_dialog_ = nullptr;
  }
}

// The dialog is a child window and dies after the editor's members: it must not reach the
// find data then.
EditPage::~EditPage() {
  if (find_dialog_) find_dialog_->detach();
}

void EditPage::close_find_dialog() {
  if (!find_dialog_) return;
  FindReplaceDialog* dialog = find_dialog_;
  find_dialog_ = nullptr;
  // The window goes at the next idle time; the next dialog may open before that.
  dialog->detach();
  dialog->Destroy();
}

int EditPage::search_at(const wxString& text, int flags, int from) {
  const int length = GetLength();
  if (flags & wxFR_DOWN)
    SetTargetRange(from, length);
  else
    SetTargetRange(from < 0 ? 0 : from, 0);
  SetSearchFlags(control_flags(flags));
  const int at = SearchInTarget(text);
  if (at < 0) return -1;
  const int end = GetTargetEnd();
  GotoPos(end);
  SetSelection(at, end);
  EnsureCaretVisible();
  return at;
}

bool EditPage::search(const wxString& text, int flags) {
  const int end = GetSelectionEnd();
  const int from = (flags & wxFR_DOWN) ? end : end - utf8_length(text);
  return search_at(text, flags, from) >= 0;
}

bool EditPage::find_next(const wxString& text, int flags) {
  found_ = !text.empty() && search(text, flags);
  if (!found_) askok(this, "Message", "No More Matches.", Dialog::information, true);
  return found_;
}

void EditPage::replace_match(const wxString& replacement) {
  if (!found_) return;
  const int start = GetSelectionStart();
  ReplaceSelection(replacement);
  SetSelection(start, start + utf8_length(replacement));
  found_ = false;
}

void EditPage::find_then_replace(const wxString& text, const wxString& replacement, int flags) {
  find_next(text, flags);
  replace_match(replacement);
}

// Each later search starts outside the text just inserted: forward after it, backward before
// it (a match must end at or before its start). The search position moves on at every step,
// so the loop ends, and no inserted text is ever matched.
int EditPage::OnReplaceAll(const wxString& text, const wxString& replacement, int flags) {
  TRACE_ROUTINE("EditPage::OnReplaceAll");
  int count = 0;
  if (!found_) found_ = !text.empty() && search(text, flags);
  const int inserted = utf8_length(replacement);
  while (found_) {
    const int start = GetSelectionStart();
    ReplaceSelection(replacement);
    ++count;
    GotoPos(start + inserted);
    const int from = (flags & wxFR_DOWN) ? start + inserted : start;
    found_ = !text.empty() && search_at(text, flags, from) >= 0;
  }
  char message[64];
  std::snprintf(message, sizeof message, "%d Matches replaced.", count);
  askok(this, "Message", message, Dialog::information, true);
  return count;
}

}  // namespace wxw
