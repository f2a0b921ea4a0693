// Tests of the coefficient numbering: the order of numbers by basis, the growth of the
// coefficient storage (one by one or held and written at once), the element loader's numbers
// and orientation values, the alternate reference records of reversed legs, the selections
// and their prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eval/CellElement.h"
#include "support/CompMeshFixtures.h"
#include "support/PrintCapture.h"
#include "support/Raised.h"

using namespace mesh_tables;

namespace {

// Copies the 1-based list into a standard vector, so that whole lists can be compared, and printed
// on failure, in one expectation.
std::vector<int> as_vector(const LVector& v) {
  std::vector<int> out;
  for (int i = 1; i <= v.length; ++i) out.push_back(v[i]);
  return out;
}

// The mesh is made unnumbered (third argument false) so that a node can die before the numbers are
// given. The expected order is gathered from the live nodes: coefficient c belongs to the c-th of
// them, so the dead node leaves no gap in the numbers.
TEST(CompMeshCoefficientsTest, Tri3NumbersTheLiveNodesInOrder) {
  NumberedSquare s(3, 1, false);
  s.mesh.delete_node(6);  // dead before numbering: it gets no number
  s.mesh.build_coefficients();
  std::vector<int> live;
  for (int n = 1; n <= s.mesh.nnodes; ++n)
    if (s.mesh.node_live(n)) live.push_back(n);
  ASSERT_EQ(s.mesh.meshdof, static_cast<int>(live.size()));
  for (int c = 1; c <= s.mesh.meshdof; ++c) {
    EXPECT_EQ(s.mesh.ucofindex[c], live[c - 1]);
    EXPECT_EQ(s.mesh.ucofflags[c], 0x141);  // node, slot 1, level 1
    EXPECT_EQ(s.mesh.nodecoflist[1][live[c - 1]], c);
  }
  EXPECT_EQ(s.mesh.nodecoflist[1][6], 0);
  // The length follows the coefficients in use, while the limit is the room reserved, which is
  // taken in whole steps.
  EXPECT_EQ(s.u.length, s.mesh.meshdof);
  EXPECT_EQ(s.u.limit(), 16384);  // one whole step
}

TEST(CompMeshCoefficientsTest, QuadraticNumbersNodesThenSidesAndLine3NodesThenCells) {
  NumberedSquare s(2, 2);
  ASSERT_EQ(s.mesh.meshdof, s.mesh.nnodes + s.mesh.nsides);
  // The low three bits of the flag word hold the kind of carrier, so masking with 7 shows where
  // the nodes end and the sides begin.
  for (int c = 1; c <= s.mesh.meshdof; ++c)
    EXPECT_EQ(s.mesh.ucofflags[c] & 7, c <= s.mesh.nnodes ? basis_node : basis_side) << c;
  EXPECT_EQ(s.mesh.ucofflags[s.mesh.nnodes + 1], 0x242);  // side, slot 1, level 2

  // Five nodes and four segments give nine coefficients: 1 to 5 on the nodes, then 6 to 9 on cells
  // 1 to 4, hence the c - 5 below.
  PDEData pde;
  CompMesh line(&pde);
  line.set_basis(1, 2, 1);
  for (int i = 0; i <= 4; ++i) line.new_node(DPoint3{i * 0.25, 0, 0}, 0);
  for (int i = 1; i <= 4; ++i) line.make_segment(i, i + 1, 1);
  line.build_coefficients();
  ASSERT_EQ(line.meshdof, 9);
  for (int c = 1; c <= 9; ++c) {
    EXPECT_EQ(line.ucofflags[c] & 7, c <= 5 ? basis_node : basis_cell);
    EXPECT_EQ(line.ucofindex[c], c <= 5 ? c : c - 5);
  }
}

// The value 7.5 in the last entry is a marker. New coefficients start at zero, so a second build
// that made the numbers afresh would lose it even if the numbers came out the same.
TEST(CompMeshCoefficientsTest, SecondBuildChangesNothing) {
  NumberedSquare s(2, 3);
  const int dof = s.mesh.meshdof;
  std::vector<int> before = as_vector(s.mesh.sidecoflist[2]);
  s.u[dof] = 7.5;
  s.mesh.build_coefficients();
  EXPECT_EQ(s.mesh.meshdof, dof);
  EXPECT_EQ(as_vector(s.mesh.sidecoflist[2]), before);
  EXPECT_EQ(s.u[dof], 7.5);
}

TEST(CompMeshCoefficientsTest, StorageGrowsByWholeStepsAndTheStepDoubles) {
  NumberedSquare s(1, 1);
  // Count and capacity are set by hand to the full mark, so the very next coefficient has to grow
  // the storage. Capacity goes from 16384 to 32768, the old entry keeps its 3 and the new one
  // starts at 0.
  s.mesh.meshdof = 16384;
  s.mesh.cofcapacity = 16384;
  s.u.resize(16384, 16384);
  s.u[16384] = 3;
  EXPECT_EQ(s.mesh.new_coeff(basis_node, 1, 1), 16385);
  EXPECT_EQ(s.mesh.cofcapacity, 32768);
  EXPECT_EQ(s.mesh.cofstep, 16384);
  EXPECT_EQ(s.u.length, 16385);
  EXPECT_EQ(s.u.limit(), 32768);
  EXPECT_EQ(s.u[16384], 3);
  EXPECT_EQ(s.u[16385], 0);
  EXPECT_EQ(s.mesh.ucofindex.length, 16385);

  // The growth uses the old step and the doubling follows: capacity rises by 16384, from 32 to 33
  // steps' worth, and 32768 is the step left for the next growth.
  s.mesh.meshdof = s.mesh.cofcapacity = 32 * 16384;
  s.mesh.new_coeff(basis_node, 1, 1);
  EXPECT_EQ(s.mesh.cofcapacity, 33 * 16384);
  EXPECT_EQ(s.mesh.cofstep, 32768);
}

// Held coefficients written at once leave what new_coeff one by one leaves: numbers, words,
// carriers, vector lengths, limits and entries, capacity and step, across several capacity
// steps and with a vector that starts short of room.
TEST(CompMeshCoefficientsTest, HeldCoefficientsAreWrittenAsOneByOne) {
  struct Case {
    int step, count;
    bool short_vector;
  };
  // The last row holds nothing at all: writing an empty set must still end the holding and leave
  // both meshes equal.
  const Case cases[] = {{16384, 5, false}, {4, 1, false}, {4, 3, false}, {4, 37, false}, {2, 200, false},
                        {4, 9, true}, {16384, 0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "step " << k.step << " count " << k.count);
    // Two identical meshes take the same requests, one directly and one while holding, so the
    // direct one supplies the expected state.
    NumberedSquare one(2, 2), held(2, 2);
    for (NumberedSquare* s : {&one, &held}) {
      s->mesh.cofstep = k.step;
      // Stale entries past the end, as a compaction leaves them: new entries must be zeroed.
      for (int i = 1; i <= s->u.limit(); ++i) s->u[i] = i;
      // With length and limit both at meshdof, the first added coefficient finds no room in this
      // vector, although the mesh's capacity says there is some.
      if (k.short_vector) s->mesh.ucofindex.resize(s->mesh.meshdof, s->mesh.meshdof);
    }
    held.mesh.hold_coefficients();
    const int kinds[] = {basis_node, basis_side, basis_side, basis_cell};
    // The kinds repeat every four requests and the slot changes after each four: requests 0 to 3
    // use slot 1, 4 to 7 slot 2, 8 slot 1 again. The carriers 100 + i all differ, so an entry
    // written to the wrong place shows.
    for (int i = 0; i < k.count; ++i) {
      const int kind = kinds[i % 4], slot = 1 + (i / 4) % 2;
      // A held request must return its final number at once, because callers store it before the
      // write takes place.
      EXPECT_EQ(held.mesh.new_coeff(kind, slot, 100 + i), one.mesh.new_coeff(kind, slot, 100 + i));
    }
    held.mesh.write_pending_coefficients();
    EXPECT_FALSE(held.mesh.holding);
    const CompMesh &a = one.mesh, &b = held.mesh;
    EXPECT_EQ(b.meshdof, a.meshdof);
    EXPECT_EQ(b.cofcapacity, a.cofcapacity);
    EXPECT_EQ(b.cofstep, a.cofstep);
    EXPECT_EQ(held.u.length, one.u.length);
    EXPECT_EQ(held.u.limit(), one.u.limit());
    EXPECT_EQ(b.ucofflags.limit(), a.ucofflags.limit());
    EXPECT_EQ(b.ucofindex.limit(), a.ucofindex.limit());
    ASSERT_EQ(b.ucofflags.length, a.ucofflags.length);
    ASSERT_EQ(b.ucofindex.length, a.ucofindex.length);
    // The comparison runs to the limit, past the length, so the stale entries beyond the last
    // coefficient must agree too.
    for (int c = 1; c <= one.u.limit(); ++c) EXPECT_EQ(held.u[c], one.u[c]) << c;
    for (int c = 1; c <= a.ucofflags.length; ++c) {
      EXPECT_EQ(b.ucofflags[c], a.ucofflags[c]) << c;
      EXPECT_EQ(b.ucofindex[c], a.ucofindex[c]) << c;
    }
  }
}

// A side has one reference node, srefnode. The cell whose first end of that side is this node gets
// the positive orientation value, the other the negative one. Element positions 1 to 3 are the
// vertices, 4 to 6 the sides' first slot, 7 to 9 their second slot, and 10 the cell.
TEST(CompMeshCoefficientsTest, CubicTrianglesSeeSharedSidesWithOppositeOrientation) {
  NumberedSquare s(2, 3);
  CellElement e;
  int reversed = 0;
  for (int c = 1; c <= s.mesh.ncells; ++c) {
    s.mesh.load_element(e, c);
    for (int i = 1; i <= 3; ++i) {
      const int side = s.mesh.sidix(c, i);
      const bool own = s.mesh.nodix(c, side2[i - 1][0]) == s.mesh.srefnode[side];
      EXPECT_EQ(e.orientation[i], own ? 10.392633701232565 : -10.392633701232565);
      reversed += !own;
      EXPECT_EQ(e.ecofix[3 + i], s.mesh.sidecoflist[1][side]);
      EXPECT_EQ(e.ecofix[6 + i], s.mesh.sidecoflist[2][side]);
    }
    for (int v = 1; v <= 3; ++v) EXPECT_EQ(e.ecofix[v], s.mesh.nodecoflist[1][s.mesh.nodix(c, v)]);
    EXPECT_EQ(e.ecofix[10], s.mesh.cellcoflist[1][c]);
  }
  // Eight triangles have 24 side places on 16 sides, so 8 sides are met twice, once in each
  // direction.
  EXPECT_EQ(reversed, 8);  // each inner side once from its second cell
}

TEST(CompMeshCoefficientsTest, ReversedTet20LegGetsMinusMAndItsSlot2CoefficientTheAlternateRecord) {
  Basis::init_tables();
  PDEData pde;
  CompMesh m(&pde);
  fill_kuhn_cube(m, 1);
  m.set_basis(3, 3, 1);
  // Neighbours are resolved first, then sides and legs are listed, and the coefficients are
  // numbered last, when the legs that carry them exist.
  m.resolve_nabors3(0);
  m.build_side_lists(false);
  m.build_leg_lists(true);
  m.build_coefficients();
  CellElement e;
  int seen = 0;
  for (int c = 1; c <= m.ncells; ++c) {
    m.load_element(e, c);
    for (int l = 1; l <= 6; ++l) {
      const bool own = m.nodix(c, leg3[l - 1][0]) == m.lrefnode[m.legix(c, l)];
      EXPECT_EQ(e.orientation[l], own ? 10.392633701232565 : -10.392633701232565);
      // Starting from -1 shows that the call really writes the flag, also when the answer is 0.
      int alternate = -1;
      // Positions 1 to 4 are vertices, 5 to 10 the legs' first slot and 11 to 16 their second.
      // Records are five doubles long, so leg 3's second slot, position 13, starts at offset 65. A
      // reversed leg takes that record from altpoints, while its first slot stays in points.
      const double* slot2 = m.coefficient_descriptor(10 + l, c, nullptr, &alternate);
      EXPECT_EQ(alternate, own ? 0 : 1);
      EXPECT_EQ(slot2, (own ? m.basis->points : m.basis->altpoints) + 5 * (10 + l));
      const double* slot1 = m.coefficient_descriptor(4 + l, c, nullptr, &alternate);
      EXPECT_EQ(alternate, 0);
      EXPECT_EQ(slot1, m.basis->points + 5 * (4 + l));
      seen += !own;
    }
  }
  // Without a reversed leg the alternate branch would go untested, so at least one is required.
  EXPECT_GT(seen, 0);
}

TEST(CompMeshCoefficientsTest, BrokenListsAndTablesRaise) {
  NumberedSquare s(1, 2);
  CellElement e;
  s.mesh.sidecoflist.length = 0;  // the side slot's list is gone
  EXPECT_EQ(raised([&] { s.mesh.load_element(e, 1); }), "Error: Coefficient list mismatch\n");

  NumberedSquare t(1, 3);
  static const int16_t entries[] = {0x149, 0x151, 0x159, 0x24a, 0x252, 0x25a, 0x78a, 0x792, 0x79a, 0x74c, 0};
  // The descriptor is copied so that the altered entry table does not touch the one the mesh uses.
  // With this table position 10, the cell's coefficient, is refused an alternate record, while
  // position 9, a side's second slot, is accepted.
  BasisDescriptor odd = *t.mesh.basis;
  odd.entries = entries;
  EXPECT_EQ(raised([&] { t.mesh.coefficient_descriptor(10, 1, &odd); }), "Error: Bad alternate coefficient type\n");
  EXPECT_EQ(raised([&] { t.mesh.coefficient_descriptor(9, 1, &odd); }), "");
}

// The mask picks vertices, sides or the cell, and the level cuts off higher slots. Side 2 of the
// cubic triangle has positions 5 and 8, printed S2a and S2b; at level 2 just 5 remains. No
// numbering is built, since the selection gives positions within an element.
TEST(CompMeshCoefficientsTest, SelectionsByMaskAndLevel) {
  NumberedSquare s(1, 3, false);
  LVector list;
  struct Case {
    int mask, level;
    std::vector<int> positions;
    const char* line;
  } cases[] = {
      {0x4000, 3, {10}, "C1a \n"},
      {0x7, 1, {1, 2, 3}, "N1a N2a N3a \n"},
      {0x7, 0, {}, "\n"},
      {side_bit(2), 3, {5, 8}, "S2a S2b \n"},
      {side_bit(2), 2, {5}, "S2a \n"},
      {0x7fff, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "N1a N2a N3a S1a S2a S3a S1b S2b S3b C1a \n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.mesh.select_coefficients(list, c.mask, c.level), static_cast<int>(c.positions.size()));
    EXPECT_EQ(as_vector(list), c.positions) << c.mask;
    EXPECT_EQ(captured([&](FILE* f) { s.mesh.print_selection(f, c.mask, c.level); }), c.line);
  }
  // The two lists run in parallel: the mask at an index applies to the cell at the same index.
  LVector cells, masks;
  cells.push(2);
  masks.push(vertex_bit(3));
  EXPECT_EQ(captured([&](FILE* f) { s.mesh.print_cell_selections(f, cells, masks, 3); }), "Cell 2 N3a \n");
}

TEST(CompMeshCoefficientsTest, SideAndLegListsAndPrints) {
  NumberedSquare s(1, 2);
  CompMesh& m = s.mesh;
  LVector list;
  // The list gives the side's two end nodes first, in the order of side_nodes2, then the side's
  // own coefficient.
  m.side_coefficients(list, 1, 1);
  int a = 0, b = 0;
  m.side_nodes2(a, b, 1, 1);
  EXPECT_EQ(as_vector(list), (std::vector<int>{m.nodecoflist[1][a], m.nodecoflist[1][b], m.sidecoflist[1][m.sidix(1, 1)]}));

  // The values are written from the given coefficient on, so a single value lands in entry 3.
  DVector values(1);
  values[1] = 2.5;
  m.set_coefficient_values(3, values);
  EXPECT_EQ(s.u[3], 2.5);

  // A killed coefficient keeps its place: the heading still counts 9 (4 nodes and 5 sides), number
  // 2 prints as NULL*, and the later ones are not renumbered.
  m.kill_coeff(2);
  const std::string text = captured([&](FILE* f) { m.print_coefficients(f); });
  // The comparison starts at the heading, so whatever is printed before it does not matter.
  const std::string tail = text.substr(text.find("\n 9 COEFFICIENTS\n"));
  EXPECT_EQ(tail,
            "\n 9 COEFFICIENTS\n"
            "      1: Node       1.1        2: NULL*      0.0        3: Node       3.1        4: Node       4.1  "
            "      5: Side       1.1  \n"
            "      6: Side       2.1        7: Side       3.1        8: Side       4.1        9: Side       5.1  ");
}

}  // namespace
