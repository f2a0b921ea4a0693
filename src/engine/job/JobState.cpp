// Names of the job states.
#include "job/JobState.h"

// Maps a job state number to its enumerator's spelling; the results are string literals, so they
// stay valid and the caller must not free them.
const char* state_name(int state) {
  switch (state) {
    case PDEStart: return "PDEStart";
    case PDEIdle: return "PDEIdle";
    case PDENamed: return "PDENamed";
    case PDEDefined: return "PDEDefined";
    case PDEParsed: return "PDEParsed";
    case PDEGridded: return "PDEGridded";
    case PDEAnalyzed: return "PDEAnalyzed";
    case PDESolved: return "PDESolved";
    case PDEEndStage: return "PDEEndStage";
    case PDEDone: return "PDEDone";
    case PDEStop: return "PDEStop";
    case PDEClose: return "PDEClose";
    case PDEBatchrun: return "PDEBatchrun";
    // PDEEnded (13) and the gap at 3 land here, so test for null before printing the name.
    default: return nullptr;
  }
}
