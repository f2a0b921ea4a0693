// Tests of the deferred split transfers: a refinement whose transfers wait for the end of each
// split pass and run level by level, serially or on a team, gives the mesh and every solution
// coefficient of the immediate transfers to the bit, for quadratic and cubic elements and a
// field the elements cannot represent (so that a transfer reading a value too early or too
// late shows), with the same coefficient numbering; meshes the record cannot serve keep the
// immediate transfers. The mesh keeps the record for its later refines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "base/ServiceThreadVector.h"
#include "refine/CompRefine.h"
#include "refine/CoreRefine.h"
#include "refine/SplitTransfers.h"
#include "support/CompMeshFixtures.h"

namespace {

double wavy(const DPoint3& p) { return std::exp(p.x) * std::sin(3 * p.y + 0.5) + 0.25 * std::cos(7 * p.x * p.y); }

// Errors peaked at (0.7, 0.35), large enough for up to three splits near the peak.
void peaked(CompMesh& m) {
  for (int c = 1; c <= m.ncells; ++c) {
    DPoint3 p;
    for (int k = 1; k <= 3; ++k) {
      p.x += m.pos[m.nodix(c, k)].x / 3;
      p.y += m.pos[m.nodix(c, k)].y / 3;
    }
    const double r2 = (p.x - 0.7) * (p.x - 0.7) + (p.y - 0.35) * (p.y - 0.35);
    m.measure[c] = 20 * std::exp(-r2 / 0.02);
  }
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The coefficient numbering of two meshes, entity by entity, with flag words and carriers.
void expect_same_numbering(const CompMesh& a, const CompMesh& b) {
  ASSERT_EQ(b.meshdof, a.meshdof);
  EXPECT_EQ(b.cofcapacity, a.cofcapacity);
  ASSERT_EQ(b.ucofflags.length, a.ucofflags.length);
  ASSERT_EQ(b.ucofindex.length, a.ucofindex.length);
  int differing = 0;
  for (int c = 1; c <= a.ucofflags.length; ++c)
    differing += (b.ucofflags[c] != a.ucofflags[c]) + (b.ucofindex[c] != a.ucofindex[c]);
  for (const LVector2* list : {&a.nodecoflist, &a.sidecoflist, &a.cellcoflist}) {
    const LVector2& other = list == &a.nodecoflist ? b.nodecoflist : list == &a.sidecoflist ? b.sidecoflist : b.cellcoflist;
    ASSERT_EQ(other.length, list->length);
    for (int s = 1; s <= list->length; ++s) {
      ASSERT_EQ(other[s].length, (*list)[s].length);
      for (int e = 1; e <= (*list)[s].length; ++e) differing += other[s][e] != (*list)[s][e];
    }
  }
  EXPECT_EQ(differing, 0);
}

struct Case {
  int n, order, workers;
};

TEST(SplitTransfersTest, DeferredTransfersGiveTheImmediateCoefficients) {
  const Case cases[] = {{6, 2, 1}, {6, 2, 4}, {12, 2, 3}, {12, 2, 8}, {8, 3, 1}, {8, 3, 4}, {40, 2, 8}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "n " << k.n << " order " << k.order << " workers " << k.workers);
    NumberedSquare immediate(k.n, k.order), deferred(k.n, k.order);
    for (NumberedSquare* s : {&immediate, &deferred}) {
      represent(*s, wavy);
      peaked(s->mesh);
    }
    ASSERT_TRUE(SplitTransfers::applies(deferred.mesh));
    int changes = 0, deferred_changes = 0;
    std::unique_ptr<ServiceThreadVector> team;
    if (k.workers >= 2) {
      // The driver defers on a team of two or more workers and transfers at once without.
      changes = immediate.mesh.refine(1 << 20, false, 1.0, 0.01);
      team = std::make_unique<ServiceThreadVector>(k.workers, stdout, stdout);
      deferred.pde.service_team = team.get();
      deferred_changes = deferred.mesh.refine(1 << 20, false, 1.0, 0.01);
    } else {
      // The record by hand: the same bisections in the same order (each cell with a large
      // error, its neighbours split first where they prefer), then every transfer at the end
      // on the calling thread.
      SplitTransfers transfers(deferred.mesh);
      for (NumberedSquare* s : {&immediate, &deferred}) {
        CompMesh& m = s->mesh;
        m.deferred = s == &deferred ? &transfers : nullptr;
        int& count = s == &deferred ? deferred_changes : changes;
        for (int c = 1; c <= m.ncells; ++c)
          if (m.measure[c] > 1 && CoreRefine::bisect_cell2(m, c, 1) > 0) ++count;
        m.deferred = nullptr;
      }
      EXPECT_GT(transfers.levels(), 1);
      EXPECT_LT(transfers.levels(), transfers.size());
      transfers.carry_out(nullptr);
      EXPECT_EQ(transfers.size(), 0);
    }
    deferred.pde.service_team = nullptr;
    EXPECT_GT(changes, 8);
    EXPECT_EQ(deferred_changes, changes);
    ASSERT_EQ(deferred.mesh.ncells, immediate.mesh.ncells);
    ASSERT_EQ(deferred.mesh.nnodes, immediate.mesh.nnodes);
    ASSERT_EQ(deferred.u.length, immediate.u.length);
    int differing = 0;
    for (int i = 1; i <= immediate.u.length; ++i) differing += same_bits(deferred.u[i], immediate.u[i]) ? 0 : 1;
    EXPECT_EQ(differing, 0);
    expect_same_numbering(immediate.mesh, deferred.mesh);
    for (int c = 1; c <= immediate.mesh.ncells; ++c)
      for (int j = 1; j <= 3; ++j) ASSERT_EQ(deferred.mesh.nodix(c, j), immediate.mesh.nodix(c, j)) << c;
    EXPECT_EQ(deferred.mesh.check_mesh("DEFERRED", 0x13f, 0), "");
  }
}

// The mesh keeps its record from refine to refine: a second and a third refine on the team
// write into the storage of the first and still give the immediate coefficients.
TEST(SplitTransfersTest, RefinesInARowShareTheRecord) {
  for (int workers : {2, 3, 8}) {
    SCOPED_TRACE(testing::Message() << "workers " << workers);
    NumberedSquare immediate(10, 2), deferred(10, 2);
    for (NumberedSquare* s : {&immediate, &deferred}) represent(*s, wavy);
    ServiceThreadVector team(workers, stdout, stdout);
    deferred.pde.service_team = &team;
    const SplitTransfers* record = nullptr;
    for (int round = 1; round <= 3; ++round) {
      peaked(immediate.mesh);
      peaked(deferred.mesh);
      const int changes = immediate.mesh.refine(1 << 20, false, 1.0, 0.01);
      EXPECT_EQ(deferred.mesh.refine(1 << 20, false, 1.0, 0.01), changes) << round;
      EXPECT_GT(changes, 0) << round;
      ASSERT_NE(deferred.mesh.transfer_record, nullptr);
      if (record) {
        EXPECT_EQ(deferred.mesh.transfer_record.get(), record);
      }
      record = deferred.mesh.transfer_record.get();
      EXPECT_EQ(record->size(), 0);
      EXPECT_EQ(immediate.mesh.transfer_record, nullptr);
      ASSERT_EQ(deferred.mesh.ncells, immediate.mesh.ncells);
      ASSERT_EQ(deferred.u.length, immediate.u.length);
      int differing = 0;
      for (int i = 1; i <= immediate.u.length; ++i) differing += same_bits(deferred.u[i], immediate.u[i]) ? 0 : 1;
      EXPECT_EQ(differing, 0) << round;
      expect_same_numbering(immediate.mesh, deferred.mesh);
    }
    deferred.pde.service_team = nullptr;
    EXPECT_EQ(deferred.mesh.check_mesh("DEFERRED", 0x13f, 0), "");
  }
}

TEST(SplitTransfersTest, MeshesTheRecordCannotServe) {
  NumberedSquare unnumbered(4, 2, false);
  EXPECT_FALSE(SplitTransfers::applies(unnumbered.mesh));
  NumberedSquare partial(4, 2);
  partial.mesh.ucofnum[1] = partial.mesh.basis->Ndof - 1;
  EXPECT_FALSE(SplitTransfers::applies(partial.mesh));
  NumberedSquare full(4, 2);
  EXPECT_TRUE(SplitTransfers::applies(full.mesh));
}

}  // namespace
