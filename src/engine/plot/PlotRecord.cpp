// The plot record of a drawn frame on the job's plot record file, from which the viewer
// replays a run: identity words, the title, the kind and the canvas's four display lists.
#include <climits>
#include <cstdint>
#include <cstdio>

#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "draw/DrawList.h"
#include "draw/PageList.h"
#include "plot/Plot.h"
#include "plot/PlotList.h"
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

namespace {

// An upper bound of the bytes write_pgx writes: identity, title, kind, and per display list
// its section words (every stored word once, a count escape per op at most one per block).
int64_t record_bound(const Plot& plot) {
  int64_t bytes = 8 + 2 + 2 + 2;
  bytes += plot.titles.length() >= 1 ? plot.titles[1].length() : 0;
  bytes += 24;  // the mode suffix of eigenvalue problems
  const PageList* page = plot.drawing.page.get();
  for (const DrawList* list : {page ? page->data_list.get() : nullptr, page ? page->label_list.get() : nullptr,
                               page ? page->header_list.get() : nullptr,
                               page ? page->footer_list.get() : nullptr}) {
    const int64_t blocks = list ? list->display_block_count() : 0;
    bytes += 4 * (blocks * (DrawBlock::capacity + 1) + 4);
  }
  return bytes;
}

// Points the problem's plot stream at another stream while a group is built.
class StreamRedirect {
public:
  StreamRedirect(PDEData& problem, BFile* stream) : problem_(problem), saved_(problem.plot_stream) {
    problem_.plot_stream = stream;
  }
  ~StreamRedirect() { problem_.plot_stream = saved_; }
  StreamRedirect(const StreamRedirect&) = delete;
  StreamRedirect& operator=(const StreamRedirect&) = delete;

private:
  PDEData& problem_;
  BFile* saved_;
};

Plot* listed_plot(PDEData& problem, int index) {
  if (!problem.plot_list || index < 1 || index > problem.plot_list->count) return nullptr;
  return (*problem.plot_list)[index];
}

}  // namespace

void Plot::write_eig_record() {
  TraceGuard trace(find_thread_record(-1), "Plot::write_eig_record");
  if (!problem || !problem->plot_stream) return;
  BFile& out = *problem->plot_stream;
  for (uint16_t word : {1, 1, 0, 1}) out.write_ushort(word);
  out.write_string(BString("Eigenvalues:"));
  out.write_ushort(0);
  drawing.writeplot(out, 1);
}

void Plot::write_group(PDEData& problem, const LVector& list, int count, Plot* lead) {
  TraceGuard trace(find_thread_record(-1), "Plot::write_group");
  BFile* target = problem.plot_stream;
  if (!target) return;
  int64_t bound = 40 + 2;
  for (int i = 1; i <= list.length; ++i)
    if (const Plot* plot = listed_plot(problem, list[i])) bound += record_bound(*plot);
  if (lead) bound += record_bound(*lead);
  // The group is built whole in memory and appended in one piece, so an error while a record
  // is written (a bad list, a failed hand-over) leaves the file without a torn group.
  BFile block;
  block.create_memory(static_cast<int>(std::min<int64_t>(bound, INT_MAX)));
  block.set_swap(target->swapped());
  {
    StreamRedirect redirect(problem, &block);
    problem.put_group(count);
    if (lead) lead->write_eig_record();
    for (int i = 1; i <= list.length; ++i)
      if (Plot* plot = listed_plot(problem, list[i])) plot->write_pgx();
    block.write_ushort(0);
  }
  target->write_bytes(block.memory_bytes(), block.memory_length());
  target->flush();
}
