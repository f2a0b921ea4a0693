// Test helper for the mesh import's tests: a written transfer file read back as the grid stage
// reads it, the first line where two file texts differ, one word of a file edited, and the entity-by-entity comparison of
// a generated mesh with its imported copy (nodes, cells with their node, side, leg and
// neighbour links, sides and legs with kinds, identifiers and reference nodes, bulges and the
// border lists).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/PDEData.h"
#include "problem/Transfer.h"

inline std::unique_ptr<Transfer> read_back(PDEData& p, const std::string& path) {
  auto t = std::make_unique<Transfer>(&p);
  try {
    EXPECT_TRUE(t->read_file(path.c_str())) << t->error_text.c_str();
  } catch (const Transfer::Invalid&) {
    ADD_FAILURE() << t->error_text.c_str();
  }
  return t;
}

// The file at path read back and handed to the grid stage, as an auto-read file when
// `automatic`, else as a TRANSFERMESH file; the caller keeps it while the stage runs.
inline std::unique_ptr<Transfer> offer_file(PDEData& p, const std::string& path, bool automatic) {
  std::unique_ptr<Transfer> file = read_back(p, path);
  if (automatic) {
    p.auto_mesh = file.get();
    p.AUTOMESH = 1;
  } else {
    p.transfer_mesh = file.get();
  }
  return file;
}

// The first line where two texts differ ("" when they are equal), for short failure reports.
inline std::string first_difference(const std::string& a, const std::string& b) {
  size_t line = 1, start = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] != b[i]) {
      const size_t ea = a.find('\n', start), eb = b.find('\n', start);
      return "line " + std::to_string(line) + ":\n" + a.substr(start, ea - start) + "\n" + b.substr(start, eb - start);
    }
    if (a[i] == '\n') {
      ++line;
      start = i + 1;
    }
  }
  return a.size() == b.size() ? "" : "lengths " + std::to_string(a.size()) + " " + std::to_string(b.size());
}

// The text with word `word` (0: the entity's number) of line `row` after the block's header
// line replaced by value; the words joined by single spaces.
inline std::string edit_row(const std::string& text, const std::string& header, int row, size_t word, const std::string& value) {
  size_t at = text.find(header);
  if (at == std::string::npos) return text;
  for (int i = 0; i <= row; ++i) at = text.find('\n', at) + 1;
  const size_t end = text.find('\n', at);
  std::vector<std::string> words;
  std::string line = text.substr(at, end - at), w;
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == ' ') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += line[i];
    }
  }
  if (word < words.size()) words[word] = value;
  std::string joined;
  for (const std::string& x : words) joined += " " + x;
  return text.substr(0, at) + joined + text.substr(end);
}

inline void expect_same_mesh(const CompMesh& a, const CompMesh& b) {
  ASSERT_EQ(a.nnodes, b.nnodes);
  ASSERT_EQ(a.ncells, b.ncells);
  ASSERT_EQ(a.nsides, b.nsides);
  ASSERT_EQ(a.dim, b.dim);
  const bool legs = a.dim == 3 && a.validlegs;
  if (legs) {
    ASSERT_EQ(a.nlegs, b.nlegs);
  }
  for (int n = 1; n <= a.nnodes; ++n) {
    EXPECT_NEAR(a.pos[n].x, b.pos[n].x, 1e-10) << n;
    EXPECT_NEAR(a.pos[n].y, b.pos[n].y, 1e-10) << n;
    EXPECT_NEAR(a.pos[n].z, b.pos[n].z, 1e-10) << n;
    EXPECT_EQ(a.nodekind[n], b.nodekind[n]) << n;
    EXPECT_EQ(a.nbdid[n], b.nbdid[n]) << n;
  }
  for (int c = 1; c <= a.ncells; ++c) {
    for (int k = 1; k <= a.nvert; ++k) {
      EXPECT_EQ(a.nodix(c, k), b.nodix(c, k)) << c;
      EXPECT_EQ(a.nabor(c, k), b.nabor(c, k)) << c;
      if (a.validsides) {
        EXPECT_EQ(a.sidix(c, k), b.sidix(c, k)) << c;
      }
    }
    for (int l = 1; legs && l <= 6; ++l) {
      EXPECT_EQ(a.legix(c, l), b.legix(c, l)) << c;
    }
    EXPECT_EQ(a.cellreg[c], b.cellreg[c]);
    EXPECT_EQ(a.cellmat[c], b.cellmat[c]);
    // The flags a file carries (a mesher's work bits stay behind).
    const int carried = CellFlag::LIVE | CellFlag::BOUNDING | CellFlag::WARPED;
    EXPECT_EQ(a.cellflags[c] & carried, b.cellflags[c] & carried) << c;
  }
  for (int s = 1; s <= a.nsides; ++s) {
    EXPECT_EQ(a.sidekind[s], b.sidekind[s]) << s;
    EXPECT_EQ(a.sbdid[s], b.sbdid[s]) << s;
    if (a.imaging && b.imaging && s <= a.sideimage.length && s <= b.sideimage.length) {
      EXPECT_EQ(a.sideimage[s], b.sideimage[s]) << s;
    }
  }
  if (legs)
    for (int g = 1; g <= a.nlegs; ++g) {
      EXPECT_EQ(a.legkind[g], b.legkind[g]) << g;
      EXPECT_EQ(a.lbdid[g], b.lbdid[g]) << g;
      if (a.validlegrefs && b.validlegrefs) {
        EXPECT_EQ(a.lrefnode[g], b.lrefnode[g]) << g;
      }
    }
  ASSERT_EQ(a.bulge.length, b.bulge.length);
  for (int s = 1; s <= a.bulge.length; ++s) {
    EXPECT_NEAR(a.bulge[s].x, b.bulge[s].x, 1e-10) << s;
    EXPECT_NEAR(a.bulge[s].y, b.bulge[s].y, 1e-10) << s;
    EXPECT_NEAR(a.bulge[s].z, b.bulge[s].z, 1e-10) << s;
  }
  ASSERT_EQ(a.borders.length, b.borders.length);
  for (int r = 1; r <= a.borders.length; ++r) {
    ASSERT_EQ(a.borders[r].length, b.borders[r].length);
    for (int i = 1; i <= a.borders[r].length; ++i) {
      EXPECT_EQ(a.borders[r].keys[i], b.borders[r].keys[i]);
      EXPECT_NEAR(a.borders[r].values[i], b.borders[r].values[i], 1e-4 * a.borders[r].values[i]);
    }
  }
  EXPECT_EQ(a.meshdof, b.meshdof);
}
