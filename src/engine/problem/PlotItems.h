// The plot records as the equation analysis sees them: the expressions, point lists and
// report lists of every plot and export item, and the tables the analysis fills in. The
// records live with the plots, above the analysis; the problem's plot list answers through
// this interface.
#pragma once

#include <cstdint>

class LVector2;
class LVector;
class NVector;
class treeVECTOR;
class treeVECTOR2;

// One plot's members the analysis reads (written by the parser) and writes.
struct PlotItem {
  int kind = 0;
  const treeVECTOR* exprs = nullptr;       // the expressions as written
  treeVECTOR2* analysed = nullptr;         // [expression][region]
  LVector2* complexity = nullptr;          // [expression][region] node counts, -1 not analysed
  NVector* fits = nullptr;                 // the FIT items the plot needs
  NVector* dependencies = nullptr;         // the parameters its expressions use
  uint8_t* regional = nullptr;             // one of them has regional definitions
  const treeVECTOR* points = nullptr;      // AT points
  LVector* point_tags = nullptr;           // per point: positive when named, then its mesh node
  const treeVECTOR2* reports = nullptr;    // the REPORT lists as written
  treeVECTOR2* analysed_reports = nullptr;
};

class PlotItems {
public:
  virtual ~PlotItems() = default;
  virtual int plot_count() const = 0;
  // Plot i, 1 .. plot_count().
  virtual PlotItem plot_item(int i) = 0;
  // The problem's report record (a plot record holding the problem's own report lists):
  // true with its members in out when the problem has one. Only the report lists and the
  // fit set are read.
  virtual bool report_item(PlotItem& out) {
    (void)out;
    return false;
  }
};
