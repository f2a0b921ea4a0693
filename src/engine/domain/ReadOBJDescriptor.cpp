// The starter script for an OBJ file: one material per object (conductivity numbered by
// object), one fixed value per named group (numbered by group), the import statement and a
// grid and contour plot. The volume build looks the materials and conditions up by these
// names, so the script runs as written.
#include <cstdio>

#include "base/TraceGuard.h"
#include "domain/ReadOBJ.h"

namespace {

constexpr const char unnamed_group_prefix[] = "Unnamed_Group_";

// Every name goes between single quotes (and the base name also into a double-quoted title):
// a quote or a control character would break the line it is written on.
bool writable(const BString& name) {
  for (int i = 0; i < name.length(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '\'' || c == '"' || c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

bool writable(const BStringVector& names) {
  for (int i = 1; i <= names.length(); ++i)
    if (!writable(names[i])) return false;
  return true;
}

}  // namespace

int ReadOBJ::write_descriptor(const BString& script_path, const BString& base,
                              const BStringVector& objects, const BStringVector& groups) {
  TRACE_ROUTINE("ReadOBJ::write_descriptor");
  if (!writable(base) || !writable(objects) || !writable(groups)) return 1;
  FILE* f = std::fopen(script_path.c_str(), "w");
  if (!f) return 1;
  const char* n = base.c_str();
  std::fprintf(f, "Title \"Import OBJ mesh '%s.obj'\"\n\n", n);
  std::fprintf(f, "Coordinates Cartesian3\n\n");
  std::fprintf(f, "Variables U\n\n");
  std::fprintf(f, "Materials\n");
  for (int k = 1; k <= objects.length(); ++k)
    std::fprintf(f, "  '%s' : k = %d\n", objects[k].c_str(), k);
  std::fprintf(f, "  'Default' : k = 0.1\n\n");
  std::fprintf(f, "Boundary Conditions\n");
  for (int k = 1; k <= groups.length(); ++k) {
    const char* g = groups[k].c_str();
    if (groups[k].view().find(unnamed_group_prefix) != std::string_view::npos)
      std::fprintf(f, "  '%s' : nobc(u) ! this group was not named explicitly in the OBJ file\n", g);
    else
      std::fprintf(f, "  '%s' : value(u) = %d\n", g, k);
  }
  std::fprintf(f, "  'Default' : nobc(u)\n\n");
  std::fprintf(f, "Equations\n  u: div(k*grad(u))=0\n\n");
  std::fprintf(f, "Boundaries\n  Import OBJ '%s.obj'\n\n", n);
  std::fprintf(f, "Plots\n  grid(x,y,z)\n  contour(u) on x=0\n\n");
  std::fprintf(f, "End\n");
  const bool failed = std::ferror(f) != 0;
  return (std::fclose(f) != 0 || failed) ? 1 : 0;
}
