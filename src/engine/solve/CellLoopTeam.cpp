// The cell-range count of the team cell loops.
#include "solve/CellLoopTeam.h"

#include <algorithm>

#include "base/ServiceThreadVector.h"

int cell_ranges(const ServiceThreadVector* team, int cells) {
  const int workers = team ? team->count() : 1;
  if (workers <= 1) return 1;
  const int most = std::min(workers * ranges_per_worker, ServiceThreadVector::max_shared_chunks);
  // The inner min keeps the lower bound from exceeding the upper when workers outnumber
  // max_shared_chunks; std::clamp is undefined for crossed bounds.
  return std::clamp(cells / cells_per_thread, std::min(workers, most), most);
}
