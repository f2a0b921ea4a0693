// Test helper: the values of a TABLE export as the console program writes it: the X and Y
// coordinate blocks and the DATA block of its one expression, row by row from the first y
// (a 1D table has no Y block: y is empty and the data follow x).
#pragma once

#include <sstream>
#include <string>
#include <vector>

struct TableFile {
  std::vector<double> x, y, data;

  // The table in the text; its blocks are empty when the text is not a table.
  static TableFile read(const std::string& text) {
    TableFile t;
    const size_t xs = text.find("\n X "), ys = text.find("\n Y "), ds = text.find("DATA {");
    if (xs == std::string::npos || ds == std::string::npos) return t;
    std::istringstream xin(text.substr(xs + 4));
    size_t nx = 0, ny = 1;
    xin >> nx;
    read_block(xin, t.x, nx);
    if (ys != std::string::npos && ys < ds) {
      std::istringstream yin(text.substr(ys + 4));
      yin >> ny;
      read_block(yin, t.y, ny);
    }
    std::istringstream din(text.substr(text.find('}', ds) + 1));
    read_block(din, t.data, nx * ny);
    return t;
  }

private:
  static bool read_block(std::istringstream& in, std::vector<double>& out, size_t count) {
    double v;
    while (out.size() < count && in >> v) out.push_back(v);
    return out.size() == count;
  }
};
