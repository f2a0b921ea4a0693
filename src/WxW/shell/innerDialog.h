// The window of one message box: an icon and the text over a row of up to three buttons
// (5103, 5104, 5101 for the answers 1, 2, 3). Modal on the GUI thread; for a worker it is
// shown without a modal loop and a button posts the record's semaphore.
#pragma once

#include <wx/dialog.h>

namespace wxw {

class Dialog;

class innerDialog : public wxDialog {
public:
  static constexpr int first_id = 5103;   // wxID_YES
  static constexpr int second_id = 5104;  // wxID_NO
  static constexpr int third_id = 5101;   // wxID_CANCEL

  innerDialog(Dialog* record, bool modal);
  ~innerDialog() override;

  // Answers as if button 1, 2 or 3 was pressed (the buttons and the close box come here).
  void answer(int which);

private:
  void button_evt(wxCommandEvent& event);
  void close_evt(wxCloseEvent& event);
  void place();
  void lay_out();

  Dialog* record_;
  bool modal_;
  bool answered_ = false;
};

}  // namespace wxw
