// The split-image list: pairs of halved boundary sides, records shifted as images are split.
#include "mesh/BoundarySplitList.h"

#include "problem/FrontEnd.h"

int BoundarySplit::add_pair(int cell_a, int side_a, int cell_b, int side_b) {
  if (sides >= 2) Exec_Error(BoundarySplitList::pair_overflow);
  const int i = ++sides;
  cellA[i] = cell_a;
  sideA[i] = static_cast<uint8_t>(side_a);
  cellB[i] = cell_b;
  sideB[i] = static_cast<uint8_t>(side_b);
  return i;
}

void BoundarySplitList::reset(int cleared) {
  for (int i = 0; i < cleared && i < slots; ++i) records[i].clear();
  count = 1;
}

void BoundarySplitList::insert(int limit) {
  // Six slots with slot 0 empty hold five records: a sixth would be written past the end.
  if (count >= slots - 1) Exec_Error(list_overflow);
  const int top = count < limit ? count : limit;
  for (int i = top; i >= 1; --i) records[i + 1] = records[i];
  records[1].clear();
  ++count;
}

void BoundarySplitList::rotate() {
  // With four records in use the fourth (now in slot 5) becomes the first.
  insert(5);
  records[1] = records[5];
  --count;
}

void BoundarySplitList::print(FILE* file, int shown, const char* title) const {
  if (!file) return;
  fprintf(file, "%s BoundarySplitList %p Nimage=%d\n", title ? title : "", static_cast<const void*>(this), count);
  const int n = shown > 0 && shown < count ? shown : count;
  for (int r = 1; r <= n && r < slots; ++r) {
    const BoundarySplit& b = records[r];
    fprintf(file, "Image %d Sides=%d Axis Nodes(%d,%d) Pindex=%d\n", r, b.sides, b.axis[0], b.axis[1], b.pindex);
    for (int p = 1; p <= b.sides && p <= 2; ++p)
      fprintf(file, " Cell and side A(%d,%d) B(%d,%d)\n", b.cellA[p], b.sideA[p], b.cellB[p], b.sideB[p]);
  }
}
