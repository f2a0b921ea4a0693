// The dispatch of vector-arithmetic kernels onto a worker team, and the DVector instance of
// the arithmetic template (VectorArithmetic.inl), whose kernels run the range forms so that
// the serial, range and threaded forms compute the same element values.
#include "vector/VectorOps.h"

#include "vector/DVector.h"
#include "vector/VectorArithmetic.inl"

int vector_ops::team_size(const ServiceThreadVector* workers) {
  return workers ? workers->count() : 0;
}

void vector_ops::run(ServiceThreadVector* workers, Kernel kernel, void* data, int n,
                     const char* label) {
  if (team_size(workers) >= partial_slots) uncle("Worker team larger than the partial-sum slots");
  // The chunks go to whichever of the caller and the woken workers asks first, so the sums
  // per chunk (and the results) are those of the team's fixed split, and a worker the system
  // is slow to run holds up no pass.
  workers->shared_service(kernel, data, n, label, rows_per_thread);
}

template class ArithmeticVector<DVector, ScalarVector<DVectorTraits>>;
