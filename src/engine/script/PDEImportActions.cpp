// BOUNDARIES IMPORT OBJ 'file': the domain's geometry comes from an OBJ file. The file is
// read under the name as written, else (when it cannot be opened there) in the script's
// folder. The import switches AUTOMESH off (an earlier run's mesh file does not describe the
// surface) and, once read, REJECT_FACELINK. A file that cannot be opened or read is a warning
// naming the file and, for a damaged file, the line and record at fault; the parse goes on
// without boundaries, and the end of the script then reports that none were given.
// BOUNDARIES IMPORT FILE is not built: the parse stops at the statement (going on would only
// end later with "No BOUNDARIES Specified", which hides the reason).
#include "script/PDEImportActions.h"

#include <memory>
#include <string>

#include "domain/ReadOBJ.h"
#include "problem/FrontEnd.h"
#include "problem/NotBuilt.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"

namespace {

using PDEParserActions::Routine;

constexpr const char read_error_title[] = "Read Error";
constexpr const char read_error_text[] = "Error reading OBJ file : ";
constexpr const char import_file_feature[] = "BOUNDARIES IMPORT FILE";

void import_obj(PDEParserData& d, int base, int) {
  PDEData& p = *d.problem;
  const ParseValue& file = d.values[base + 3];
  const std::string name(file.text.c_str());
  p.obj_data.reset(new OBJData(&p));
  p.AUTOMESH = 0;
  OBJData& obj = *p.obj_data;
  bool read = ReadOBJ::read_obj(obj, BString(name.c_str()), &p, file.location);
  if (!read && obj.open_failed && !name.empty() && p.script_folder.length() > 0) {
    const std::string beside = std::string(p.script_folder.c_str()) + name;
    read = ReadOBJ::read_obj(obj, BString(beside.c_str()), &p, file.location);
  }
  if (read) {
    d.has_boundaries = 1;
    p.obj_mesh_import = 1;
    p.settings.REJECT_FACELINK = 0;
    return;
  }
  std::string text = std::string(read_error_text) + name;
  if (!obj.open_failed) text += std::string("\n") + obj.error.c_str();
  d.has_boundaries = 0;
  p.obj_mesh_import = 0;
  p.obj_data.reset();
  Dialog::warning(nullptr, read_error_title, text.c_str());
}

void import_file(PDEParserData& d, int base, int) {
  Parse_Error(d.values[base + 1].location, NotBuilt::text(import_file_feature).c_str());
}

constexpr std::pair<int, Routine> table[] = {
    {188, &import_obj},
    {189, &import_file},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDEImportActions::routines() { return table; }
