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

  // Writes the transfer file (kind 19: the mesh and the solution the writer includes) to
  // `file_name`; true with `written_path` set when a file was written.
  bool transfer_export(Evaluator* evaluator);
  BString written_path;
  // The restart transfer file (kind 19) of a run that ended normally.
  static void write_restart(PDEData* problem, const char* path);
  // Closes the open netCDF streams of the problem's netCDF exports.
  static void close_cdf_files(PDEData* problem);
};
