// Message boxes: the buttons' answers, the default caption, the quiet rules, "Edit" of a
// pause, the boxes of worker threads (eight at once, each answer only after its box is
// gone, the close box releases a worker), the number prompt and its thread check.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include <wx/textdlg.h>

#include "base/GlobalData.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "problem/FrontEnd.h"
#include "shell/Dialog.h"
#include "shell/MainWindow.h"
#include "shell/PageStack.h"
#include "shell/innerDialog.h"
#include "support/FnThread.h"
#include "support/GuiLoop.h"

namespace {

using wxw::innerDialog;

// The main window and its notebook (whose idle handler runs the task queue).
class DialogTest : public testing::Test {
protected:
  void SetUp() override {
    frame_ = new wxw::MainWindow(wxw::DisplayArea{0, 0, 800, 600}, "Varnoke8");
    global_data().notebook = new wxw::PageStack(frame_);
    frame_->Show();
    global_data().quiet = 0;
  }
  void TearDown() override {
    global_data().quiet = 0;
    frame_->Destroy();
    global_data().notebook = nullptr;
    run_until([] { return wxw::main_frame() == nullptr; }, 2);
  }
  wxw::MainWindow* frame_ = nullptr;
};

// The one shown message box and its caption, text and button labels.
innerDialog* the_box() {
  const std::vector<innerDialog*> boxes = shown_windows<innerDialog>();
  return boxes.size() == 1 ? boxes[0] : nullptr;
}

struct ButtonCase {
  int id;
  int answer;
};

TEST_F(DialogTest, ModalButtonsAnswerOneTwoThree) {
  const ButtonCase cases[] = {{5103, 1}, {5104, 2}, {5101, 3}};
  for (const ButtonCase& c : cases) {
    wxString caption, text;
    int buttons = 0;
    when_modal([&] {
      innerDialog* box = the_box();
      ASSERT_NE(box, nullptr);
      caption = box->GetTitle();
      for (int id : {5103, 5104, 5101}) buttons += box->FindWindow(id) != nullptr;
      EXPECT_TRUE(press(box, c.id));
    });
    wxw::Dialog record(frame_, nullptr, "Which one?", wxw::Dialog::question, "A", "B", "C", true);
    EXPECT_EQ(record.RunDialog(), c.answer) << c.id;
    EXPECT_EQ(caption, "Varnoke");
    EXPECT_EQ(buttons, 3);
  }
}

TEST_F(DialogTest, OperationsMapTheirAnswers) {
  // askyesno: YES is true, NO false; yesnodlg passes 1 and 2, the third button is 3.
  wxString labels;
  when_modal([&] {
    innerDialog* box = the_box();
    ASSERT_NE(box, nullptr);
    labels = box->FindWindow(5103)->GetLabel() + "/" + box->FindWindow(5104)->GetLabel();
    EXPECT_EQ(box->FindWindow(5101), nullptr);
    press(box, 5103);
  });
  EXPECT_TRUE(wxw::askyesno(frame_, "Q", "Go on?", false, wxw::Dialog::question, true));
  EXPECT_EQ(labels, "YES/NO");
  when_modal([&] { press(the_box(), 5104); });
  EXPECT_FALSE(wxw::askyesno(frame_, "Q", "Go on?", true, wxw::Dialog::question, true));
  when_modal([&] { press(the_box(), 5101); });
  EXPECT_EQ(wxw::yesnodlg(frame_, "Q", "Which?", "One", "Two", "Three", true), 3);
  when_modal([&] { press(the_box(), 5104); });
  EXPECT_EQ(wxw::yesnodlg(frame_, "Q", "Which?", "One", "Two", "Three", true), 2);
  // The close box of a box without a third button: the toolkit's cancel, never yes.
  when_modal([&] { the_box()->Close(); });
  EXPECT_FALSE(wxw::askyesno(frame_, "Q", "Go on?", true, wxw::Dialog::question, true));
  // pause_quit: Continue returns, Edit raises category 255.
  when_modal([&] { press(the_box(), 5103); });
  EXPECT_NO_THROW(wxw::pause_quit(frame_, nullptr, "Paused", true));
  when_modal([&] { press(the_box(), 5104); });
  try {
    wxw::pause_quit(frame_, nullptr, "Paused", true);
    ADD_FAILURE() << "Edit did not stop";
  } catch (const RTException& e) {
    EXPECT_EQ(e.category(), 255);
  }
}

TEST_F(DialogTest, QuietModeShowsNothing) {
  global_data().quiet = 1;
  // A box would wait for ever here: nothing answers it.
  wxw::askok(frame_, "T", "text", 1, true);
  wxw::warning(frame_, "T", "text", true);
  wxw::halt(frame_, "T", "text", true);
  EXPECT_TRUE(wxw::askyesno(frame_, "T", "q", true, 3, true));
  EXPECT_FALSE(wxw::askyesno(frame_, "T", "q", false, 3, true));
  EXPECT_EQ(wxw::yesnodlg(frame_, "T", "q", "a", "b", "c", true), 0);
  EXPECT_NO_THROW(wxw::pause_quit(frame_, "T", "q", true));
  double value = 2.5;
  EXPECT_TRUE(wxw::Get_Double(frame_, &value, "Caption", "Message"));
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(wxw::live_boxes.load(), 0);
}

// Eight workers ask at once; each box is answered with its own button, and each worker
// reads its answer only once its window is deleted on the GUI thread.
TEST_F(DialogTest, WorkerBoxesGoThroughTheGuiThread) {
  constexpr int workers = 8;
  std::atomic<int> finished{0};
  std::atomic<int> gone_before_answer{0};
  std::vector<int> answers(workers, 0);
  std::vector<std::unique_ptr<FnThread>> threads;
  for (int w = 0; w < workers; ++w) {
    threads.push_back(std::make_unique<FnThread>([&, w] {
      char text[32];
      snprintf(text, sizeof text, "worker %d", w);
      wxw::Dialog record(nullptr, "Worker", text, wxw::Dialog::question, "One", "Two", "Three", true);
      answers[w] = record.RunDialog();
      if (record.window == nullptr) ++gone_before_answer;
      ++finished;
    }));
    ASSERT_EQ(threads.back()->start(), 0);
  }
  ASSERT_TRUE(run_until([] { return shown_windows<innerDialog>().size() == workers; }));
  EXPECT_EQ(wxw::live_boxes.load(), workers);
  // Box of worker w gets button w % 3 (worker 7: the close box, no button).
  for (innerDialog* box : shown_windows<innerDialog>()) {
    wxString text;
    for (wxWindow* child : box->GetChildren())
      if (child->GetName() == "staticText") text = child->GetLabel();
    long w = -1;
    ASSERT_TRUE(text.AfterLast(' ').ToLong(&w));
    if (w == 7) box->Close();
    else press(box, (w % 3 == 0) ? 5103 : (w % 3 == 1) ? 5104 : 5101);
  }
  ASSERT_TRUE(run_until([&] { return finished.load() == workers; }));
  for (auto& t : threads) t->wait();
  for (int w = 0; w < workers; ++w) EXPECT_EQ(answers[w], w == 7 ? 3 : w % 3 + 1) << w;
  EXPECT_EQ(gone_before_answer.load(), workers);
  EXPECT_EQ(wxw::live_boxes.load(), 0);
}

// A worker's box with two buttons closed by the window manager still releases its worker.
TEST_F(DialogTest, ClosedWorkerBoxWithoutThirdButtonAnswersThree) {
  std::atomic<int> answer{0};
  FnThread worker([&] {
    answer = wxw::yesnodlg(nullptr, nullptr, "close me", "One", "Two", nullptr, true);
  });
  ASSERT_EQ(worker.start(), 0);
  ASSERT_TRUE(run_until([] { return shown_windows<innerDialog>().size() == 1; }));
  the_box()->Close();
  ASSERT_TRUE(run_until([&] { return answer.load() != 0; }));
  worker.wait();
  EXPECT_EQ(answer.load(), 3);
}

TEST_F(DialogTest, GetDoubleShowsSixDigitsAndAsksUntilANumber) {
  std::vector<std::string> shown;
  // OK unedited; then a text that is no number (the box comes again with it), then Cancel,
  // which keeps the value.
  Answerer<wxTextEntryDialog> answer([&](wxTextEntryDialog* entry, int n) {
    shown.push_back(std::string(entry->GetValue().utf8_str()));
    if (n == 1) entry->SetValue("1.5x");
    entry->EndModal(n == 2 ? wxID_CANCEL : wxID_OK);
  });
  double value = 0.000123456789;
  EXPECT_TRUE(wxw::Get_Double(frame_, &value, "Enter a numeric value", "Value:"));
  EXPECT_EQ(value, 0.000123457);
  value = 7;
  EXPECT_TRUE(wxw::Get_Double(frame_, &value, "Enter a numeric value", "Value:"));
  EXPECT_EQ(value, 7);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], "0.000123457");
  EXPECT_EQ(shown[1], "7");
  EXPECT_EQ(shown[2], "1.5x");
}

TEST_F(DialogTest, GetDoubleOffTheGuiThreadIsRefused) {
  std::string message;
  FnThread worker([&] {
    double value = 1;
    try {
      wxw::Get_Double(nullptr, &value, "c", "m");
    } catch (const RTException& e) {
      message = e.message() ? e.message() : "";
    }
  });
  ASSERT_EQ(worker.start(), 0);
  worker.wait();
  EXPECT_EQ(message, "Call Get_Double from wrong thread!");
}

// The engine's ASK USER: a job thread's number through task 48 and the GUI thread's box.
TEST_F(DialogTest, WorkerNumberComesThroughTaskFortyEight) {
  std::atomic<bool> done{false};
  wxString caption;
  Answerer<wxTextEntryDialog> answer([&](wxTextEntryDialog* entry, int) {
    caption = entry->GetTitle();
    entry->SetValue("0.25");
    entry->EndModal(wxID_OK);
  });
  double value = 1;
  FnThread worker([&] {
    Get_Double(nullptr, value, "Enter a numeric value", "p =");
    done = true;
  });
  ASSERT_EQ(worker.start(), 0);
  ASSERT_TRUE(run_until([&] { return done.load(); }));
  worker.wait();
  EXPECT_EQ(caption, "Enter a numeric value");
  EXPECT_EQ(value, 0.25);
}

}  // namespace
