// Wavefront OBJ reader: "v x y z" vertices, "f a b c ..." faces (entries "i", "i/t", "i/t/n"
// or "i//n"; negative numbers count back from the last vertex read), "g" and "o" groups.
// Normals, texture coordinates, materials and smoothing lines carry no geometry and are
// skipped. Faces before any group go to an unnamed group.
#include "domain/ReadOBJ.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/TraceGuard.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

constexpr const char illegal_index_text[] = "OBJ face definition uses illegal vertex index\n";
constexpr const char bad_vertex_format[] = "Bad OBJ vertex in %s line %d";
constexpr const char short_face_format[] = "An OBJ face needs three vertices: %s line %d";
constexpr const char unnamed_group_format[] = "Unnamed_Group_%d";

[[noreturn]] void line_error(const TextLoc& where, const char* format, const char* file, int line) {
  char text[512];
  std::snprintf(text, sizeof text, format, file, line);
  Parse_Error(where, text);
}

// The group faces are added to: a named one, or a new unnamed one when none is open.
int open_group(OBJData& r, const std::string& name) {
  if (name.empty()) {
    char text[48];
    std::snprintf(text, sizeof text, unnamed_group_format, static_cast<int>(r.groups.size()) + 1);
    r.groups.emplace_back(text);
  } else {
    r.groups.push_back(name);
  }
  return static_cast<int>(r.groups.size());
}

// A whole number (no trailing characters); false otherwise.
bool whole_number(const std::string& text, long& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && end && *end == '\0';
}

}  // namespace

bool ReadOBJ::read_obj_file(OBJData& r, const char* name, PDEData* problem, const TextLoc& where) {
  TRACE_ROUTINE("ReadOBJ::read_obj_file");
  // Only a regular file is read: a device or a pipe named in a script could block the
  // parse or feed it without end.
  std::error_code error;
  if (!std::filesystem::is_regular_file(name, error)) return false;
  std::ifstream in(name);
  if (!in) return false;
  r.problem = problem;
  r.vertices.clear();
  r.faces.clear();
  r.groups.clear();
  int group = 0;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    if (const auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    std::istringstream words(text);
    std::string key;
    if (!(words >> key)) continue;
    if (key == "v") {
      double c[3];
      for (double& x : c)
        if (!(words >> x) || !std::isfinite(x)) line_error(where, bad_vertex_format, name, line);
      r.vertices.push_back(DPoint3{c[0], c[1], c[2]});
    } else if (key == "f") {
      if (group == 0) group = open_group(r, "");
      OBJData::Face face;
      face.group = group;
      const long count = static_cast<long>(r.vertices.size());
      std::string entry;
      while (words >> entry) {
        long k;
        if (!whole_number(entry.substr(0, entry.find('/')), k)) Parse_Error(where, illegal_index_text);
        if (k < 0) k += count + 1;
        if (k < 1 || k > count) Parse_Error(where, illegal_index_text);
        face.vertices.push_back(static_cast<int>(k));
      }
      if (face.vertices.size() < 3) line_error(where, short_face_format, name, line);
      r.faces.push_back(std::move(face));
    } else if (key == "g" || key == "o") {
      std::string group_name;
      words >> group_name;
      group = open_group(r, group_name);
    }
  }
  return true;
}

void OBJDataRelease::operator()(OBJData* data) const { delete data; }
