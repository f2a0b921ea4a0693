// BATCH 'a', 'sub/b' ... : each listed name is a script (its extension replaced by ".pde"),
// looked up first in the batch script's folder, then as written; a name found nowhere is a
// question to the user (continue drops it, stop ends the parse). The end of the list marks
// the problem as a batch script, which the job runs instead of solving.
#include "script/PDEBatchActions.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/BString.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"

namespace {

using PDEParserActions::Routine;

constexpr const char not_string_text[] = "Batch file name must be a string";
constexpr const char missing_format[] = "Missing File:\n%s";
constexpr const char script_extension[] = ".pde";
constexpr int string_symbol = 5;

bool readable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

// BATCH: an empty list, a delay of one second, names looked up under the script's folder.
void batch_start(PDEParserData& d, int, int) {
  PDEData& p = *d.problem;
  p.batch_list.clear();
  p.batch_script = 0;
  p.DELAY = 1;
  d.base_folder = p.script_folder;
}

// <batchname> : a string (or a string definition); any other name is refused.
void batch_name(PDEParserData& d, int base, int) {
  const ParseValue& name = d.values[base];
  if (name.symbol != string_symbol) Parse_Error(name.location, not_string_text);
}

// The name at item k joins the list as the path it is found under, else is dropped after the
// user's leave to go on.
void add_name(PDEParserData& d, int base, int k) {
  PDEData& p = *d.problem;
  std::string written = d.values[base + k].text.c_str();
  for (char& c : written)
    if (c == '\\') c = '/';
  BString folder, stem, extension;
  split_path(written.c_str(), folder, stem, extension, '/');
  const std::string script = std::string(folder.c_str()) + stem.c_str() + script_extension;
  const std::string beside = std::string(d.base_folder.c_str()) + script;
  BString found;
  if (readable(beside)) {
    found.assign_text(beside.c_str());
  } else if (readable(script)) {
    found.assign_text(script.c_str());
  } else {
    std::string text(sizeof missing_format + script.size(), '\0');
    text.resize(static_cast<size_t>(std::snprintf(text.data(), text.size(), missing_format, script.c_str())));
    Dialog::pause_quit(nullptr, p.problem_name, text.c_str());
    return;
  }
  p.batch_list.push_back(found);
}

void first_name(PDEParserData& d, int base, int) { add_name(d, base, 1); }
void next_name(PDEParserData& d, int base, int) { add_name(d, base, 2); }

// The end of the list (END or the end of the file).
void batch_end(PDEParserData& d, int, int) { d.problem->batch_script = 1; }

constexpr std::pair<int, Routine> table[] = {
    {4, &batch_end}, {8, &batch_start}, {9, &first_name}, {10, &next_name}, {12, &batch_name},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDEBatchActions::routines() { return table; }
