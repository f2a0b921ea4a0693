// BOUNDARIES IMPORT OBJ and IMPORT FILE through whole scripts: the OBJ record read from a
// file (vertex forms, negative indices, groups), the warning for a file that cannot be
// read, and the located errors of broken files.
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
    "f -4 -1 -2\n";

TEST(PDEImportActions, ObjFileBecomesTheImportRecord) {
  TempDir dir;
  const std::string path = dir.file("tet.obj");
  TempDir::write_file(path, tetrahedron);
  ScriptRun s;
  ASSERT_EQ(s.run(script("BOUNDARIES IMPORT OBJ '" + path + "'")), "");
  ASSERT_NE(s.problem.obj_data, nullptr);
  EXPECT_TRUE(s.problem.obj_mesh_import);
  const OBJData& obj = *s.problem.obj_data;
  ASSERT_EQ(obj.vertices.size(), 4u);
  EXPECT_EQ(obj.vertices[3].z, 1);
  ASSERT_EQ(obj.faces.size(), 4u);
  EXPECT_EQ(obj.faces[0].vertices, (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(obj.faces[1].vertices, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(obj.faces[2].vertices, (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(obj.faces[3].vertices, (std::vector<int>{1, 4, 3}));  // counted from the end
  EXPECT_EQ(obj.groups, (std::vector<std::string>{"Unnamed_Group_1", "sides", "top"}));
  EXPECT_EQ(obj.faces[0].group, 1);
  EXPECT_EQ(obj.faces[2].group, 2);
  EXPECT_EQ(obj.faces[3].group, 3);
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

TEST(PDEImportActions, BrokenObjFilesGiveLocatedErrors) {
  const struct {
    const char* text;
    const char* message;  // after the position and before the file name, when one follows
  } cases[] = {
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "OBJ face definition uses illegal vertex index\n"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -4\n", "OBJ face definition uses illegal vertex index\n"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 x\n", "OBJ face definition uses illegal vertex index\n"},
      {"v 0 0 0\nv 1 zero 0\n", "Bad OBJ vertex in @ line 2"},
      {"v 0 0\n", "Bad OBJ vertex in @ line 1"},
      {"v 0 0 0\nv 1 0 0\nf 1 2\n", "An OBJ face needs three vertices: @ line 3"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.file("broken.obj");
    TempDir::write_file(path, c.text);
    std::string message = c.message;
    if (auto at = message.find('@'); at != std::string::npos) message.replace(at, 1, path);
    ScriptRun s;
    EXPECT_EQ(s.run(script("BOUNDARIES IMPORT OBJ '" + path + "'")),
              "category 100: Line 3 Col 23: " + message)
        << c.text;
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
