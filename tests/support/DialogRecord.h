// Test helper: the texts of the pause, message and halt boxes the quiet front-end stub was
// asked to show, in order (tests clear them before they start).
#pragma once

#include <string>
#include <utility>
#include <vector>

inline std::vector<std::string>& paused_texts() {
  static std::vector<std::string> texts;
  return texts;
}

// The message, warning and halt boxes the stub was asked to show, as "askok <title>: <text>",
// "warning <title>: <text>" and "halt <title>: <text>", in order.
inline std::vector<std::string>& dialog_texts() {
  static std::vector<std::string> texts;
  return texts;
}

// Scripted answers of yes/no questions (1 yes, 0 no), taken in order; when none is left the
// question takes its default. The questions asked are recorded in order.
inline std::vector<int>& scripted_answers() {
  static std::vector<int> answers;
  return answers;
}
// Scripted replies of number prompts, taken in order; when none is left the value stays.
inline std::vector<double>& scripted_numbers() {
  static std::vector<double> numbers;
  return numbers;
}
inline std::vector<std::string>& asked_questions() {
  static std::vector<std::string> questions;
  return questions;
}

// The side panel's rows (label, value) as the stub keeps them, row 1 first.
inline std::vector<std::pair<std::string, std::string>>& side_panel_rows() {
  static std::vector<std::pair<std::string, std::string>> rows;
  return rows;
}

// The label of every line the stub's side panel appended, in order (lines later cleared too).
inline std::vector<std::string>& side_panel_appended() {
  static std::vector<std::string> labels;
  return labels;
}

// The stub's lines of resize and gauge calls: "resizesidepanel <flags> <n>" and
// "progress <op> <text or -> <n>", in order.
inline std::vector<std::string>& side_panel_calls() {
  static std::vector<std::string> calls;
  return calls;
}

class StatusPlot;
// The stub panel's history plot of a kind (StatusPlot::Kind), made anew by
// reset_side_panel_plots.
StatusPlot& side_panel_plot(int kind);
void reset_side_panel_plots();
// What the stub's PDEPanel::sidepanel hands a job (null: the job has no side panel).
inline void*& stub_side_panel() {
  static void* panel = nullptr;
  return panel;
}
class Drawing;
class DebugMesh;
// What the stub side panel gives as its Mesh pane drawing (null: none).
inline Drawing*& stub_mesh_drawing() {
  static Drawing* drawing = nullptr;
  return drawing;
}
// What the stub's PDEPanel::debugmesh hands a job (null: the page has no drawer).
inline DebugMesh*& stub_debug_mesh() {
  static DebugMesh* drawer = nullptr;
  return drawer;
}
