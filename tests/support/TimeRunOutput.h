// Test helper: what a console time run leaves behind, read back: the numbers of a table block,
// the times of the job log's step lines, the kept step-matrix and factor counts of the debug file, and
// the node positions of a transfer file and the tetrahedra of a 3D one.
#pragma once

#include <array>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// The numbers of the table block "DATA { <name> }" of a table file.
inline std::vector<double> data_block(const std::string& text, const std::string& name) {
  std::vector<double> out;
  const size_t at = text.find("DATA { " + name + " }");
  if (at == std::string::npos) return out;
  std::istringstream in(text.substr(text.find('}', at) + 1));
  double v;
  while (in >> v) out.push_back(v);
  return out;
}

// The times of the job log's step lines, in order.
inline std::vector<double> step_times(const std::string& log) {
  std::vector<double> times;
  for (size_t at = log.find("| Step "); at != std::string::npos; at = log.find("| Step ", at + 1)) {
    const size_t t = log.find("Time=", at);
    if (t != std::string::npos) times.push_back(std::stod(log.substr(t + 5)));
  }
  return times;
}

// "Kept step matrices: R replays, F refusals" of a debug file; false when it is missing.
inline bool kept_counts(const std::string& debug, long& replays, long& refusals) {
  const std::string head = "Kept step matrices: ";
  const size_t at = debug.rfind(head);
  if (at == std::string::npos) return false;
  replays = std::strtol(debug.c_str() + at + head.size(), nullptr, 10);
  const size_t f = debug.find("replays, ", at);
  if (f == std::string::npos) return false;
  refusals = std::strtol(debug.c_str() + f + 9, nullptr, 10);
  return true;
}

// "Kept step factor: R reuses, D drifts" of a debug file; false when it is missing.
inline bool factor_counts(const std::string& debug, long& reuses, long& drifts) {
  const std::string head = "Kept step factor: ";
  const size_t at = debug.rfind(head);
  if (at == std::string::npos) return false;
  reuses = std::strtol(debug.c_str() + at + head.size(), nullptr, 10);
  const size_t d = debug.find("reuses, ", at);
  if (d == std::string::npos) return false;
  drifts = std::strtol(debug.c_str() + d + 8, nullptr, 10);
  return true;
}

// Each of the rows of a transfer file's block (" NODES {", " CELLS {", ...) given to `read`, as
// many as the count that starts the block's line says; nothing when the block is missing.
inline void transfer_block_rows(const std::string& text, const char* block,
                                const std::function<void(std::istringstream&)>& read) {
  const size_t at = text.find(block);
  if (at == std::string::npos) return;
  const size_t start = text.rfind('\n', at) + 1;
  std::istringstream in(text.substr(start));
  int count = 0;
  in >> count;
  std::string line;
  std::getline(in, line);
  for (int k = 0; k < count && std::getline(in, line); ++k) {
    std::istringstream row(line);
    read(row);
  }
}

// The first `dims` coordinates of every node of a transfer file's "NODES" block, in node
// order.
inline std::vector<std::vector<double>> transfer_node_places(const std::string& text, int dims) {
  std::vector<std::vector<double>> out;
  transfer_block_rows(text, " NODES {", [&out, dims](std::istringstream& row) {
    int number;
    std::vector<double> place(static_cast<size_t>(dims));
    if (!(row >> number)) return;
    bool whole = true;
    for (double& c : place) whole = whole && static_cast<bool>(row >> c);
    if (whole) out.push_back(place);
  });
  return out;
}

// The first coordinate of every node of a transfer file's "NODES" block, in node order.
inline std::vector<double> transfer_node_x(const std::string& text) {
  std::vector<double> out;
  for (const std::vector<double>& place : transfer_node_places(text, 1)) out.push_back(place[0]);
  return out;
}

// The nodes and tetrahedra of a 3D transfer file: each node's position from its "NODES" row,
// each cell's four node numbers from its "CELLS" row (after its number and flag word).
struct TransferTets {
  std::vector<std::array<double, 3>> nodes;  // node k at k - 1
  std::vector<std::array<int, 4>> cells;
};
inline TransferTets transfer_tets(const std::string& text) {
  TransferTets t;
  for (const std::vector<double>& p : transfer_node_places(text, 3)) t.nodes.push_back({p[0], p[1], p[2]});
  transfer_block_rows(text, " CELLS {", [&t](std::istringstream& row) {
    int number = 0, flags = 0;
    std::array<int, 4> c{};
    if (row >> number >> flags >> c[0] >> c[1] >> c[2] >> c[3]) t.cells.push_back(c);
  });
  return t;
}

// Six times the signed volume of a tetrahedron of a transfer file's mesh (0 for a cell that
// names a node the file lacks).
inline double transfer_tet_volume6(const TransferTets& t, const std::array<int, 4>& c) {
  for (int n : c)
    if (n < 1 || n > static_cast<int>(t.nodes.size())) return 0;
  const auto& a = t.nodes[static_cast<size_t>(c[0] - 1)];
  double e[3][3];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) e[i][k] = t.nodes[static_cast<size_t>(c[i + 1] - 1)][k] - a[k];
  return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
         e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}
