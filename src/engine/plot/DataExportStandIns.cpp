// Stand-ins for the export writers the job calls until they are built: the restart file is
// recorded, the transfer
// writer writes nothing (so no saved initial mesh exists and every run meshes afresh), and
// there are no netCDF streams to close. Delete each body here when its writer lands.
#include "plot/DataExport.h"

#include <string>

#include "problem/FrontEndCalls.h"

// Recorded ("restart <path>") until the restart writer lands.
void DataExport::write_restart(PDEData*, const char* path) {
  record_front_end_call(std::string("restart ") + (path ? path : ""));
}

bool DataExport::transfer_export(Evaluator*) {
  written_path.assign_text("");
  return false;
}

void DataExport::close_cdf_files(PDEData*) {}
