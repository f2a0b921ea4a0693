// The quick scan of an OBJ file for the names of its runs of faces: the "o", "g" and "f"
// records only, with the run rules of read_obj, so that a starter script can be written
// before any geometry is read.
#include <string>
#include <vector>

#include "base/TraceGuard.h"
#include "domain/ReadOBJ.h"
#include "domain/ReadOBJLines.h"

namespace {

constexpr const char cannot_open_text[] = "Cannot open the file";
constexpr const char nul_text[] = "NUL byte in OBJ file";
constexpr const char long_line_text[] = "OBJ record longer than 1023 characters";

}  // namespace

int ReadOBJ::scan_groups(const BString& path, BStringVector& objects, BStringVector& groups,
                         BString* error) {
  TRACE_ROUTINE("ReadOBJ::scan_groups");
  objects.release();
  groups.release();
  BString reason_text;
  BString& why = error ? *error : reason_text;
  why.assign_text("");
  LineReader in;
  if (!in.open(path.c_str())) {
    why.assign_text(cannot_open_text);
    return 1;
  }
  RunNames names;
  BStringVector run_objects, run_groups;
  long faces = 0;
  auto close = [&] {
    BString object, group;
    names.close(object, group);
    run_objects.push(object);
    run_groups.push(group);
    faces = 0;
  };
  while (in.next()) {
    const char* reason = nullptr;
    if (in.has_nul) {
      reason = nul_text;
    } else if (is_comment(in)) {
      continue;
    } else if (in.too_long) {
      reason = long_line_text;
    } else {
      const std::vector<std::string> fields = tokens(in.text);
      if (fields.empty()) {
        continue;
      } else if (fields[0] == "o" || fields[0] == "g") {
        if (faces > 0) close();
        reason = fields[0] == "o" ? names.set_object(fields) : names.set_group(fields);
      } else if (fields[0] == "f") {
        ++faces;
      }
    }
    if (reason) {
      why = located(in.line, reason, in.text);
      return 1;
    }
  }
  if (faces > 0) close();
  for (int i = 1; i <= run_objects.length(); ++i) objects.add_unique(run_objects[i]);
  for (int i = 1; i <= run_groups.length(); ++i) groups.add_unique(run_groups[i]);
  return 0;
}
