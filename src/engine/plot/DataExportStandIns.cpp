// The restart file the job writes at the end of a normal run: recorded ("restart <path>")
// until the job thread calls the restart writer itself.
#include "plot/DataExport.h"

#include <string>

#include "problem/FrontEndCalls.h"

void DataExport::write_restart(PDEData*, const char* path) {
  record_front_end_call(std::string("restart ") + (path ? path : ""));
}
