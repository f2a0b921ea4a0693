// Restyling a 10,000-line script: the whole editor event (text read in place, the colouring
// pass, styles handed back in one call), the pass alone and the control's share alone (the
// same styles handed back without a pass), beside one in-memory scan of the same bytes.
// Needs an X display: run it through tests/support/gui-session.sh.
#include "GuiBench.h"
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "shell/EditPage.h"
#include "shell/PrintSettings.h"
#include "shell/ScriptStyles.h"

namespace {

// The example script repeated to 10,000 lines.
const std::string& script() {
  static const std::string text = [] {
    std::ifstream in(EXAMPLES_DIR "/poisson_square.pde");
    std::stringstream whole;
    whole << in.rdbuf();
    std::vector<std::string> lines;
    std::string line;
    std::istringstream split(whole.str());
    while (std::getline(split, line)) lines.push_back(line);
    std::string out;
    for (size_t i = 0; i < 10000; ++i) out += lines[i % lines.size()] + "\n";
    return out;
  }();
  return text;
}

void BM_ByteScan(benchmark::State& state) {
  const std::string& text = script();
  for (auto _ : state) {
    unsigned sum = 0;
    for (char c : text) sum += static_cast<unsigned char>(c);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_StylePass(benchmark::State& state) {
  const std::string& text = script();
  std::vector<char> styles;
  for (auto _ : state) {
    wxw::style_script(text, styles);
    benchmark::DoNotOptimize(styles.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_EditorRestyle(benchmark::State& state) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
  auto* editor = new wxw::EditPage(frame, wxID_ANY, wxDefaultPosition, wxSize(600, 400), 0);
  editor->SetText(wxString::FromUTF8(script()));
  for (auto _ : state) {
    editor->ClearDocumentStyle();
    editor->Colourise(0, -1);  // one style-needed event: the whole text
  }
  benchmark::DoNotOptimize(editor->GetStyleAt(100));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script().size()));
  frame->Destroy();
}

// The floor under an event: clearing the styles and taking them back cost the control a pass
// over its own style bytes each, whatever the colouring does.
void BM_ControlStyling(benchmark::State& state) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
  auto* editor = new wxw::EditPage(frame, wxID_ANY, wxDefaultPosition, wxSize(600, 400), 0);
  editor->SetText(wxString::FromUTF8(script()));
  std::vector<char> styles;
  wxw::style_script(script(), styles);
  for (auto _ : state) {
    editor->ClearDocumentStyle();
    editor->StartStyling(0);
    editor->SetStyleBytes(static_cast<int>(styles.size()), styles.data());
  }
  benchmark::DoNotOptimize(editor->GetStyleAt(100));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script().size()));
  frame->Destroy();
}

BENCHMARK(BM_ByteScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StylePass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorRestyle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ControlStyling)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) return 1;
  wxTheApp->CallOnInit();
  wxw::make_fonts(false);
  const int status = gui_bench::run_benchmarks(argc, argv);
  wxEntryCleanup();
  return status;
}
