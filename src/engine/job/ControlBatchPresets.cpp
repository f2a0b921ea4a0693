// The controls a member of a batch run takes from the batch parent's record before its own
// SELECT section is read: the accuracy, mesh, solver and plot settings the parent chose.
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "job/Control.h"
#include "job/PDEThread.h"
#include "problem/PDEData.h"
#include "problem/SelectorSettings.h"

namespace Control {

// Settings are copied one by one, so a setting not listed here, such as MODES or REGRID, stays as
// the member's record already has it.
void batch_presets(PDEData* p, const PDEData* parent) {
  TraceGuard trace(find_thread_record(-1), "Control::batch_presets");
  if (!p || !parent) return;
  // The worker count sits on the job thread, not the record, so it passes on only when both
  // records have a thread.
  if (p->thread && parent->thread) p->thread->threads = parent->thread->threads;
  // check_select_override recomputes errlim from this default when the script defines no limit, so
  // copying errlim alone would not last past the grid stage.
  p->errlim_default = parent->errlim_default;
  p->errlim = parent->errlim;
  p->xerrlim = parent->xerrlim;
  p->terrlim = parent->terrlim;
  p->ERRLIM = parent->ERRLIM;
  p->working_order = parent->working_order;
  p->GROW2D = parent->GROW2D;
  p->GROW3D = parent->GROW3D;
  p->AUTOMESH = parent->AUTOMESH;
  p->AUTOTRANSFER = parent->AUTOTRANSFER;
  p->NOTIPS = parent->NOTIPS;
  p->PAINTED = parent->PAINTED;
  p->CONTOURS = parent->CONTOURS;
  p->LOGLIMIT = parent->LOGLIMIT;
  SelectorSettings& s = p->settings;
  const SelectorSettings& from = parent->settings;
  // Without an order definition, the grid stage takes working_order from here again.
  s.ORDER = from.ORDER;
  // A copied 0 is filled in by sizes for the member's own dimension, 12 in 3D; a nonzero value
  // stays.
  s.NGRID = from.NGRID;
  s.GRIDARC = from.GRIDARC;
  s.ASPECT = from.ASPECT;
  s.RELAX2 = from.RELAX2;
  s.RELAX3 = from.RELAX3;
  s.PAINTGRID = from.PAINTGRID;
  s.PAINTREGIONS = from.PAINTREGIONS;
  s.PREPLOT = from.PREPLOT;
  s.DOPLOTTHREADS = from.DOPLOTTHREADS;
  s.STAGGER = from.STAGGER;
  s.NEWTON = from.NEWTON;
  s.ERROR_THRESHOLD = from.ERROR_THRESHOLD;
  s.ERROR_WEIGHT = from.ERROR_WEIGHT;
  // Zero or below lets sizes choose by the member's MODES: 1e-6 with modes, otherwise 1e-4.
  s.OVERSHOOT = from.OVERSHOOT;
  s.DEGRADECG = from.DEGRADECG;
  s.ITERATE = from.ITERATE;
  s.UPFACTOR = from.UPFACTOR;
  s.LINUPDATE = from.LINUPDATE;
  s.TORDER = from.TORDER;
  s.ENORM = from.ENORM;
  s.CONTOURGRID = from.CONTOURGRID;
  s.SURFACEGRID = from.SURFACEGRID;
  s.VECTORGRID = from.VECTORGRID;
  s.ELEVATIONGRID = from.ELEVATIONGRID;
  s.monochrome = from.monochrome;
  s.FULLBMATRIX = from.FULLBMATRIX;
  s.KEEPDB = from.KEEPDB;
}

}  // namespace Control
