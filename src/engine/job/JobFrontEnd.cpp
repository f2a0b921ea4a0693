// Recording fakes of the run page's front-end operations (the plot panel and the parse-error
// display come with the run page).
#include "job/JobFrontEnd.h"

#include "problem/FrontEndCalls.h"

namespace {
void record(std::string line) { record_front_end_call(std::move(line)); }
}  // namespace

// The PageStack operations are each program's own (desktop shell, console, tests' stub).

namespace PDEPanel {
void clearplotpanel(PageItem*, int relayout) { record("clearplotpanel " + std::to_string(relayout)); }
}  // namespace PDEPanel

namespace PDEPage {
void catch_parserror(PageItem*, const char* position, const char* message) {
  record(std::string("catch_parserror ") + (position ? position : "") + "|" + (message ? message : ""));
}
}  // namespace PDEPage


