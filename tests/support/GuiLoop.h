// Test helpers for the in-process GUI tests: run the event loop until a condition holds,
// find a shown window by its class, read a message box and press its buttons as a person would.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

// Runs the event loop until done() holds or seconds pass; false on the time limit.
inline bool run_until(const std::function<bool()>& done, double seconds = 10) {
  if (done()) return true;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  bool met = false;
  wxEventLoop loop;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (done()) met = true;
    if (met || std::chrono::steady_clock::now() > limit) loop.Exit();
  });
  timer.Start(5);
  loop.Run();
  timer.Stop();
  return met;
}

// The shown top-level windows of type T, oldest first.
template <class T>
std::vector<T*> shown_windows() {
  std::vector<T*> found;
  for (wxWindow* w : wxTopLevelWindows) {
    auto* t = dynamic_cast<T*>(w);
    if (t && t->IsShown()) found.push_back(t);
  }
  return found;
}

// The texts shown in a message box, its labels one after another.
inline std::string box_text(wxWindow* box) {
  std::string text;
  for (wxWindow* child : box->GetChildren())
    if (auto* label = dynamic_cast<wxStaticText*>(child)) text += std::string(label->GetLabel().utf8_str());
  return text;
}

// Clicks the button with id in window: the button's own click event, as a mouse click
// sends it. False when the window has no such button.
inline bool press(wxWindow* window, int id) {
  auto* button = dynamic_cast<wxButton*>(window->FindWindow(id));
  if (!button) return false;
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
  return true;
}

// Runs action once the event loop of the next modal box is running.
inline void when_modal(std::function<void()> action) { wxTheApp->CallAfter(std::move(action)); }

// While it lives, answers every shown window of type T as it appears (checked every 5 ms),
// with act(window, n) for the n-th one (from 0); act must end or hide the window.
template <class T>
class Answerer {
public:
  explicit Answerer(std::function<void(T*, int)> act) : act_(std::move(act)) {
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      for (T* window : shown_windows<T>()) act_(window, count_++);
    });
    timer_.Start(5);
  }
  ~Answerer() { timer_.Stop(); }
  int count() const { return count_; }

private:
  std::function<void(T*, int)> act_;
  wxTimer timer_;
  int count_ = 0;
};
