// The job thread's plot passes: monitors, plots and exports drawn for a list of plot indices,
// the plot-mesh preparation of a pass and the status line that ends every plot page.
#pragma once

#include <cstdint>

#include "base/BString.h"
#include "vector/LVector.h"

class Evaluator;
class PDEData;

namespace DoPlot {
constexpr const char* export_in_plotlist = "Export in plotlist";
constexpr const char* type_not_handled = "Plot type not handled in Show_Plots!";
constexpr const char* pause_text = "Pause";

// The millisecond clock of the monitor interval (GlobalData::clock_ms unless replaced).
extern uint32_t (*clock)();

// Draws the monitors of list unless the last pass ended less than `interval` ms ago (and
// BUSYMONITOR is off); returns the ms spent drawing, 0 when nothing was drawn.
int show_monitors(PDEData& problem, const LVector& list, unsigned interval);
// Draws the plots of list, then records every frame in the plot record file as one group.
void show_plots(PDEData& problem, const LVector& list);
// Runs the exports of list (mode by mode in an eigenvalue problem); records nothing.
void do_exports(PDEData& problem, const LVector& list);
// Collects the plot bases the listed plots need a plot mesh on (`mesh_bases`, `mesh_dims`,
// `mesh_base_plots`) and starts the progress gauge with bases + plots.
void get_mesh_list(PDEData& problem, const LVector& list, const char* label, Evaluator* eval);
// "name:  Cycle=..  Time=..  dt=.." (time-dependent) or "name:  Grid#n", then the basis order,
// node and cell counts and the RMS error.
void status_line(PDEData& problem, BString& text, BString& work);
}  // namespace DoPlot
