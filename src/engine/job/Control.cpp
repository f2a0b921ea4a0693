// Stage actions not built yet. The optimiser is not built, so an optimisation run stops
// where it would start the search, with an error at the script's MINIMIZE or MAXIMIZE
// statement: running the plain solve as if no objective were given would report an answer
// the script did not ask for.
#include "job/Control.h"

#include "problem/FrontEnd.h"
#include "problem/NotBuilt.h"
#include "problem/PDEData.h"

namespace {
constexpr const char optimiser_not_built[] = "The optimiser (do_optimize)";
}  // namespace

namespace Control {
void do_optimize(PDEData* problem) {
  if (problem && problem->objective_location.file)
    Parse_Error(problem->objective_location, NotBuilt::text(optimiser_not_built).c_str());
  NotBuilt::stop(optimiser_not_built);
}
}  // namespace Control
