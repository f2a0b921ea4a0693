// Construction of the export kinds and their dispatch (written once the writers are built).
#include "plot/DataExport.h"

#include "base/TraceGuard.h"

DataExport::DataExport(int kind, PDEData* problem) {
  TRACE_ROUTINE("DataExport::DataExport");
  Plot_init(kind, problem);
}

DataExport::~DataExport() = default;

// Writes nothing yet: the export writers come with their own file formats.
void DataExport::do_plot(uint8_t, Evaluator*, Evaluator*) {}
