// The values of the stage histories kept across a re-definition of the problem between
// stages: owned by the job thread, so it outlives the problem record it was taken from.
#pragma once

#include "vector/DVector2.h"
#include "vector/LVector.h"

struct HistorySave {
  DVector2 values;     // one saved value vector per key
  DVector2 abscissas;  // per stage-history position: its abscissa values
  // Per saved vector: history position * 65536 + group * 256 + item.
  LVector keys;
  LVector sequences;   // per stage-history position: the plot's frame counter
};
