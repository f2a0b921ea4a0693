// libFuzzer target: the OBJ reader and the name scan over arbitrary files. Every input ends
// in true, or false with a reason; an accepted surface has every face index inside its
// points, no more points and triangles than the file's bytes allow, and the same object and
// group names as the scan finds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "domain/ReadOBJ.h"
#include "QuietLog.h"
#include "ScratchFile.h"

namespace {

const ScratchFile& scratch() {
  static const ScratchFile file("obj-fuzz", ".obj");
  return file;
}

bool same(const BStringVector& a, const BStringVector& b) {
  if (a.length() != b.length()) return false;
  for (int i = 1; i <= a.length(); ++i)
    if (a[i].compare(b[i]) != 0) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scratch().write(data, size);
  const BString path(scratch().path().c_str());
  OBJData record;
  const bool read = ReadOBJ::read_obj(record, path, nullptr, TextLoc());
  BStringVector objects, groups;
  BString why;
  const int scanned = ReadOBJ::scan_groups(path, objects, groups, &why);
  if (scanned != 0 && scanned != 1) abort();
  if (!read) {
    if (record.error.empty()) abort();
    return 0;
  }
  // A point takes at least "v 0 0 0" and a quadrilateral (one point, four triangles) at
  // least "f 1 2 3 4".
  long triangles = 0;
  for (int i = 1; i <= record.facelists.length; ++i) {
    const LPoint3Vector& list = record.facelists[i];
    if (list.length == 0) abort();
    for (int k = 1; k <= list.length; ++k) {
      const LPoint3& t = list[k];
      if (t.x < 1 || t.y < 1 || t.z < 1 || t.x > record.vertices.length ||
          t.y > record.vertices.length || t.z > record.vertices.length)
        abort();
    }
    triangles += list.length;
  }
  if (static_cast<size_t>(record.vertices.length) > size / 2 || static_cast<size_t>(triangles) > size) abort();
  if (record.faceobject.length() != record.facelists.length ||
      record.facegroup.length() != record.facelists.length)
    abort();
  // The scan reads the same runs (it checks no numbers, so it may accept what the reader
  // refuses, never the reverse).
  if (scanned != 0 || !same(objects, record.objects) || !same(groups, record.groups)) abort();
  return 0;
}
