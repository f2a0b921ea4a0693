// Long chains of definitions run through the console program: 3000 parameters each defined
// by the one before it (or after it, when the names are declared first) parse, are ordered
// and solve to the chain's exact value; a chain closed into a loop is reported at its start.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ConsoleProgram.h"
#include "support/TableFile.h"

namespace {

constexpr int chain_length = 3000;

// The definitions of one chain of the given length, one a line.
std::string forward_chain(const std::string& first, int length = chain_length) {
  std::ostringstream s;
  s << "  a1 = " << first << "\n";
  for (int k = 2; k <= length; ++k) s << "  a" << k << " = a" << k - 1 << " + 1\n";
  return s.str();
}

// All names declared first, so that each definition uses a parameter numbered after it.
std::string declared_backward_chain(bool closed) {
  std::ostringstream s;
  for (int k = 1; k <= chain_length; ++k) s << "  a" << k << "\n";
  for (int k = 1; k < chain_length; ++k) s << "  a" << k << " = a" << k + 1 << " + 1\n";
  s << "  a" << chain_length << " = " << (closed ? "a1" : "1") << "\n";
  return s.str();
}

// u solves Laplace's equation on the unit square with the boundary value given; a 3 x 3
// table of u is written.
std::string script(const std::string& definitions, const std::string& boundary_value) {
  return "TITLE 'chain'\nVARIABLES\n  u\nDEFINITIONS\n" + definitions +
         "EQUATIONS\n  u: div(grad(u)) = 0\nBOUNDARIES\n  REGION 1\n    START(0,0) VALUE(u) = " +
         boundary_value + "\n    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nPLOTS\n  TABLE(u) POINTS=3\nEND\n";
}

struct ChainCase {
  const char* name;
  std::string definitions;
  std::string boundary_value;
  double at_x0, at_x1;  // the exact u along x = 0 and x = 1
};

class DefinitionChainsTest : public ConsoleProgram {};

}  // namespace

TEST_F(DefinitionChainsTest, LongChainsSolveToTheirExactValue) {
  const double n = chain_length;
  const ChainCase cases[] = {
      {"constant", forward_chain("1"), "a3000", n, n},
      // A chain from x keeps every unfolded sum ((x+1)+1)+...: its trees grow as the square
      // of its length, so a shorter one keeps the sanitizer runs within their memory.
      {"linear", forward_chain("x", 1000), "a1000", 999, 1000},
      {"backward", declared_backward_chain(false), "a1", n, n},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.name);
    write_script(c.name, script(c.definitions, c.boundary_value));
    const std::string out = run(std::string("-S ") + c.name);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("ended normally"), std::string::npos) << out;
    const std::vector<double> u = TableFile::read(read_file(output_dir(c.name) + c.name + "_01.tbl")).data;
    ASSERT_EQ(u.size(), 9u);
    // Rows run along x at fixed y: x = 0, 0.5, 1.
    for (int row = 0; row < 3; ++row) {
      EXPECT_NEAR(u[3 * row], c.at_x0, 1e-9 * n);
      EXPECT_NEAR(u[3 * row + 1], (c.at_x0 + c.at_x1) / 2, 1e-9 * n);
      EXPECT_NEAR(u[3 * row + 2], c.at_x1, 1e-9 * n);
    }
  }
}

TEST_F(DefinitionChainsTest, AChainClosedIntoALoopIsReportedAtItsFirstDefinition) {
  write_script("loop", script(declared_backward_chain(true), "a1"));
  const std::string out = run("-S loop");
  EXPECT_EQ(code, 2) << out;
  // a1 = a2 + 1 is the first definition after the 3000 declarations.
  const std::string line = std::to_string(5 + chain_length);
  EXPECT_NE(out.find(dir + "/loop.pde: Line " + line + " Col 11: Recursive definition of A1\n"), std::string::npos)
      << out.substr(0, 2000);
}
