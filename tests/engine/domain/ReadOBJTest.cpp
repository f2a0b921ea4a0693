// The OBJ reader against small files whose records are known: triangles, quadrilaterals
// around their centroid, vertex/texture/normal fields, name records and the runs of faces
// they close, the collection of distinct names, comments, tabs and CRLF line ends; and the
// damaged files, each a false result naming the line and the record, never a crash.
#include "domain/ReadOBJ.h"

#include <gtest/gtest.h>

#include <string>

#include "problem/PDEData.h"
#include "support/TempDir.h"

namespace {

// "name,name" of a list.
std::string joined(const BStringVector& names) {
  std::string text;
  for (int i = 1; i <= names.length(); ++i) text += (i > 1 ? "," : "") + std::string(names[i].c_str());
  return text;
}

// The record as one text: vertex count, then per face list its object, group and triangles,
// then the collected objects and groups.
std::string described(const OBJData& r) {
  std::string text = "V" + std::to_string(r.vertices.length);
  for (int i = 1; i <= r.facelists.length; ++i) {
    text += " [" + std::string(r.faceobject[i].c_str()) + "/" + r.facegroup[i].c_str() + ":";
    const LPoint3Vector& list = r.facelists[i];
    for (int k = 1; k <= list.length; ++k)
      text += " " + std::to_string(list[k].x) + "," + std::to_string(list[k].y) + "," +
              std::to_string(list[k].z);
    text += "]";
  }
  return text + " objects=" + joined(r.objects) + " groups=" + joined(r.groups);
}

constexpr const char tri[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
constexpr const char quad[] = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

struct Read {
  TempDir dir;
  std::string path = dir.file("s.obj");
  OBJData record;
  bool ok = false;
  explicit Read(const std::string& text) {
    TempDir::write_file(path, text);
    ok = ReadOBJ::read_obj(record, BString(path.c_str()), nullptr, TextLoc());
  }
};

TEST(ReadOBJ, RecordTable) {
  const struct {
    std::string text;
    const char* record;
  } cases[] = {
      {std::string(tri) + "f 1 2 3\n", "V3 [/Unnamed_Group_1: 1,2,3] objects= groups=Unnamed_Group_1"},
      {std::string(quad) + "f 1 2 3 4\n",
       "V5 [/Unnamed_Group_1: 1,2,5 2,3,5 3,4,5 4,1,5] objects= groups=Unnamed_Group_1"},
      {std::string(tri) + "f 1 2 3 0\n", "V3 [/Unnamed_Group_1: 1,2,3] objects= groups=Unnamed_Group_1"},
      {std::string(tri) + "f 1/4/7 2/5/8 3/6/9\nf 3//1 2//1 1//1\nf 1/1 3/1 2/1\n",
       "V3 [/Unnamed_Group_1: 1,2,3 3,2,1 1,3,2] objects= groups=Unnamed_Group_1"},
      // A two-word object name is joined; later fields of a group record are ignored.
      {std::string(tri) + "o my part\ng top side\nf 1 2 3\n", "V3 [mypart/top: 1,2,3] objects=mypart groups=top"},
      // Two runs of one group: two face lists, one group name.
      {std::string(tri) + "g G\nf 1 2 3\no X\ng G\nf 3 2 1\n",
       "V3 [/G: 1,2,3] [X/G: 3,2,1] objects=X groups=G"},
      // Object A with an unnamed run, then group B: names are emptied when a run closes.
      {std::string(tri) + "o A\nf 1 2 3\ng B\nf 3 2 1\n",
       "V3 [A/Unnamed_Group_1: 1,2,3] [/B: 3,2,1] objects=A, groups=Unnamed_Group_1,B"},
      // An empty object name gives way to the next new one; unnamed runs count up.
      {std::string(tri) + "f 1 2 3\no A\nf 3 2 1\no B\nf 2 1 3\n",
       "V3 [/Unnamed_Group_1: 1,2,3] [A/Unnamed_Group_2: 3,2,1] [B/Unnamed_Group_3: 2,1,3] "
       "objects=A,B groups=Unnamed_Group_1,Unnamed_Group_2,Unnamed_Group_3"},
      // Name records without faces pending change only their own name.
      {std::string(tri) + "o A\no B\ng G\ng H\nf 1 2 3\n", "V3 [B/H: 1,2,3] objects=B groups=H"},
      // Comments, other records, trailing comments, blank lines and a last line without end.
      {"# head\nmtllib x.mtl\n\nv 0 0 0 # origin\nvt 0 0\nvn 0 0 1\nv 1 0 0\nv 0 1 0 0.5 0.5 0.5\n"
       "usemtl m\ns off\nl 1 2\n   \nf 1 2 3 # last\n  ",
       "V3 [/Unnamed_Group_1: 1,2,3] objects= groups=Unnamed_Group_1"},
      // CRLF ends and tabs read like LF ends and spaces.
      {"v 0 0 0\r\nv\t1 0 0\r\nv 0\t1\t0\r\ng\tG\r\nf 1\t2 3\r\n", "V3 [/G: 1,2,3] objects= groups=G"},
      // Vertices may follow the faces that use them.
      {"f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\n", "V3 [/Unnamed_Group_1: 1,2,3] objects= groups=Unnamed_Group_1"},
  };
  for (const auto& c : cases) {
    Read r(c.text);
    ASSERT_TRUE(r.ok) << c.text << "\n" << r.record.error.c_str();
    EXPECT_EQ(described(r.record), c.record) << c.text;
    EXPECT_STREQ(r.record.error.c_str(), "");
  }
}

TEST(ReadOBJ, QuadrilateralCentroidAndVertexValues) {
  Read r("v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 4\nf 1 2 3 4\nv -1.5e1 0.25 1E-3\n");
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.record.vertices.length, 6);
  EXPECT_EQ(r.record.vertices[5].x, -15);
  EXPECT_EQ(r.record.vertices[5].y, 0.25);
  EXPECT_EQ(r.record.vertices[5].z, 1e-3);
  EXPECT_EQ(r.record.vertices[6].x, 1);  // the centroid follows the file's points
  EXPECT_EQ(r.record.vertices[6].y, 1);
  EXPECT_EQ(r.record.vertices[6].z, 1);
}

// The job's gauge runs over the file's lines.
TEST(ReadOBJ, GaugeCountsLines) {
  TempDir dir;
  const std::string path = dir.file("g.obj");
  TempDir::write_file(path, std::string(tri) + "g G\nf 1 2 3\n");
  PDEData p;
  OBJData r(&p);
  ASSERT_TRUE(ReadOBJ::read_obj(r, BString(path.c_str()), &p, TextLoc()));
  EXPECT_EQ(p.progress.label, "Read OBJ");
  EXPECT_EQ(p.progress.maximum, 5);
  EXPECT_EQ(p.progress.steps.load(), 5);
  EXPECT_EQ(r.job, &p);
}

TEST(ReadOBJ, DamagedFilesFailAtTheirLine) {
  const std::string long_name(128, 'n');
  const std::string cases[][2] = {
      {"v 0 0\n", "line 1: OBJ vertex needs three finite numbers: v 0 0"},
      {"v 0 0 zero\n", "line 1: OBJ vertex needs three finite numbers: v 0 0 zero"},
      {"v 0 0 1e999\n", "line 1: OBJ vertex needs three finite numbers: v 0 0 1e999"},
      {"v 0 nan 0\n", "line 1: OBJ vertex needs three finite numbers: v 0 nan 0"},
      {std::string(tri) + "f 0 2 3\n", "line 4: OBJ face definition uses illegal vertex index: f 0 2 3"},
      {std::string(tri) + "f -1 -2 -3\n", "line 4: OBJ face definition uses illegal vertex index: f -1 -2 -3"},
      {std::string(tri) + "f 1 2 4\n", "line 4: OBJ face definition uses illegal vertex index: f 1 2 4"},
      {std::string(tri) + "f 1 2 3 -1\n", "line 4: OBJ face definition uses illegal vertex index: f 1 2 3 -1"},
      {std::string(tri) + "f 1 2 3 4\n", "line 4: OBJ face definition uses illegal vertex index: f 1 2 3 4"},
      {std::string(tri) + "f 1 2 2147483649\n",
       "line 4: OBJ face definition uses illegal vertex index: f 1 2 2147483649"},
      {std::string(tri) + "f 1 2 99999999999999999999999999\n",
       "line 4: OBJ face definition uses illegal vertex index: f 1 2 99999999999999999999999999"},
      {std::string(tri) + "f 1 2 x\n", "line 4: OBJ face definition uses illegal vertex index: f 1 2 x"},
      {std::string(tri) + "f 1 2 3x\n", "line 4: OBJ face definition uses illegal vertex index: f 1 2 3x"},
      {std::string(tri) + "f 1 2\n", "line 4: OBJ face needs three vertex indices: f 1 2"},
      {std::string(quad) + "v 0 0 1\nf 1 2 3 4 5\n",
       "line 6: OBJ face has more than four vertices: f 1 2 3 4 5"},
      {std::string(tri) + "o\nf 1 2 3\n", "line 4: OBJ name record without a name: o"},
      {std::string(tri) + "g  # none\nf 1 2 3\n", "line 4: OBJ name record without a name: g  # none"},
      {std::string(tri) + "g " + long_name + "\nf 1 2 3\n",
       "line 4: OBJ name longer than 127 characters: g " + long_name.substr(0, 58) + "..."},
      {std::string(tri) + "o " + std::string(100, 'a') + " " + std::string(28, 'b') + "\nf 1 2 3\n",
       "line 4: OBJ name longer than 127 characters: o " + std::string(58, 'a') + "..."},
      {std::string(tri) + "g it's\nf 1 2 3\n", "line 4: OBJ name holds a quote or a control character: g it's"},
      {std::string(tri) + "o \"q\"\nf 1 2 3\n",
       "line 4: OBJ name holds a quote or a control character: o \"q\""},
      {std::string(tri) + "g a\x01" "b\nf 1 2 3\n",
       "line 4: OBJ name holds a quote or a control character: g a?b"},
      {std::string("v 0 0 0\nv 1 0") + std::string(1, '\0') + " 0\n",
       "line 2: NUL byte in OBJ file: v 1 0? 0"},
      {std::string(tri) + "g " + std::string(1030, 'x') + "\n",
       "line 4: OBJ record longer than 1023 characters: g " + std::string(58, 'x') + "..."},
      // A line of a million characters is refused without being held.
      {std::string(tri) + "f 1 2 3 " + std::string(1000000, '1') + "\n",
       "line 4: OBJ record longer than 1023 characters: f 1 2 3 " + std::string(52, '1') + "..."},
      // A cut-off file, a file of points only, an empty file, binary bytes.
      {std::string(tri) + "f 1 2", "line 4: OBJ face needs three vertex indices: f 1 2"},
      {std::string(tri), "OBJ file defines no faces"},
      {"", "OBJ file defines no faces"},
      {"\x7f" "ELF\x02\x01\x01\x03\xff\xfe\n\x80\x81 f\n", "OBJ file defines no faces"},
  };
  for (const auto& c : cases) {
    Read r(c[0]);
    EXPECT_FALSE(r.ok) << c[0].substr(0, 80);
    EXPECT_EQ(std::string(r.record.error.c_str()), c[1]) << c[0].substr(0, 80);
    EXPECT_FALSE(r.record.open_failed);
  }
}

TEST(ReadOBJ, FilesThatCannotBeOpened) {
  TempDir dir;
  for (const std::string& name : {dir.file("none.obj"), std::string("/dev/zero"), dir.path(), std::string()}) {
    OBJData r;
    EXPECT_FALSE(ReadOBJ::read_obj(r, BString(name.c_str()), nullptr, TextLoc())) << name;
    EXPECT_TRUE(r.open_failed) << name;
    EXPECT_STREQ(r.error.c_str(), "Cannot open the file");
  }
}

// A second read replaces the first; a failed one leaves no half surface behind.
TEST(ReadOBJ, ReadingAgainStartsEmpty) {
  TempDir dir;
  const std::string good = dir.file("a.obj"), bad = dir.file("b.obj");
  TempDir::write_file(good, std::string(quad) + "g G\nf 1 2 3 4\n");
  TempDir::write_file(bad, std::string(tri) + "g G\nf 1 2 3\nf 1 2 9\n");
  OBJData r;
  ASSERT_TRUE(ReadOBJ::read_obj(r, BString(good.c_str()), nullptr, TextLoc()));
  ASSERT_TRUE(ReadOBJ::read_obj(r, BString(good.c_str()), nullptr, TextLoc()));
  EXPECT_EQ(described(r), "V5 [/G: 1,2,5 2,3,5 3,4,5 4,1,5] objects= groups=G");
  EXPECT_FALSE(ReadOBJ::read_obj(r, BString(bad.c_str()), nullptr, TextLoc()));
  EXPECT_EQ(std::string(r.error.c_str()), "line 6: OBJ face definition uses illegal vertex index: f 1 2 9");
}

}  // namespace
