// Test helper of the OBJ volume build: OBJ texts of axis-aligned boxes (each side two
// triangles wound counter-clockwise seen from outside, every box splitting a common square
// along the same diagonal), and a script that imports such a text from a file and meshes it.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "mesh/CompMesh.h"
#include "meshgen/MeshGeneration.h"
#include "support/GriddedScript.h"
#include "support/TempDir.h"

// Builds the "v" records of every corner met and the "f" records of box sides; each run of
// sides is written with its object and group ("" for no group record).
class OBJBoxes {
public:
  // Side k of the box [x0, x1] x [0, 1] x [0, 1]: 1, 2 at x = x0, x1; 3, 4 at y = 0, 1;
  // 5, 6 at z = 0, 1. reversed winds it clockwise (seen from outside).
  void side(const std::string& object, const std::string& group, double x0, double x1, int k, bool reversed = false) {
    const int axis = (k - 1) / 2;
    const bool high = (k - 1) % 2 == 1;
    const double lo[3] = {x0, 0, 0}, hi[3] = {x1, 1, 1};
    const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
    int id[4];
    const int uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int c = 0; c < 4; ++c) {
      std::array<double, 3> p{};
      p[static_cast<size_t>(axis)] = high ? hi[axis] : lo[axis];
      p[static_cast<size_t>(a1)] = uv[c][0] ? hi[a1] : lo[a1];
      p[static_cast<size_t>(a2)] = uv[c][1] ? hi[a2] : lo[a2];
      id[c] = vertex(p);
    }
    // (a1, a2, axis) is right-handed: counter-clockwise in (a1, a2) faces +axis.
    const bool out = high != reversed;
    std::string& run = runs_[{object, group}];
    auto f = [&](int a, int b, int c) { run += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\n"; };
    if (out) f(id[0], id[1], id[2]), f(id[0], id[2], id[3]);
    else f(id[0], id[2], id[1]), f(id[0], id[3], id[2]);
    if (order_.empty() || order_.back() != std::make_pair(object, group)) order_.emplace_back(object, group);
  }
  // Sides 1 .. 6 of a box, in the group that group_of gives each.
  void box(const std::string& object, double x0, double x1, const std::function<std::string(int)>& group_of) {
    for (int k = 1; k <= 6; ++k) side(object, group_of(k), x0, x1, k);
  }
  std::string text() const {
    std::string t;
    for (const auto& p : points_)
      t += "v " + number(p[0]) + " " + number(p[1]) + " " + number(p[2]) + "\n";
    std::map<std::pair<std::string, std::string>, bool> written;
    for (const auto& key : order_) {
      if (written[key]) continue;
      written[key] = true;
      t += "o " + key.first + "\n";
      if (!key.second.empty()) t += "g " + key.second + "\n";
      t += runs_.at(key);
    }
    return t;
  }

private:
  int vertex(const std::array<double, 3>& p) {
    for (size_t i = 0; i < points_.size(); ++i)
      if (points_[i] == p) return static_cast<int>(i) + 1;
    points_.push_back(p);
    return static_cast<int>(points_.size());
  }
  static std::string number(double v) {
    char text[32];
    snprintf(text, sizeof text, "%g", v);
    return text;
  }
  std::vector<std::array<double, 3>> points_;
  std::map<std::pair<std::string, std::string>, std::string> runs_;
  std::vector<std::pair<std::string, std::string>> order_;
};

// A script of one variable whose BOUNDARIES import the OBJ text from a file; sections holds
// its BOUNDARY CONDITIONS (every object takes the DEFAULT material). mesh() runs the OBJ grid driver: "" on success, else
// the error raised.
struct OBJScript {
  TempDir dir;
  std::unique_ptr<GriddedScript> gridded;
  std::string log;
  OBJScript(const std::string& obj, const std::string& sections) {
    TempDir::write_file(dir.file("m.obj"), obj);
    gridded = std::make_unique<GriddedScript>(
        "TITLE 't'\nCOORDINATES CARTESIAN3\nVARIABLES u\nMATERIALS 'DEFAULT' : k = 1\n" + sections +
            "EQUATIONS u: div(k*grad(u)) = 0\nBOUNDARIES IMPORT OBJ '" + dir.file("m.obj") + "'\nEND\n",
        1);
    // The grid stage reads the materials and condition sets from the problem's parser record.
    problem().parser_data = std::shared_ptr<PDEParserData>(&gridded->s.data, [](PDEParserData*) {});
  }
  std::string mesh() {
    return raised([&] { MeshGeneration::build_obj_mesh(*gridded->mesh); }, &log);
  }
  CompMesh& m() { return *gridded->mesh; }
  PDEData& problem() { return gridded->s.problem; }
};
