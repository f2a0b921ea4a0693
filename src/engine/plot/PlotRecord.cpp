// The plot record of a drawn frame on the job's plot record file, from which the viewer
// replays a run: identity words, the title, the kind and the canvas's four display lists.
#include <cstdio>

#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "plot/Plot.h"
#include "problem/PDEData.h"
#include "text/BFile.h"

void Plot::write_pgx() {
  TraceGuard trace(find_thread_record(-1), "Plot::write_pgx");
  if (!problem || !problem->plot_stream) return;
  BFile& out = *problem->plot_stream;
  out.write_ushort(static_cast<uint16_t>(record_id));
  out.write_ushort(static_cast<uint16_t>(plot_index));
  out.write_ushort(mode);
  out.write_ushort(static_cast<uint16_t>(sequence));
  BString title;
  if (titles.length() >= 1) title = titles[1];
  if (problem->eigenvalue_problem) {
    char number[24];
    std::snprintf(number, sizeof number, " #%d", static_cast<int>(mode));
    title.append_text(number);
  }
  out.write_string(title);
  out.write_ushort(1);  // attribute count: readers skip attributes they do not know
  out.write_ushort(static_cast<uint16_t>(kind));
  drawing.writeplot(out, record_id);
}
