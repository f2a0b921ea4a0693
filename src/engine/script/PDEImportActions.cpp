// BOUNDARIES IMPORT OBJ 'file': the domain's geometry comes from an OBJ file. The file is
// read under the name as written, else in the script's folder; only that file is opened.
// A file that cannot be opened is a warning (the parse goes on without boundaries, and the
// end of the script then reports that none were given); a broken file is a parse error at
// the statement. BOUNDARIES IMPORT FILE is not built: the parse stops at the statement (going
// on would only end later with "No BOUNDARIES Specified", which hides the reason).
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
  p.obj_mesh_import = 0;
  bool read = !name.empty() && ReadOBJ::read_obj_file(*p.obj_data, name.c_str(), &p, file.location);
  if (!read && !name.empty() && p.script_folder.length() > 0) {
    const std::string beside = std::string(p.script_folder.c_str()) + name;
    read = ReadOBJ::read_obj_file(*p.obj_data, beside.c_str(), &p, file.location);
  }
  if (read) {
    d.has_boundaries = 1;
    p.obj_mesh_import = 1;
    return;
  }
  d.has_boundaries = 0;
  p.obj_data.reset();
  Dialog::warning(nullptr, read_error_title, (std::string(read_error_text) + name).c_str());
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
