// BOUNDARIES IMPORT OBJ and IMPORT FILE through whole scripts: the OBJ record read from a
// file (vertex forms, runs and groups) with the selectors the import switches off, the file
// found beside the script, and the warnings for files that cannot be opened or are damaged.
#include "script/PDEImportActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/ReadOBJ.h"
#include "problem/PDEData.h"
#include "support/DialogRecord.h"
#include "support/ScriptRun.h"
#include "support/TempDir.h"

namespace {

std::string script(const std::string& statement) {
  return "VARIABLES u\nEQUATIONS u: div(grad(u)) = 0\n" + statement + "\nEND";
}

constexpr const char tetrahedron[] =
    "# a tetrahedron\n"
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
    "vn 0 0 1\n"
    "f 1 3 2\n"
    "g sides\n"
    "f 1/1/1 2/2/1 4/3/1\nf 2//1 3//1 4//1\n"
    "o top\nusemtl any\ns off\n"
    "f 1 4 3\n";

std::string triple(const LPoint3& p) {
  return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
}

TEST(PDEImportActions, ObjFileBecomesTheImportRecord) {
  TempDir dir;
  const std::string path = dir.file("tet.obj");
  TempDir::write_file(path, tetrahedron);
  ScriptRun s;
  s.problem.AUTOMESH = 1;
  s.problem.settings.REJECT_FACELINK = 1;
  ASSERT_EQ(s.run(script("BOUNDARIES IMPORT OBJ '" + path + "'")), "");
  ASSERT_NE(s.problem.obj_data, nullptr);
  EXPECT_TRUE(s.problem.obj_mesh_import);
  EXPECT_EQ(s.problem.AUTOMESH, 0);
  EXPECT_EQ(s.problem.settings.REJECT_FACELINK, 0);
  const OBJData& obj = *s.problem.obj_data;
  EXPECT_EQ(obj.job, &s.problem);
  EXPECT_EQ(obj.sourcepos.start_line, 3);
  ASSERT_EQ(obj.vertices.length, 4);
  EXPECT_EQ(obj.vertices[4].z, 1);
  // Runs close at the group and the object record: (unnamed), (sides), (top).
  ASSERT_EQ(obj.facelists.length, 3);
  EXPECT_EQ(triple(obj.facelists[1][1]), "1,3,2");
  ASSERT_EQ(obj.facelists[2].length, 2);
  EXPECT_EQ(triple(obj.facelists[2][1]), "1,2,4");
  EXPECT_EQ(triple(obj.facelists[2][2]), "2,3,4");
  EXPECT_EQ(triple(obj.facelists[3][1]), "1,4,3");
  EXPECT_STREQ(obj.facegroup[1].c_str(), "Unnamed_Group_1");
  EXPECT_STREQ(obj.facegroup[2].c_str(), "sides");
  EXPECT_STREQ(obj.facegroup[3].c_str(), "Unnamed_Group_2");
  EXPECT_STREQ(obj.faceobject[3].c_str(), "top");
  ASSERT_EQ(obj.objects.length(), 1);
  EXPECT_STREQ(obj.objects[1].c_str(), "top");
  ASSERT_EQ(obj.groups.length(), 3);
}

// A name that cannot be opened is looked for in the script's folder; a damaged file there is
// not passed over for another.
TEST(PDEImportActions, ObjFileBesideTheScript) {
  TempDir dir;
  TempDir::write_file(dir.file("tet.obj"), tetrahedron);
  ScriptRun s;
  s.problem.script_folder = BString((dir.path() + "/").c_str());
  ASSERT_EQ(s.run(script("BOUNDARIES IMPORT OBJ 'tet.obj'")), "");
  ASSERT_NE(s.problem.obj_data, nullptr);
  EXPECT_EQ(s.problem.obj_data->facelists.length, 3);
}

TEST(PDEImportActions, UnreadableFileIsAWarningAndLeavesNoBoundaries) {
  // A missing file, and a device that would feed the reader without end.
  for (const std::string name : {"/nonexistent-folder/none.obj", "/dev/zero"}) {
    dialog_texts().clear();
    ScriptRun s;
    EXPECT_EQ(s.run(script("BOUNDARIES IMPORT OBJ '" + name + "'")),
              "category 100: Line 4 Col 1: No BOUNDARIES Specified");
    EXPECT_EQ(dialog_texts(),
              (std::vector<std::string>{"warning Read Error: Error reading OBJ file : " + name}));
    EXPECT_EQ(s.problem.obj_data, nullptr);
    EXPECT_FALSE(s.problem.obj_mesh_import);
  }
}

// A damaged file is the same warning with the line and record at fault.
TEST(PDEImportActions, DamagedObjFilesWarnWithTheirLine) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "line 4: OBJ face definition uses illegal vertex index: f 1 2 4"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -3\n", "line 4: OBJ face definition uses illegal vertex index: f 1 2 -3"},
      {"v 0 0 0\nv 1 zero 0\n", "line 2: OBJ vertex needs three finite numbers: v 1 zero 0"},
      {"v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3: OBJ face needs three vertex indices: f 1 2"},
      {"v 0 0 0\n", "OBJ file defines no faces"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.file("broken.obj");
    TempDir::write_file(path, c.text);
    dialog_texts().clear();
    ScriptRun s;
    EXPECT_EQ(s.run(script("BOUNDARIES IMPORT OBJ '" + path + "'")),
              "category 100: Line 4 Col 1: No BOUNDARIES Specified")
        << c.text;
    EXPECT_EQ(dialog_texts(), (std::vector<std::string>{"warning Read Error: Error reading OBJ file : " +
                                                        path + "\n" + c.reason}));
    EXPECT_EQ(s.problem.obj_data, nullptr);
  }
}

// Not built: the parse stops at the statement, naming it, and asks nothing.
TEST(PDEImportActions, ImportFileIsNotAvailable) {
  dialog_texts().clear();
  ScriptRun s;
  EXPECT_EQ(s.run(script("BOUNDARIES IMPORT FILE 'any.stp'")),
            "category 100: Line 3 Col 12: BOUNDARIES IMPORT FILE is not built in this version.");
  EXPECT_TRUE(dialog_texts().empty());
}

}  // namespace
