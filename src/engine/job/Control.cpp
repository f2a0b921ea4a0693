// Stage actions not built yet: the optimisation start does nothing until the optimiser is
// built (an optimisation run is not started before then).
#include "job/Control.h"

namespace Control {
void do_optimize(PDEData*) {}
}  // namespace Control
