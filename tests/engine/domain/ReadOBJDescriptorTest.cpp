// The starter script of an OBJ file: the golden text for objects (A, B) and groups (G1 and an
// unnamed one) as the name scan finds them, a script the parser accepts with the file beside
// it; and the refusals (names that would break the script, a file that cannot be created).
#include <gtest/gtest.h>

#include <string>

#include "domain/ReadOBJ.h"
#include "problem/PDEData.h"
#include "support/ScriptRun.h"
#include "support/TempDir.h"

namespace {

constexpr const char two_boxes[] =
    "o A\ng G1\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
    "f 1 3 2\nf 1 2 4\nf 2 3 4\nf 1 4 3\n"
    "o B\nv 0 0 -1\nf 1 2 3\nf 1 5 2\nf 2 5 3\nf 3 5 1\n";

constexpr const char golden[] =
    "Title \"Import OBJ mesh 'AB.obj'\"\n\n"
    "Coordinates Cartesian3\n\n"
    "Variables U\n\n"
    "Materials\n"
    "  'A' : k = 1\n"
    "  'B' : k = 2\n"
    "  'Default' : k = 0.1\n\n"
    "Boundary Conditions\n"
    "  'G1' : value(u) = 1\n"
    "  'Unnamed_Group_1' : nobc(u) ! this group was not named explicitly in the OBJ file\n"
    "  'Default' : nobc(u)\n\n"
    "Equations\n  u: div(k*grad(u))=0\n\n"
    "Boundaries\n  Import OBJ 'AB.obj'\n\n"
    "Plots\n  grid(x,y,z)\n  contour(u) on x=0\n\n"
    "End\n";

TEST(ReadOBJDescriptor, GoldenScriptOfTwoObjects) {
  TempDir dir;
  const std::string obj = dir.file("AB.OBJ"), pde = dir.file("AB.pde");
  TempDir::write_file(obj, two_boxes);
  BStringVector objects, groups;
  ASSERT_EQ(ReadOBJ::scan_groups(BString(obj.c_str()), objects, groups), 0);
  ASSERT_EQ(ReadOBJ::write_descriptor(BString(pde.c_str()), BString("AB"), objects, groups), 0);
  EXPECT_EQ(TempDir::read_file(pde), golden);

  // The script parses, and its import reads the file beside it into the same names.
  TempDir::write_file(dir.file("AB.obj"), two_boxes);
  ScriptRun s;
  s.problem.script_folder = BString((dir.path() + "/").c_str());
  ASSERT_EQ(s.run(golden), "");
  ASSERT_NE(s.problem.obj_data, nullptr);
  EXPECT_EQ(s.problem.obj_data->objects.length(), 2);
  EXPECT_STREQ(s.problem.obj_data->objects[2].c_str(), "B");
  EXPECT_STREQ(s.problem.obj_data->groups[1].c_str(), "G1");
  EXPECT_STREQ(s.problem.obj_data->groups[2].c_str(), "Unnamed_Group_1");
}

TEST(ReadOBJDescriptor, RefusesWhatWouldBreakTheScript) {
  TempDir dir;
  const std::string pde = dir.file("x.pde");
  BStringVector fine, quoted, ended;
  fine.push_text("A");
  quoted.push_text("it's");
  ended.push_text("a\nb");
  const struct {
    std::string path, base;
    const BStringVector* objects;
    const BStringVector* groups;
  } cases[] = {
      {pde, "x'y", &fine, &fine},
      {pde, "x\"y", &fine, &fine},
      {pde, "x", &quoted, &fine},
      {pde, "x", &fine, &ended},
      {dir.file("no-such-folder/x.pde"), "x", &fine, &fine},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadOBJ::write_descriptor(BString(c.path.c_str()), BString(c.base.c_str()), *c.objects,
                                        *c.groups),
              1)
        << c.base;
    EXPECT_EQ(access(pde.c_str(), F_OK), -1) << "nothing written for " << c.base;
  }
}

}  // namespace
