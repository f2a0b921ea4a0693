// The export kinds of the plot family (13 to 19): netCDF, TecPlot and AcuMesh, table,
// transfer, VTK and restart files, scheduled like plots but writing data files.
#pragma once

#include <cstdio>

#include "plot/Plot.h"

class CDF;

class DataExport : public Plot {
public:
  DataExport(int kind, PDEData* problem);
  ~DataExport() override;
  void do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) override;

  CDF* cdf_writer = nullptr;  // the netCDF writer of a kind-13 export, made by its first output
  FILE* out_file = nullptr;   // the stream a writer opens and closes within one call
  uint8_t export_debug = 0;   // the problem's EXPORT debug switch
  double cutoff_factor = 0;   // relative zero threshold of exported values
};
