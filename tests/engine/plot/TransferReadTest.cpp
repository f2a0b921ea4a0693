// The transfer file reader: header versions, the blocks of a written file read back and
// written again byte for byte, per-material coefficients, border scales, and a table of
// damaged files that must each give a reading message.
#include "problem/Transfer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "domain/Region.h"
#include "eval/CellElement.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "mesh/CompMesh.h"
#include "plot/DataExport.h"
#include "text/TableToken.h"
#include "support/CompMeshFixtures.h"
#include "support/CoordinateEvaluator.h"
#include "support/DomainRecords.h"
#include "support/TempDir.h"
#include "support/TransferSquare.h"
#include "support/TreeBuild.h"

namespace {


// Reads text; the reason of a failure ("" when none, "header" when check_header refused).
std::string read(const std::string& text, Transfer& t) {
  TableToken token;
  token.open_text(text);
  t.token = &token;
  t.file_name = BString("test.xfr");
  try {
    if (!t.check_header()) return "header";
    t.load_transfer();
  } catch (const Transfer::Invalid&) {
    t.token = nullptr;
    return t.error_text.c_str();
  }
  t.token = nullptr;
  return "";
}

TEST(TransferRead, HeaderVersions) {
  struct Case {
    const char* text;
    const char* result;
    int version;
  };
  const Case cases[] = {
      {"{ comment }\n Varnoke v800 Transfer File\n", "", 8},
      {" Varnoke v500 Transfer File\n", "", 5},
      {" Varnoke v400 Transfer File\n", "Invalid Transfer File\n 'test.xfr':\n Old file format no longer supported", 4},
      {" Varnoke v900 Transfer File\n", "header", 0},
      {" varnoke v800 Transfer File\n", "header", 0},
      {" Varnoke 800 Transfer File\n", "header", 0},
  };
  for (const Case& c : cases) {
    TableToken token;
    token.open_text(c.text);
    Transfer t;
    t.token = &token;
    t.file_name = BString("test.xfr");
    std::string result;
    try {
      result = t.check_header() ? "" : "header";
    } catch (const Transfer::Invalid&) {
      result = t.error_text.c_str();
    }
    EXPECT_EQ(result, c.result) << c.text;
    if (c.version >= 5) {
      EXPECT_EQ(t.version, c.version) << c.text;
    }
  }
}

// Write, read, write again: the same bytes; the numbering, links and values come back.
TEST(TransferRead, RoundTripGivesTheSameFile) {
  for (int order : {1, 2}) {
    SCOPED_TRACE(order);
    TransferSquare job(order, 1);
    const std::string first = job.write("a.xfr", false);
    Transfer t(&job.pde);
    ASSERT_EQ(read(first, t), "");
    EXPECT_EQ(t.mesh->nnodes, job.mesh.nnodes);
    EXPECT_EQ(t.mesh->ncells, 2);
    EXPECT_EQ(t.mesh->meshdof, job.mesh.meshdof);
    EXPECT_EQ(t.jointdata.size(), 4u);
    EXPECT_EQ(t.edgenames[2], std::vector<std::string>{"outer"});
    EXPECT_EQ(t.mesh->borders[1].values[4], 0.125);
    job.pde.mesh = t.mesh.get();
    EXPECT_EQ(job.write("b.xfr", false), first);
  }
}

// Periodic images: the square's left and right boundary sides are each other's image, their
// cells linked across by negated numbers; the image column, the flags and the links come back
// and the file is written again byte for byte.
TEST(TransferRead, PeriodicImagesComeBackWhole) {
  TransferSquare job(2, 1);
  CompMesh& m = job.mesh;
  int left = 0, right = 0;
  for (int s = 1; s <= m.nsides; ++s) {
    int a = 0, b = 0;
    m.side_endpoints(a, b, s);
    if (m.pos[a].x == 0 && m.pos[b].x == 0) left = s;
    if (m.pos[a].x == 1 && m.pos[b].x == 1) right = s;
  }
  ASSERT_TRUE(left && right && m.imaging);
  const int cl = m.sidecells(left, 1), cr = m.sidecells(right, 1);
  m.sideimage[left] = right;
  m.sideimage[right] = left;
  for (int s : {left, right}) m.sideflags[s] = static_cast<uint8_t>(m.sideflags[s] | SideFlag::PBC);
  m.nabor(cl, m.local_side(cl, left)) = -cr;
  m.nabor(cr, m.local_side(cr, right)) = -cl;
  const std::string first = job.write("i.xfr", false);
  Transfer t(&job.pde);
  ASSERT_EQ(read(first, t), "");
  const CompMesh& r = *t.mesh;
  EXPECT_EQ(t.has_images, 0);  // the domain's joints and edges carry no image
  EXPECT_EQ(r.sideimage[left], right);
  EXPECT_EQ(r.sideimage[right], left);
  EXPECT_TRUE(r.sideflags[left] & SideFlag::PBC);
  EXPECT_EQ(r.nabor(cl, m.local_side(cl, left)), -cr);
  EXPECT_EQ(r.nabor(cr, m.local_side(cr, right)), -cl);
  job.pde.mesh = t.mesh.get();
  EXPECT_EQ(job.write("j.xfr", false), first);
}

// Two materials on tri6: the diagonal's three coefficients lie on the interface and carry a
// row per material; constants get no column and keep their value.
TEST(TransferRead, InterfaceCoefficientsPerMaterial) {
  TransferSquare job(2, 2);
  const std::string text = job.write("m.xfr", true);
  Transfer t(&job.pde);
  ASSERT_EQ(read(text, t), "");
  EXPECT_EQ(t.nvars, 2);
  EXPECT_EQ(t.isfieldvar[1], 1);
  EXPECT_EQ(t.isfieldvar[2], 0);
  EXPECT_EQ(t.gdata[2], 3.0);
  EXPECT_EQ(t.duplist.length, 3);
  for (int c = 1; c <= 2; ++c) {
    CellElement& e = *job.mesh.element;
    t.mesh->load_element(e, c);
    DVector slice;
    t.element_values(slice, e, 1, c);
    ASSERT_EQ(slice.length, 6);
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(slice[j], t.xdata[1][e.ecofix[j]]) << c << " " << j;
  }
  // A second writing pass of the same values gives the same text.
  job.pde.mesh = t.mesh.get();
  EXPECT_EQ(job.write("n.xfr", true), text);
}

// Damaged files: every one gives a reading message, never a crash or a huge allocation.
TEST(TransferRead, DamagedFilesAreRefused) {
  TransferSquare job(2, 2);
  const std::string good = job.write("d.xfr", true);
  std::vector<std::string> damaged;
  for (size_t cut = 30; cut < good.size() - 12; cut += 37) damaged.push_back(good.substr(0, cut));
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
  };
  damaged.push_back(replaced(" 4 NODES", " 2147483647 NODES"));
  damaged.push_back(replaced(" 2 CELLS", " 2147483647 CELLS"));
  damaged.push_back(replaced(" 9 MESHDOF", " 2147483647 MESHDOF"));
  damaged.push_back(replaced(" 2 MATERIALS", " 2147483647 MATERIALS"));
  damaged.push_back(replaced(" 1 BORDERS", " 2147483647 BORDERS"));
  damaged.push_back(replaced(" 2 DIMENSIONS", " 7 DIMENSIONS"));
  damaged.push_back(replaced(" 5 BASIS tri6", " 5 BASIS tri3"));
  damaged.push_back(replaced("\n 1 0 1 2 4", "\n 1 0 1 9 4"));    // node link out of range
  damaged.push_back(replaced("\n 1 0 1 2 4", "\n 1 0 0 2 4"));    // zero node link
  damaged.push_back(replaced(" COEFFICIENTS 2", " COEFFICIENTS 7"));  // material out of range
  damaged.push_back(replaced("\n 2 0 1 4 3", "\n 3 0 1 4 3"));    // cell misnumbered
  damaged.push_back(replaced(" 4 BSCALE 1", " 4 BSCALE 2"));
  // Flipped bytes at fixed pseudo-random places.
  uint32_t seed = 12345;
  for (int k = 0; k < 60; ++k) {
    std::string s = good;
    seed = seed * 1103515245u + 12345u;
    const size_t at = 40 + (seed >> 8) % (s.size() - 60);
    s[at] = static_cast<char>(s[at] ^ (1 << ((seed >> 4) % 7)));
    damaged.push_back(s);
  }
  int refused = 0;
  for (const std::string& text : damaged) {
    Transfer t(&job.pde);
    const std::string result = read(text, t);
    if (result.empty()) continue;  // a flip inside a number can still leave a valid file
    ++refused;
    if (result != "header") {
      EXPECT_EQ(result.rfind("Invalid Transfer File\n 'test.xfr':\n ", 0), 0u) << result;
    }
  }
  EXPECT_GE(refused, static_cast<int>(damaged.size()) - 60);
}

// An independent reader (the system's own python3, when there is one) recovers the counts of
// the file and the nodal values of u = x^2 + y^2 from its coefficient block.
TEST(TransferRead, IndependentReaderRecoversTheSolution) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
  TransferSquare job(1, 1);
  job.write("p.xfr", true);
  const std::string here = __FILE__;
  const std::string script = here.substr(0, here.rfind("/engine/plot/")) + "/support/transfer_counts.py";
  const std::string command = "/usr/bin/python3 " + script + " " + job.dir.file("p.xfr");
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  char line[200] = {};
  const bool got = fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  ASSERT_TRUE(got);
  EXPECT_STREQ(line, "nodes=4 cells=2 meshdof=4 maxerr=0\n");
}

}  // namespace
