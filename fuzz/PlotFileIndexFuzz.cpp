// libFuzzer target: any bytes as a stored plot file, indexed as the viewer does on opening it
// (byte-order probe, header checks, every group and its display lists). The pass ends with
// an index or a category-1 error; nothing crashes, hangs or allocates without bound.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "QuietLog.h"
#include "ScratchFile.h"
#include "base/RTException.h"
#include "plot/PlotFileIndex.h"
#include "text/BFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The index records file offsets: it reads a file, not a memory stream.
  static const ScratchFile file("plotindex-fuzz", "");
  file.write(data, size);
  BFile in;
  if (!in.open(1 << 16, file.path().c_str())) return 0;
  PlotFileIndex index;
  try {
    index.read_header(in, 8);
    index.index(in);
  } catch (const RTException& e) {
    if (e.category() != stop_exec) abort();
  }
  for (int g = 1; g <= index.group_count(); ++g) {
    if (index.group(g).plots.size() > static_cast<size_t>(index.header().plot_count)) abort();
    (void)index.selector_line(g);
  }
  return 0;
}
