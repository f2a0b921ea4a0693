// The OBJ reader: a first pass takes the "v" points, a second the names and faces. Runs of
// faces close at every "o" and "g" record and at the end of the file; each run keeps the
// object and group names in force. Every failure is a false result with the line and the
// record in the record's error text, never an exception: the import statement then warns.
#include "domain/ReadOBJ.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/ReadOBJLines.h"
#include "problem/PDEData.h"

namespace {

using ReadOBJ::located;

constexpr const char cannot_open_text[] = "Cannot open the file";
constexpr const char nul_text[] = "NUL byte in OBJ file";
constexpr const char long_line_text[] = "OBJ record longer than 1023 characters";
constexpr const char short_vertex_text[] = "OBJ vertex needs three finite numbers";
constexpr const char illegal_index_text[] = "OBJ face definition uses illegal vertex index";
constexpr const char short_face_text[] = "OBJ face needs three vertex indices";
constexpr const char many_vertices_text[] = "OBJ face has more than four vertices";
constexpr const char no_faces_text[] = "OBJ file defines no faces";
constexpr const char gauge_label[] = "Read OBJ";

// A finite real number filling the whole field.
bool real_field(const std::string& field, double& value) {
  errno = 0;
  char* end = nullptr;
  value = std::strtod(field.c_str(), &end);
  return end != field.c_str() && *end == '\0' && errno != ERANGE && std::isfinite(value);
}

// The vertex number of a face field "i", "i/t", "i/t/n" or "i//n": its leading digits, which
// must be followed by "/" or nothing. Returns the number, or -1 when the field has none or it
// is above limit (so no overflow can occur however long the digits run).
long vertex_field(const std::string& field, long limit) {
  long value = 0;
  size_t i = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    value = value * 10 + (field[i] - '0');
    if (value > limit) return -1;
  }
  if (i == 0 || (i < field.size() && field[i] != '/')) return -1;
  return value;
}

void empty_surface(OBJData& r) {
  r.vertices.resize(0, 0);
  r.facelists.Release(true);
  r.faceobject.release();
  r.facegroup.release();
  r.groups.release();
  r.objects.release();
}

// Appends the closed run to the record's lists.
void close_run(OBJData& r, ReadOBJ::RunNames& names, LPoint3Vector& faces) {
  BString object, group;
  names.close(object, group);
  r.facelists.push(faces);
  faces.resize(0, 0);
  r.faceobject.push(object);
  r.facegroup.push(group);
}

// The first pass: every "v" point. False with the error set on a malformed line.
bool read_vertices(OBJData& r, ReadOBJ::LineReader& in) {
  while (in.next()) {
    if (in.has_nul) return r.error = located(in.line, nul_text, in.text), false;
    if (ReadOBJ::is_comment(in)) continue;
    if (in.too_long) return r.error = located(in.line, long_line_text, in.text), false;
    const auto fields = ReadOBJ::tokens(in.text);
    if (fields.empty() || fields[0] != "v") continue;
    DPoint3 p;
    if (fields.size() < 4 || !real_field(fields[1], p.x) || !real_field(fields[2], p.y) ||
        !real_field(fields[3], p.z))
      return r.error = located(in.line, short_vertex_text, in.text), false;
    r.vertices.push(p);
  }
  return true;
}

// One "f" record: a triangle, or a quadrilateral as four triangles around its centroid.
const char* read_face(OBJData& r, const std::vector<std::string>& fields, long count,
                      LPoint3Vector& faces) {
  if (fields.size() < 4) return short_face_text;
  if (fields.size() > 5) return many_vertices_text;
  long v[4] = {0, 0, 0, 0};
  for (size_t k = 1; k < fields.size(); ++k) {
    v[k - 1] = vertex_field(fields[k], count);
    if (v[k - 1] < (k < 4 ? 1 : 0)) return illegal_index_text;
  }
  const int a = static_cast<int>(v[0]), b = static_cast<int>(v[1]), c = static_cast<int>(v[2]);
  const int d = static_cast<int>(v[3]);
  if (d == 0) {
    faces.push(LPoint3{a, b, c});
    return nullptr;
  }
  const DPoint3 pa = r.vertices[a], pb = r.vertices[b], pc = r.vertices[c], pd = r.vertices[d];
  const int m = r.vertices.push(DPoint3{(pa.x + pb.x + pc.x + pd.x) / 4, (pa.y + pb.y + pc.y + pd.y) / 4,
                                        (pa.z + pb.z + pc.z + pd.z) / 4});
  faces.push(LPoint3{a, b, m});
  faces.push(LPoint3{b, c, m});
  faces.push(LPoint3{c, d, m});
  faces.push(LPoint3{d, a, m});
  return nullptr;
}

// The second pass: names and faces. False with the error set on a malformed line.
bool read_faces(OBJData& r, ReadOBJ::LineReader& in) {
  const long count = r.vertices.length;  // face indices refer to the file's own points
  ReadOBJ::RunNames names;
  LPoint3Vector faces;
  while (in.next()) {
    if (r.job) r.job->progress.increment();
    if (ReadOBJ::is_comment(in)) continue;
    // The first pass refused NUL bytes and over-long records, so every line here has fields.
    const auto fields = ReadOBJ::tokens(in.text);
    if (fields.empty()) continue;
    const char* reason = nullptr;
    if (fields[0] == "o" || fields[0] == "g") {
      if (faces.length > 0) close_run(r, names, faces);
      reason = fields[0] == "o" ? names.set_object(fields) : names.set_group(fields);
    } else if (fields[0] == "f") {
      reason = read_face(r, fields, count, faces);
    }
    if (reason) return r.error = located(in.line, reason, in.text), false;
  }
  if (faces.length > 0) close_run(r, names, faces);
  if (r.facelists.length == 0) return r.error = BString(no_faces_text), false;
  return true;
}

}  // namespace

OBJData::OBJData(PDEData* job)
    : job(job), thread(static_cast<int16_t>(current_thread_index(-1))) {}

OBJData::~OBJData() = default;

bool ReadOBJ::read_obj(OBJData& r, const BString& path, PDEData* job, const TextLoc& sourcepos) {
  TRACE_ROUTINE_AT(r.thread, "ReadOBJ::read_obj");
  r.job = job;
  r.sourcepos = sourcepos;
  r.error.assign_text("");
  r.open_failed = false;
  empty_surface(r);
  LineReader in;
  if (!in.open(path.c_str())) {
    r.open_failed = true;
    r.error.assign_text(cannot_open_text);
    return false;
  }
  if (!read_vertices(r, in)) return false;
  if (job) job->progress.start(gauge_label, static_cast<int>(std::min<long>(in.line, std::numeric_limits<int>::max())));
  in.rewind();
  if (!read_faces(r, in)) return false;
  for (int i = 1; i <= r.faceobject.length(); ++i) r.objects.add_unique(r.faceobject[i]);
  for (int i = 1; i <= r.facegroup.length(); ++i) r.groups.add_unique(r.facegroup[i]);
  return true;
}

void OBJDataRelease::operator()(OBJData* data) const { delete data; }
