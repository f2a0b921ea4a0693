// The run-status pad's "Writing:" lines of an export file for as long as it is written:
// shown by the constructor, cleared by the destructor (also when the export raises).
#pragma once

#include "plot/Plot.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

class ReportedFile {
public:
  explicit ReportedFile(Plot& plot) : problem_(plot.problem), line_(plot.report_filename()) {}
  ~ReportedFile() {
    if (line_ > 0) SidePanel::clear_lines(problem_->side_panel, line_, false);
  }
  ReportedFile(const ReportedFile&) = delete;
  ReportedFile& operator=(const ReportedFile&) = delete;

private:
  PDEData* problem_;
  int line_;
};
