// The two small files of the stage actions: the eigenvalue list of a stage and the dump of a
// freshly generated mesh, which later runs of the same problem re-read. Both appear whole or
// not at all.
#include <cstdio>
#include <string>

#include <sys/stat.h>

#include "base/BString.h"
#include "base/OutputFile.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "job/Control.h"
#include "job/MeshSignature.h"
#include "plot/DataExport.h"
#include "plot/Plot.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace Control {

void eig_write(PDEData* p, int n) {
  TraceGuard trace(find_thread_record(-1), "Control::eig_write");
  char suffix[32];
  if (n < 1) snprintf(suffix, sizeof suffix, "_eigen.txt");
  else snprintf(suffix, sizeof suffix, "_eigen_%d.txt", n);
  const BString path = output_path(p, suffix);
  std::string text(p->header.c_str());
  text += "\n\nEIGENVALUES\n";
  const bool complex = p->complex_eigenvalues != 0;
  for (int i = 1; i <= p->settings.MODES; ++i) {
    const double re = i < static_cast<int>(p->eigen_real.size()) ? p->eigen_real[i] : 0;
    const double im = i < static_cast<int>(p->eigen_imag.size()) ? p->eigen_imag[i] : 0;
    BString a, b;
    format_significant(a, p->DIGITS, false, true, re);
    char line[160];
    if (complex) {
      format_significant(b, p->DIGITS, false, true, im);
      snprintf(line, sizeof line, "%4d: (%s,%s)\n", i, a.c_str(), b.c_str());
    } else {
      snprintf(line, sizeof line, "%4d: %s\n", i, a.c_str());
    }
    text += line;
  }
  OutputFile out;
  if (!out.open(path.c_str())) Exec_Error(eigen_file_error);
  out.write(text.data(), text.size());
  if (!out.commit()) Exec_Error(eigen_file_error);
}

void mesh_dump(PDEData* p) {
  TraceGuard trace(find_thread_record(-1), "Control::mesh_dump");
  DataExport dump(kind_restart, p);
  // The writer names the file from its FILE text: the output folder, the problem's name and
  // the suffix, the very path the grid stage of a later run looks for.
  dump.file_spec.concat(p->problem_name, initial_mesh_suffix);
  const BString path = output_path(p, initial_mesh_suffix);
  struct stat before {};
  const bool existed = stat(path.c_str(), &before) == 0;
  dump.transfer_export(p->evaluator);
  // The file is renamed into place when complete, so a new one has a new inode.
  struct stat after {};
  if (stat(dump.file_name.c_str(), &after) != 0) return;
  if (existed && after.st_ino == before.st_ino && after.st_mtime == before.st_mtime) return;
  MeshSignature::write(*p, dump.file_name);
  char line[1100];
  snprintf(line, sizeof line, mesh_dump_written, dump.file_name.c_str());
  p->log_elapsed_time(line);
}

}  // namespace Control
