// Grammar forms through the console program: EXPORT RESTART after other plot items runs and
// writes its restart file beside the item's own output, and TENSOR of points or vectors
// reaches the tables through its components; a tensor where a value is needed, or in a
// product it has no rule for, stops the run at its position.
#include <string>
#include <vector>

#include "support/ConsoleProgram.h"

namespace {

// A steady square whose solution the rows only export.
std::string square(const std::string& definitions, const std::string& equation,
                   const std::string& sections) {
  return "TITLE 'grammar forms'\n"
         "SELECT NGRID=5 ERRLIM=1e-2\n"
         "VARIABLES u\n"
         "DEFINITIONS\n" +
         definitions +
         "\n"
         "EQUATIONS u: " +
         equation +
         "\n"
         "BOUNDARIES REGION 1 START(0,0) VALUE(u) = 0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n" +
         sections + "\nEND\n";
}

class GrammarForms : public ConsoleProgram {};

TEST_F(GrammarForms, RestartExportAfterOtherItemsWritesItsFile) {
  struct Case {
    const char* sections;
    std::vector<const char*> files;  // in the output folder (exports numbered in the export list)
    const char* restart;             // the restart export's file, named by its place
  };
  const std::vector<Case> cases = {
      {"PLOTS CONTOUR(u) EXPORT RESTART", {"x.pg8"}, "x_01_restart.xfr"},
      {"PLOTS CONTOUR(u) ZOOM(0, 0, 1) EXPORT RESTART REPORT(u)", {"x.pg8"}, "x_01_restart.xfr"},
      {"PLOTS TABLE(u) POINTS=3 EXPORT RESTART", {"x_01.tbl"}, "x_02_restart.xfr"},
      {"MONITORS CONTOUR(u) EXPORT RESTART PLOTS TABLE(u) POINTS=3", {"x_02.tbl"}, "x_01_restart.xfr"},
      {"PLOTS SUMMARY EXPORT RESTART TABLE(u) POINTS=3", {"x_02.tbl"}, "x_01_restart.xfr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sections);
    write_script("x", square("k = 1", "div(grad(u)) + 1 = 0", c.sections));
    const std::string out = run("-S x.pde");
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("DONE  x: ended normally\n"), std::string::npos) << out;
    const std::string restart = read_file(output_dir("x") + c.restart);
    EXPECT_FALSE(restart.empty()) << out;
    for (const char* file : c.files) EXPECT_TRUE(exists(output_dir("x") + file)) << file;
    nftw(output_dir("x").c_str(), [](const char* p, const struct stat*, int, struct FTW*) {
      return remove(p);
    }, 16, FTW_DEPTH | FTW_PHYS);
  }
}

TEST_F(GrammarForms, TensorsOfPointsAndVectors) {
  write_script("x", square("P = TENSOR((1, 4), (5, 2))\n"
                           "V = TENSOR(VECTOR(1), VECTOR(0, 2), VECTOR(7, 0, 3))",
                           "div(grad(u)) + 1 = 0",
                           "PLOTS TABLE(XYCOMP(P), YXCOMP(P), ZZCOMP(P), ZXCOMP(V), ZZCOMP(V)) "
                           "POINTS=2"));
  const std::string out = run("-S x.pde");
  EXPECT_EQ(code, 0) << out;
  const std::string table = read_file(output_dir("x") + "x_01.tbl");
  const struct {
    const char* name;
    const char* value;
  } columns[] = {{"XYCOMP(P)", "4"}, {"YXCOMP(P)", "5"}, {"ZZCOMP(P)", "0"},
                 {"ZXCOMP(V)", "7"}, {"ZZCOMP(V)", "3"}};
  for (const auto& c : columns) {
    const std::string v = std::string("   ") + c.value + ".0000000000";
    const std::string block = std::string(" DATA { ") + c.name + " }\n" + v + v + "\n\n" + v + v + "\n";
    EXPECT_NE(table.find(block), std::string::npos) << c.name << "\n" << table;
  }
}

TEST_F(GrammarForms, TensorsWhereTheyHaveNoMeaningStopAtTheirPosition) {
  struct Case {
    const char* equation;
    const char* sections;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"div(grad(u)) + 1 = 0", "PLOTS TABLE(P) POINTS=2",
       "Line 8 Col 13: Expression Evaluator has encountered\nan ILLEGAL OPERATOR (tensor) \n"},
      {"div(P ** grad(u)) + 1 = 0", "PLOTS TABLE(u) POINTS=2",
       "Line 6 Col 20: The Matrix Multiply Operation is undefined for the pair "
       "(Tensor,Vector)\n \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.equation);
    write_script("x", square("P = TENSOR((1, 4), (5, 2))", c.equation, c.sections));
    const std::string out = run("-S x.pde");
    EXPECT_EQ(code, 2) << out;
    const std::string line = dir + "/x.pde: " + c.message;
    EXPECT_NE(out.find(line), std::string::npos) << out;
    EXPECT_EQ(out.find(line, out.find(line) + 1), std::string::npos) << out;  // once
    EXPECT_NE(out.find("DONE  x: stopped by an error in the script\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("contact"), std::string::npos) << out;
  }
}

}  // namespace
