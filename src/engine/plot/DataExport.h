// The export kinds of the plot family (13 to 19): netCDF, TecPlot and AcuMesh, table,
// transfer, VTK and restart files, scheduled like plots but writing data files.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plot/Plot.h"

class BitVector;
class OutputFile;
class BVector;
class CDF;
class DVector2;
class HistoryPlot;
class PlotMesh;

class DataExport : public Plot {
public:
  DataExport(int kind, PDEData* problem);
  // A source export closes and frees its netCDF writer; a per-mode copy only borrows it.
  ~DataExport() override;
  // Kinds 13-18: frame set-up, then the kind's writer; kind 19: the next restart file.
  // The job is polled after each export.
  void do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) override;

  // Closes the netCDF writers of the problem's CDF exports (not of per-mode copies): each
  // file is put in place under its name; one that cannot be finished is reported.
  static void close_cdf_files(PDEData* problem);
  // The restart transfer file of a run that ended normally, at path: the problem's mesh and
  // every variable (a failure is logged; the run's outcome stays).
  static void write_restart(PDEData* problem, const char* path);

  // ---- Writers. The file of each is written under a temporary name and appears only when
  // complete; a stop or error while writing leaves the previous file (or none).
  void table_export(Evaluator* eval);
  void transfer_export(Evaluator* eval);
  void restart_export(Evaluator* eval);
  // A restart item of the script (not the end-of-run restart file or the mesh dump).
  bool script_restart() const;
  // One record of the run's netCDF file (the first output creates the file).
  void cdf_export(Evaluator* eval);
  // Creates the netCDF file and its definitions; false when it could not be made.
  bool cdf_init(Evaluator* eval);
  // Appends one record of sampled values (expression by expression, grid point by grid
  // point, outside points missing) with their least and greatest values (1-based by
  // expression), then rewrites the header with the new count and ranges.
  void write_cdf_record(const std::vector<double>& values, const std::vector<double>& low,
                        const std::vector<double>& high);
  // One frame of TecPlot (or AcuMesh) zones, one zone per material.
  void tecp_export(Evaluator* eval);
  // One legacy VTK file of the mesh split into straight cells (both kinds write the same).
  void vtk_export(Evaluator* eval);
  void vtklin_export(Evaluator* eval);

  // ---- Shared by the writers.
  // A value clamped to plus or minus 1e37, 0 when its magnitude is below the threshold, else
  // rounded to single precision.
  static double condition(double v, double threshold);
  // "Timing:" log line with the milliseconds since start (format holds one %d), when the
  // problem times its work.
  void log_timing(const char* format, int64_t start) const;
  // The domain's material count; without a domain, the largest material of the mesh's cells.
  int material_count() const;
  // "%g" of a number (6 significant digits) without the format parser: the mesh exports
  // write millions of them.
  static void put_g(FILE* file, double v);
  // " %d" the same way.
  static void put_int(FILE* file, int v);
  // A writer's failure: the message goes to the thread's log (unless the problem is quiet,
  // which logs it itself) and to the pause box.
  void report_failure(const char* message);
  // Finishes a whole-file output; a failed write is reported ("Can't write Export FILE")
  // and leaves the earlier file. False on failure.
  bool finish_output(OutputFile& out);
  // Reports that the file at path could not be written, with the system's reason.
  void report_write_failure(const char* path, const char* reason);
  // Closes this export's netCDF writer (see close_cdf_files).
  void close_cdf();
  // The name of coordinate k (1-3): the script's COORDINATES, else x, y, z.
  const char* coordinate_name(int k) const;
  // Expression names as a format accepts them, each different from the others and from the
  // names in `taken` (which receives them): netCDF ('c') allows no '/', no control character
  // and no trailing blank and wants a letter, digit or '_' first; VTK ('v') allows no blank.
  // An empty name becomes "value<k>"; a repeated one gets "_2", "_3", ...
  void export_names(BStringVector& out, char format, std::vector<std::string>& taken) const;
  // The sampling window: the plot domain's zoom box, or the mesh's box (stored in the plot
  // domain) when that has no x extent.
  DRect3 export_window();
  // The problem's mesh copied whole and split into straight cells. The copy is the export's
  // own: a plot domain other plots may share keeps its plot mesh.
  std::unique_ptr<PlotMesh> linear_copy();
  // The value of expression k at node `node` of plot cell `cell` of a linear copy, taken in
  // the cell's source cell (loaded into the evaluator's element unless it is loaded already);
  // vector values go to `vec` when it is given.
  // `at`, when given, is the point to evaluate at instead of the node's own.
  double node_value(Evaluator* eval, const PlotMesh& mesh, int cell, int node, int k, DPoint3* vec,
                    const DPoint3* at = nullptr);

  // Joints, edges, faces and regions of the problem's domain.
  void write_domain_blocks();
  // Nodes, sides, legs, cells, coefficients, borders and the end line.
  void write_transfer(const BVector& isfield, Evaluator* eval);
  // The nodal values of material k's field values in `tnodal`, converted to coefficients in
  // `tcof`; `didcof` marks the coefficients it reached. Returns their count.
  int build_transfer_data(int k, BitVector& didcof, DVector2& tcof, DVector2& tnodal,
                          const BVector& isfield, Evaluator* eval);
  // The nodal values of build_transfer_data computed on the problem's worker team: each
  // coefficient is evaluated in the first cell of material k (in cell order) that reaches it,
  // as the serial loop does, so the values are the same. Returns their count, or -1 when the
  // team cannot take the work (no team of two or more, an evaluator of another kind, a cut
  // plane) or any evaluation failed; the caller then runs the serial loop, which raises the
  // failure where it does.
  int team_transfer_data(int k, BitVector& didcof, DVector2& tnodal, const BVector& isfield,
                         Evaluator* eval);
  // The HISTORIES block: the history times and every history plot of the problem's history
  // list; nothing when nothing was gathered yet.
  static void transfer_histories(const PDEData& problem, FILE* file);
  // One history plot: its HISTORY line, abscissa, point and value names and its series, each
  // series with its own length first.
  static void write_history(const HistoryPlot& history, FILE* file);
  // The border scales run-length encoded: (-first, last, value) for a run of two or more,
  // (index, value) for one; every run is written, the last one included.
  static void write_scale_runs(FILE* file, const double* scales, int count, double threshold);

  static constexpr const char* cant_open_transfer = "Can't Open TRANSFER Output File %s (fex=%p)\n";
  static constexpr const char* export_failed = "EXPORT FAILED.";
  static constexpr const char* surface_table = "TABLE on Surface not yet implemented.";
  static constexpr const char* cant_open_cdf = "Can't open CDF output file";
  static constexpr const char* cdf_init_failure = "CDF Initialization Failure";
  static constexpr const char* cdf_header_error = "CDF Header Error";
  static constexpr const char* cant_open_tecplot = "Can't Open %s Output File";
  static constexpr const char* cant_open_vtk = "Can't Open VTK Output File";
  static constexpr const char* zero_material = "Zero material index";

  CDF* cdf_writer = nullptr;  // the netCDF writer of a kind-13 export, made by its first output
  FILE* out_file = nullptr;   // the stream a writer opens and closes within one call
  uint8_t export_debug = 0;   // the problem's EXPORT debug switch
  double cutoff_factor = 0;   // relative zero threshold of exported values
  // A merged VTK series: each frame's file name and time (or stage, mode, frame number).
  std::vector<std::pair<std::string, double>> series_frames;

private:
  // The tree of value k for a region: its per-region form when there is one, else exprs[k].
  const Tree* value_tree(int k, int region) const;
  // Writes the transfer file's content after its header comment block.
  void write_transfer_body(Evaluator* eval);
};
