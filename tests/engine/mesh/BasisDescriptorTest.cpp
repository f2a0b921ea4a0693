// Tests of the basis descriptor table: the lookup by dimension and order and the prints.
#include "mesh/BasisDescriptor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Prints into a temporary file and reads the text back. After the flush the write position is the
// text's length, and the rewind is needed before the stream may switch from writing to reading. A
// short read gives an empty string.
std::string printed(const BasisDescriptor& b, const char* label) {
  FILE* f = tmpfile();
  b.print(f, label);
  fflush(f);
  std::string out(static_cast<size_t>(ftell(f)), '\0');
  rewind(f);
  if (fread(out.data(), 1, out.size(), f) != out.size()) out.clear();
  fclose(f);
  return out;
}

TEST(BasisDescriptorTest, LookupByDimensionAndOrder) {
  struct Case {
    int dim, order;
    const char* name;
  } cases[] = {{1, 1, "line2"}, {1, 2, "line3"}, {1, 3, "line4"}, {2, 1, "tri3"},  {2, 2, "tri6"},
               {2, 3, "tri10"}, {3, 1, "tet4"},  {3, 2, "tet10"}, {3, 3, "tet20"}, {1, 0, "no_basis"},
               {0, 2, "no_basis"}, {2, 4, "no_basis"}, {3, 7, "no_basis"}, {-1, 1, "no_basis"}, {4, 1, "no_basis"}};
  for (const Case& c : cases) EXPECT_STREQ(basis_lookup(c.dim, c.order).name, c.name) << c.dim << "," << c.order;
  // The range runs past both ends of the valid dimensions and orders, so the fallback ids are
  // covered too.
  for (int d = -2; d <= 6; ++d)
    for (int o = -2; o <= 6; ++o) EXPECT_NE(basis_id(d, o), 6) << "tri9 is never chosen";
  EXPECT_STREQ(basis_descriptor(11).name, "no_basis");
  for (int i = 0; i < basis_count; ++i) EXPECT_EQ(basis_descriptor(i).id, i);
}

TEST(BasisDescriptorTest, EntryListsMatchTheirCounts) {
  // Starts at 1 because descriptor 0 is no_basis, which has no entries.
  for (int i = 1; i < basis_count; ++i) {
    const BasisDescriptor& b = basis_descriptor(i);
    int n = 0, nodes = 0, sides = 0, legs = 0, cells = 0;
    // A zero entry ends the list; the low three bits of each entry hold its kind.
    while (b.entries[n] != 0) {
      const int kind = b.entries[n] & 7;
      nodes += kind == basis_node;
      sides += kind == basis_side;
      legs += kind == basis_leg;
      cells += kind == basis_cell;
      ++n;
    }
    EXPECT_EQ(n, b.Ndof) << b.name;
    // A count is per corner, side or leg, so it is multiplied by how many the cell has: tri6 gives
    // 1*3 nodes + 1*3 sides = 6 = Ndof.
    EXPECT_EQ(nodes, b.Nodec * (b.Dim + 1)) << b.name;
    EXPECT_EQ(cells, b.Cellc) << b.name;
    const int nsides = b.Dim == 2 ? 3 : b.Dim == 3 ? 4 : 0;
    EXPECT_EQ(sides, b.Sidec * nsides) << b.name;
    EXPECT_EQ(legs, b.Legc * (b.Dim == 3 ? 6 : 0)) << b.name;
  }
}

TEST(BasisDescriptorTest, Prints) {
  EXPECT_EQ(printed(basis_lookup(2, 2), "G"),
            "G BASIS 5 tri6\nDim=2 Ord=2 Nlin=4 Ndof=6 Nodec=1 Sidec=1 Legc=0 Cellc=0\n"
            "0 (N1,s1,o1) \n1 (N2,s1,o1) \n2 (N3,s1,o1) \n"
            "3 (S1,s1,o2) \n4 (S2,s1,o2) \n5 (S3,s1,o2) \n\n");
  EXPECT_EQ(printed(basis_lookup(1, 0), "X"),
            "X BASIS 0 no_basis\nDim=0 Ord=0 Nlin=0 Ndof=0 Nodec=0 Sidec=0 Legc=0 Cellc=0\n\n");
  // Fetched by index, since the lookup does not return tri9.
  const std::string tri9 = printed(basis_descriptor(6), "T");
  EXPECT_NE(tri9.find("6 (S1,s2,o3)A\n"), std::string::npos) << tri9;
  // Entries number from 0, so the two cell entries follow the line's two nodes as 2 and 3.
  const std::string line4 = printed(basis_descriptor(3), "L");
  EXPECT_NE(line4.find("2 (C1,s1,o2) \n3 (C1,s2,o3) \n"), std::string::npos) << line4;
}

}  // namespace
