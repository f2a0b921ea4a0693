// The quick name scan of OBJ files: the names of the runs of faces, collected as the reader
// collects them, and the failures (a file that cannot be opened, a name record without a
// usable name, damaged lines) as 1 with the line and record.
#include <gtest/gtest.h>

#include <string>

#include "domain/ReadOBJ.h"
#include "support/TempDir.h"

namespace {

std::string joined(const BStringVector& names) {
  std::string text;
  for (int i = 1; i <= names.length(); ++i) text += (i > 1 ? "," : "") + std::string(names[i].c_str());
  return text;
}

TEST(ReadOBJScan, NamesOfTheRunsOfFaces) {
  const struct {
    const char* text;
    const char* objects;
    const char* groups;
  } cases[] = {
      {"v 0 0 0\nf 1 1 1\n", "", "Unnamed_Group_1"},
      {"o A\ng G1\nf 1 2 3\nf 1 2 3\no B\nf 1 2 3\n", "A,B", "G1,Unnamed_Group_1"},
      {"o my part\r\ng\tside x\r\nf 1 2 3\r\n", "mypart", "side"},
      {"o A\nf 1 2 3\ng B\nf 1 2 3\n", "A,", "Unnamed_Group_1,B"},
      {"f 1 2 3\no A\nf 1 2 3\ng G\ng H\nf 3 2 1\n", "A,", "Unnamed_Group_1,Unnamed_Group_2,H"},
      // Names without faces give nothing; "fo" is not a face record.
      {"o A\ng G\nfo 1 2 3\n# f 1 2 3\n", "", ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.file("s.obj");
    TempDir::write_file(path, c.text);
    BStringVector objects, groups;
    objects.push_text("stale");
    BString error;
    EXPECT_EQ(ReadOBJ::scan_groups(BString(path.c_str()), objects, groups, &error), 0) << c.text;
    EXPECT_EQ(joined(objects), c.objects) << c.text;
    EXPECT_EQ(joined(groups), c.groups) << c.text;
    EXPECT_STREQ(error.c_str(), "");
  }
}

TEST(ReadOBJScan, FailuresReturnOne) {
  TempDir dir;
  const std::string cases[][2] = {
      {"o\nf 1 2 3\n", "line 1: OBJ name record without a name: o"},
      {"f 1 2 3\ng\n", "line 2: OBJ name record without a name: g"},
      {"g 'x'\nf 1 2 3\n", "line 1: OBJ name holds a quote or a control character: g 'x'"},
      {"g " + std::string(200, 'g') + "\n", "line 1: OBJ name longer than 127 characters: g " + std::string(58, 'g') + "..."},
      {"f 1 2 3\n" + std::string(5000, ' ') + "f\n", "line 2: OBJ record longer than 1023 characters: " + std::string(60, ' ') + "..."},
      {std::string("f 1 2 3\n\0\n", 10), "line 2: NUL byte in OBJ file: ?"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file("bad.obj");
    TempDir::write_file(path, c[0]);
    BStringVector objects, groups;
    BString error;
    EXPECT_EQ(ReadOBJ::scan_groups(BString(path.c_str()), objects, groups, &error), 1) << c[0];
    EXPECT_EQ(std::string(error.c_str()), c[1]);
  }
  BStringVector objects, groups;
  EXPECT_EQ(ReadOBJ::scan_groups(BString(dir.file("none.obj").c_str()), objects, groups), 1);
  EXPECT_EQ(ReadOBJ::scan_groups(BString("/dev/zero"), objects, groups), 1);
}

}  // namespace
