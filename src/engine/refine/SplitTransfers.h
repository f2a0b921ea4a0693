// The value transfers of a split pass, recorded while the splits run and carried out after
// them on the job's team. Each split notes its old cells before it changes them and its new
// cells with the coefficients to fit; a transfer reads only the coefficients of its own cells,
// so one waits only for the last earlier split that touched one of its old cells. The splits
// fall into levels by that wait, and the transfers of one level run side by side, each with
// the element steps of the immediate transfer, so the coefficients are those of the splits'
// own order to the bit.
#pragma once

#include <memory>
#include <vector>

#include "base/ThreadRecord.h"
#include "geometry/DPoint.h"
#include "mesh/CellShape.h"

class CompMesh;
class ServiceThreadVector;

class SplitTransfers {
public:
  explicit SplitTransfers(CompMesh& mesh);
  ~SplitTransfers();
  SplitTransfers(const SplitTransfers&) = delete;
  SplitTransfers& operator=(const SplitTransfers&) = delete;

  // Whether the mesh's transfers can wait: a numbered triangle mesh whose solution vectors
  // each take every coefficient of an element (a transfer then writes only what it fits).
  static bool applies(const CompMesh& mesh);

  // Room for this many splits (six cell shapes each) and the cells they make before the
  // record grows.
  void reserve(int splits);
  // The old cells of the next split (b <= 0: none), as they are now.
  void record_old(int a, int b);
  // The new state of that split's cells (a, d, b, db) with the entity masks to fit.
  void record_new(const int* cells, const int* masks, int count);
  // Every recorded transfer, level by level, on the team when it has two workers or more;
  // the record is empty afterwards.
  void carry_out(ServiceThreadVector* team);

  int size() const { return static_cast<int>(splits_.size()); }
  int levels() const { return top_level_; }

private:
  struct Scratch;
  struct Pass;
  struct Split {
    int level = 0;
    int olds = 0, news = 0;
    int first_shape = 0;  // its old cells' shapes, then its new cells'
    int masks[4] = {};
  };
  // The transfers of positions first..last of a level (a team kernel).
  static void run_level(void* data, int first, int last, int worker, ThreadIndex index);
  // One split's transfer with the work space s.
  void replay(const Split& split, Scratch& s);
  int& level_of(int cell);

  CompMesh& mesh_;
  std::vector<Split> splits_;
  std::vector<CellShape> shapes_;
  std::vector<DPoint3> bulges_;
  std::vector<int> cell_level_;  // by cell: the level of the last split that touched it
  int top_level_ = 0;
};
