// The export kinds of the plot family (13 to 19): netCDF, TecPlot and AcuMesh, table,
// transfer, VTK and restart files, scheduled like plots but writing data files.
#pragma once

#include <cstdio>
#include <memory>

#include "plot/Plot.h"

class BitVector;
class BVector;
class CDF;
class DVector2;

class DataExport : public Plot {
public:
  DataExport(int kind, PDEData* problem);
  // A source export closes and frees its netCDF writer; a per-mode copy only borrows it.
  ~DataExport() override;
  // Kinds 13-18: frame set-up, then the kind's writer; kind 19: the next restart file.
  // The job is polled after each export.
  void do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) override;

  // Closes the netCDF writers of the problem's CDF exports (not of per-mode copies).
  static void close_cdf_files(PDEData* problem);
  // The restart transfer file of a run that ended normally, at path: the problem's mesh and
  // every variable (a failure is logged; the run's outcome stays).
  static void write_restart(PDEData* problem, const char* path);

  // ---- Writers. The file of each is written under a temporary name and appears only when
  // complete; a stop or error while writing leaves the previous file (or none).
  void table_export(Evaluator* eval);
  void transfer_export(Evaluator* eval);
  void restart_export(Evaluator* eval);
  // Writers of formats not built yet (netCDF, TecPlot, VTK): "UNDER CONSTRUCTION".
  void cdf_export(Evaluator* eval);
  void tecp_export(Evaluator* eval);
  void vtk_export(Evaluator* eval);
  void vtklin_export(Evaluator* eval);

  // Joints, edges, faces and regions of the problem's domain.
  void write_domain_blocks();
  // Nodes, sides, legs, cells, coefficients, borders and the end line.
  void write_transfer(const BVector& isfield, Evaluator* eval);
  // The nodal values of material k's field values in `tnodal`, converted to coefficients in
  // `tcof`; `didcof` marks the coefficients it reached. Returns their count.
  int build_transfer_data(int k, BitVector& didcof, DVector2& tcof, DVector2& tnodal,
                          const BVector& isfield, Evaluator* eval);
  // The border scales run-length encoded: (-first, last, value) for a run of two or more,
  // (index, value) for one; every run is written, the last one included.
  static void write_scale_runs(FILE* file, const double* scales, int count, double threshold);

  static constexpr const char* cant_open_transfer = "Can't Open TRANSFER Output File %s (fex=%p)\n";
  static constexpr const char* export_failed = "EXPORT FAILED.";
  static constexpr const char* surface_table = "TABLE on Surface not yet implemented.";

  CDF* cdf_writer = nullptr;  // the netCDF writer of a kind-13 export, made by its first output
  FILE* out_file = nullptr;   // the stream a writer opens and closes within one call
  uint8_t export_debug = 0;   // the problem's EXPORT debug switch
  double cutoff_factor = 0;   // relative zero threshold of exported values

private:
  // The tree of value k for a region: its per-region form when there is one, else exprs[k].
  const Tree* value_tree(int k, int region) const;
  // Writes the transfer file's content after its header comment block.
  void write_transfer_body(Evaluator* eval);
};
