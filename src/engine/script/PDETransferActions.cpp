// Transfer input statements: the file is named by a string or a string definition, found
// beside the script or in the job's folder, read whole while the script is parsed, and each
// name after the file becomes a definition by an `xferval` leaf of the next data field.
#include "script/PDETransferActions.h"

#include <unistd.h>

#include <cstdio>

#include "base/GlobalData.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "job/Config.h"
#include "job/JobFrontEnd.h"
#include "problem/FrontEnd.h"
#include "problem/IDRecord.h"
#include "problem/PDEData.h"
#include "problem/Transfer.h"
#include "script/PDEDefinitionActions.h"
#include "script/PDEParserData.h"
#include "symbolic/Formulas.h"

namespace {

using PDEParserActions::Routine;
using namespace PDETransferActions;

// The ILLEGAL texts of the three statements, by use-time form (TRANSFER, TRANSFERMESH,
// TRANSFERMESHTIME).
constexpr const char* illegal_formats[3] = {"Transfer1 sees ILLEGAL %d\n", "TransferMesh1 sees ILLEGAL %d\n",
                                            "TransferMeshT sees ILLEGAL %d\n"};

constexpr const char deprecated_title[] = "Warning";
constexpr const char deprecated_text[] =
    "\"TRANSFERMESHTIME\" is deprecated. \nConsider using the RESTART facility instead.\n"
    "TRANSFERMESHTIME will continue to be accepted for compatibility.\n(this warning will not be repeated)";

// The first TRANSFERMESHTIME a user's programs parse says once that the statement is
// deprecated (the mark is kept in the preferences); the statement then reads its file.
void deprecated_notice(PDEData& p) {
  if (p.quiet) return;
  Config& c = config();
  c.read_config();
  if (c.TRANSFERMESHTIME.value.exchange(1)) return;
  c.write_config();
  Dialog::warning(nullptr, deprecated_title, deprecated_text);
}

void job_log(PDEData& p, const char* text) {
  if (p.job_log) {
    p.job_log(text);
  } else if (FILE* log = find_thread_record(-1)->log_file) {
    std::fputs(text, log);
  }
}

// The file a statement names: a string's text, or the text of a name defined as a string
// (for a STAGED list the current stage's entry, which makes the mesh follow the stages).
BString file_name_of(PDEParserData& d, const ParseValue& item, int form) {
  if (!item.record) return item.text;
  const IDRecord* r = item.record;
  PDEData& p = *d.problem;
  const Tree* tree = nullptr;
  if (r->kind == ParameterId) {
    tree = d.formulas().params.compartment_definition(r->index, 0);
  } else if (r->kind == StagedParameterId) {
    const int entry = r->index + (p.stage > 0 ? p.stage - 1 : 0);
    tree = d.formulas().params.compartment_definition(entry, 0);
    p.STAGEGRID = 1;
  }
  if (!tree || tree->op != treeop::treestring || !tree->refname) {
    char text[64];
    std::snprintf(text, sizeof text, illegal_formats[form], static_cast<int>(r->kind));
    Parse_Error(item.location, text);
  }
  return *tree->refname;
}

// The path of a named file: the job's lookup, else the name itself when it exists.
bool find_file(PDEData& p, const BString& name, BString& found) {
  if (p.find_file) return p.find_file(name, found);
  found = name;
  return access(name.c_str(), F_OK) == 0;
}

[[noreturn]] void missing_file(const ParseValue& at, const BString& tried) {
  char text[1100];
  std::snprintf(text, sizeof text, missing_file_format, tried.c_str());
  Parse_Error(at.location, text);
}

// TRANSFER (file ...), TRANSFERMESH (file ...) and TRANSFERMESHTIME (file ...): the record
// is read and the statement item holds its number; names after the file count from 1 in
// the item's real.
template <int Form>
void transfer_statement(PDEParserData& d, int base, int) {
  ParseValue& head = d.values[base];
  PDEData& p = *d.problem;
  if (Form == 2) deprecated_notice(p);
  const BString name = file_name_of(d, d.values[base + 2], Form);
  BString path;
  if (!find_file(p, name, path)) missing_file(d.values[base + 2], path);
  const Transfer** slot = Form == 0 ? nullptr : &p.transfer_mesh;
  if (!d.transferer(head, path, slot, Form == 2 ? 1 : 0, false)) Parse_Error(head.location, open_failed_text);
  if (slot) p.AUTOMESH = 0;
  head.real = 0;
}

// <transfer.ref> , name: the name is defined as the next data field of the record.
void transfer_name(PDEParserData& d, int base, int) {
  ParseValue& head = d.values[base];
  ParseValue& name = d.values[base + 2];
  const int k = static_cast<int>(head.real) + 1;
  head.real = k;
  const Transfer* t = d.problem->transfers.at(head.integer);
  if (t && t->loaded && k > t->nvars) Parse_Error(name.location, no_data_text);
  Tree* leaf = Tree::make(static_cast<int>(treeop::xferval), name.location);
  leaf->index = head.integer;
  leaf->idat = k;
  PDEDefinitionActions::define_expression(d, name, leaf);
}

// RESTART and RESTART (file): the problem's own restart file, or the named one, as a timed
// mesh transfer. Nothing happens in no-run mode, where a missing file is not an error.
void restart_file(PDEParserData& d, ParseValue& head, const BString& name) {
  PDEData& p = *d.problem;
  BString path;
  const bool found = find_file(p, name, path);
  if (global_data().no_run) return;
  if (!found) missing_file(head, path);
  if (!d.transferer(head, path, &p.transfer_mesh, 1, false)) Parse_Error(head.location, open_failed_text);
  // The record is also the import record: a time run starts from its values.
  if (Transfer* t = p.transfers.at(head.integer)) {
    t->restart = 1;
    p.transfer_values = t;
  }
  p.AUTOMESH = 0;
}

void restart_own(PDEParserData& d, int base, int) {
  BString name;
  name.concat(d.problem->problem_name, global_data().restart_suffix);
  restart_file(d, d.values[base], name);
}

void restart_named(PDEParserData& d, int base, int) {
  restart_file(d, d.values[base], d.values[base + 2].text);
}

constexpr std::pair<int, Routine> table[] = {
    {135, &transfer_statement<0>}, {136, &transfer_statement<1>}, {137, &transfer_statement<2>},
    {138, &transfer_name},         {139, &restart_own},           {140, &restart_named},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDETransferActions::routines() { return table; }

bool PDEParserData::transferer(ParseValue& item, const BString& path, const Transfer** slot, int use_time,
                               bool abort) {
  TraceGuard trace(find_thread_record(-1), "PDEParserData::transferer");
  PDEData& p = *problem;
  Transfer* t = p.transfers.add(&p);
  t->location = item.location;
  t->file_name = path;
  item.integer = t->index;
  if (global_data().no_run) return true;
  if (slot) {
    if (*slot) Parse_Error(item.location, conflicting_text);
    t->mesh_transfer = 1;
    t->with_time = static_cast<uint8_t>(use_time);
    *slot = t;
  }
  // A file open in an editor is read as edited.
  PageStack::check_save(path.c_str());
  try {
    if (!t->read_file(path.c_str())) {
      if (slot) *slot = nullptr;
      return false;
    }
  } catch (const Transfer::Invalid&) {
    if (slot) *slot = nullptr;
    if (!abort) Parse_Error(item.location, t->error_text.c_str());
    char text[1100];
    std::snprintf(text, sizeof text, abort_format, t->error_text.c_str());
    job_log(p, text);
    t->mesh_transfer = 0;
    return false;
  }
  return true;
}
