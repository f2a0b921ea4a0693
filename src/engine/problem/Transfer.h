// A transfer file read back: the mesh with its coefficient numbering, the transferred values
// as coefficient vectors, the domain blocks as plain lists, the header settings and the
// border scales. Declared here, below the mesh, so that the problem record and the classifier
// can hold and query it; the reader lives in plot/ (TransferRead.cpp).
#pragma once

#include <cstdint>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/BString.h"
#include "text/BStringVector.h"
#include "text/TextLoc.h"
#include "vector/BVector.h"
#include "vector/DVector.h"
#include "vector/DVector2.h"
#include "vector/LVector.h"

class CompMesh;
class CellElement;
class PDEData;
class TableToken;

class Transfer {
public:
  // The escape of the reader: raised by invalid_file, caught by whoever called the reader,
  // which reports error_text. Not an RTException, so no run-error handler takes it.
  struct Invalid {};

  explicit Transfer(PDEData* problem = nullptr);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Whether data field k varies in space (what the classifier asks of transferred values).
  // A record that was not read (no-run mode) is taken to vary: nothing is known of it.
  bool varies(int k) const {
    return !loaded || (k >= 1 && k <= isfieldvar.length && isfieldvar[k] != 0);
  }

  // Reads the file at path: the header, the data blocks, then the mesh's point finder
  // ("Transferer"). False, with the system's reason in error_text, when the file cannot be
  // loaded; a damaged file leaves through invalid_file (Invalid).
  bool read_file(const char* path);

  // Whether the file under `token` is a transfer file of a readable version (5 to 8).
  bool check_header();
  // Reads the rest of the file into the record and `mesh`; errors leave through invalid_file.
  void load_transfer();
  // The coefficients of field variable v for the element loaded for transfer-mesh cell c,
  // into out (one per local coefficient); a coefficient on a material interface takes the
  // value of the cell's material.
  void element_values(DVector& out, const CellElement& e, int v, int c) const;
  // Notes the position, formats "Invalid Transfer File\n '%s':\n %s" into error_text and
  // raises Invalid.
  [[noreturn]] void invalid_file(const char* reason);

  // ---- Token reading.
  int read_integer();
  double read_number();
  bool read_name(BString& text);
  void read_list(std::vector<int>& list);
  int read_count_keyword();

  // ---- Blocks.
  int read_header_blocks();
  void read_nodes(int count);
  void read_sides(int count);
  void read_legs(int count);
  void read_cells(int count);
  void read_coefficients(int count);
  void read_borders(int count);
  // The HISTORIES block (TransferHistories.cpp): the times, then per history its window,
  // abscissa, names and series (each series with its own length).
  void read_histories(int count);

  static constexpr const char* invalid_format = "Invalid Transfer File\n '%s':\n %s";
  static constexpr const char* illegal_block = "Illegal Data Block Header %s\n";

  TableToken* token = nullptr;  // owned by the caller
  int32_t index = 0;
  int32_t dimensions = 0, nvars = 0, celldof = 0, nodes_per_cell = 0, version = 0;
  int32_t meshdof = 0, materials = 0, ngrid = 0, nflags = 0;
  double time = 0, deltat = 0;
  uint8_t mesh_transfer = 0, with_time = 0, has_images = 0, time_given = 0, deltat_given = 0;
  // A RESTART record; the auto-read initial mesh; the file was read.
  uint8_t restart = 0, automatic = 0, loaded = 0;
  TextLoc location;  // the statement that named the file
  int32_t basis = 0, xbasis = 0;
  BString file_name;
  BString keyword;
  BStringVector dimension_names;
  PDEData* problem = nullptr;
  std::unique_ptr<CompMesh> mesh;
  BVector isfieldvar;
  DVector2 xdata;  // per variable, its value per global coefficient (fields only)
  DVector gdata;   // per variable, the constant's value (constants only)
  BStringVector varnames;
  // Domain blocks: per entity the integers of its line after the number, and its space list.
  std::vector<std::vector<int>> jointdata, edgedata, facedata, regiondata;
  std::vector<std::vector<int>> jointspace, edgespace, facespace, regionspace;
  std::vector<std::vector<std::string>> edgenames;
  std::vector<std::string> facenames, regionnames;
  std::vector<std::pair<double, double>> edge_centres, edge_rotations;
  LVector xflags;
  // Coefficients on material interfaces: their numbers in the order met, and per duplicate
  // (by its index) the (material, values by variable) rows of the materials that listed it;
  // only the materials met are held, so a large material count costs nothing.
  LVector duplist;
  std::vector<std::vector<std::pair<int, std::vector<double>>>> xdupdata;
  DVector meshcontrols;
  std::vector<std::vector<int>> mctags;
  double mesh_control_scale = 0;
  // Histories: per history its value names (funtext) and point names (attext), its four
  // window numbers (start, window, from, to; one vector per position), its abscissa text
  // (empty when none) and values, its frame counter, and per value and point its series.
  std::vector<std::vector<std::string>> funtext, attext;
  std::vector<double> history_times;
  std::array<std::vector<double>, 4> history_windows;
  std::vector<std::vector<std::vector<std::vector<double>>>> histdat;
  std::vector<std::string> vstext;
  std::vector<std::vector<double>> histaxis;
  std::vector<int> history_sequences;
  int error_line = 0, error_column = 0;
  BString error_text;

private:
  // A count read from the file, refused when it is negative or larger than the rest of the
  // file could hold (each entity takes at least min_bytes), before anything is allocated.
  int checked_count(int count, int min_bytes, const char* what);
  // An integer in lo..hi, else "<what> out of range".
  int read_index(int lo, int hi, const char* what);
  void expect_keyword(const char* word, const char* message);
  // Reads the coefficient numbers of one entity's slots into file_cofs_[kind].
  void read_cofs(int kind, int slots);
  // The mesh's coefficient tables from the numbers the file gave.
  void number_coefficients();
  std::vector<int> file_cofs_[5];  // by entity kind (1 node .. 4 cell), slot-major per entity
  std::vector<int> didcof_;        // per coefficient, the material that supplied it first
  std::vector<int> dup_of_;        // per coefficient, its duplicate index (0 none)
  bool side_refs_ = false, side_images_ = false, leg_refs_ = false;
};
