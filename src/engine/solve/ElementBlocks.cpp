// Construction, binding and the group-loading block store of an assembly worker's workspace.
#include "solve/ElementBlocks.h"

ElementBlocks::ElementBlocks() {
  lbige.name = "lbige";
  cv.name = "cv";
  lpose.name = "lpose";
  lnege.name = "lnege";
  jm.name = "jm";
  time_block.name = "tm";
  field_global.name = "fgm";
  motion[0].name = "xj";
  motion[1].name = "yj";
  motion[2].name = "zj";
  store.name = "blocks";
  empty.name = "BMatrix";
}

ElementBlocks::~ElementBlocks() = default;

void ElementBlocks::bind(ThreadIndex index) {
  thread = index;
  for (DMatrix* m : {&jm, &time_block, &field_global, &motion[0], &motion[1], &motion[2]})
    m->owner = index;
  store.owner = index;
  empty.owner = index;
}

void ElementBlocks::clear_store(int neq, int nn) {
  blocks = neq;
  store.Resize(neq * neq, nn, nn, neq * neq);
  store.fill(0.0);
  // The marks are resized only when neq changes, but refilled on every call, or blocks filled for
  // the previous cell would still count as filled.
  if (empty.I != neq || empty.J != neq) empty.Resize(neq, neq, neq);
  empty.Fill(1);
}

void ElementBlocks::add_block(int i, int j, const DMatrix& E) {
  // Indices start at 1 and blocks must already be set by clear_store: with 3 equations, block (2,
  // 3) is slice 6.
  store.add((i - 1) * blocks + j, E);
  empty(i, j) = 0;
}

void ElementBlocks::block_view(DMatrix& view, int i, int j) {
  // With 10 rows per slice, slice 6 starts at 5 * 10 + 1 = 51.
  view.SetView(store, ((i - 1) * blocks + j - 1) * store.slice_rows + 1, store.slice_rows);
}
