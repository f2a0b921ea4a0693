// Test helper: the values of a TABLE export as the console program writes it: the X, Y and
// Z coordinate blocks and the DATA block of its one expression, row by row from the first y
// (and layer by layer from the first z; a 1D table has no Y block, a 2D one no Z block). A
// contour plot's EXPORT has the same blocks, its DATA line naming nothing.
#pragma once

#include <sstream>
#include <string>
#include <vector>

struct TableFile {
  std::vector<double> x, y, z, data;

  // The table in the text; its blocks are empty when the text is not a table.
  static TableFile read(const std::string& text) {
    TableFile t;
    const size_t xs = text.find("\n X "), ys = text.find("\n Y "), zs = text.find("\n Z ");
    // The values start after the DATA line: "DATA { name }" or a bare "DATA ".
    size_t ds = text.find("DATA {"), start = 0;
    if (ds != std::string::npos) {
      start = text.find('}', ds) + 1;
    } else {
      ds = text.find("\n DATA \n");
      start = ds + 8;
    }
    if (xs == std::string::npos || ds == std::string::npos) return t;
    std::istringstream xin(text.substr(xs + 4));
    size_t nx = 0, ny = 1, nz = 1;
    xin >> nx;
    read_block(xin, t.x, nx);
    if (ys != std::string::npos && ys < ds) {
      std::istringstream yin(text.substr(ys + 4));
      yin >> ny;
      read_block(yin, t.y, ny);
    }
    if (zs != std::string::npos && zs < ds) {
      std::istringstream zin(text.substr(zs + 4));
      zin >> nz;
      read_block(zin, t.z, nz);
    }
    std::istringstream din(text.substr(start));
    read_block(din, t.data, nx * ny * nz);
    return t;
  }

private:
  static bool read_block(std::istringstream& in, std::vector<double>& out, size_t count) {
    double v;
    while (out.size() < count && in >> v) out.push_back(v);
    return out.size() == count;
  }
};
