// The netCDF export read back by ncdump (an independent reader): a steady grid of a P2
// solution written again in place, a time series with its record dimension, double values,
// points outside an L-shaped mesh, name rules, and what failures leave behind.
#include "plot/DataExport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "io/CDF.h"
#include "mesh/CompMesh.h"
#include "support/ExportSquare.h"
#include "support/Raised.h"
#include "support/ReaderCheck.h"

namespace {

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return "popen failed";
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

// A CDF export of "u" and "jump u" on a 4 x 3 grid over the unit square (no grid point on
// the material interface x = 1/2).
struct CdfJob : ExportSquare {
  DataExport cdf{kind_cdf, &pde};
  explicit CdfJob(int n = 4) : ExportSquare(n) {
    add_values(cdf);
    base.zoombox = DRect3{0, 0, 0, 1, 1, 0};
    base.npointx = 4;
    base.npointy = 3;
  }
  void output() {
    ++cdf.sequence;
    cdf.cdf_export(&eval);
  }
  // The file as written so far. Until the run closes it, it is the writer's temporary: a copy
  // under the file's own name is read (ncdump names the dump after the file).
  std::string dump(const char* option = "") {
    cdf.cdf_writer->flush();
    mkdir(dir.file("seen").c_str(), 0755);
    const std::string copy = dir.file("seen/sq_01.cdf");
    TempDir::write_file(copy, TempDir::read_file(cdf.cdf_writer->writing_path()));
    return run(std::string("ncdump ") + option + " " + copy);
  }
};

const char* const steady_dump =
    "netcdf sq_01 {\n"
    "dimensions:\n"
    "\tx = 4 ;\n"
    "\ty = 3 ;\n"
    "variables:\n"
    "\tfloat x(x) ;\n"
    "\tfloat y(y) ;\n"
    "\tfloat u(x, y) ;\n"
    "\t\tu:long_name = \"u\" ;\n"
    "\t\tu:valid_range = 0.f, 2.f ;\n"
    "\t\tu:missing_value = 1.e+37f ;\n"
    "\t\tu:_FillValue = 1.e+37f ;\n"
    "\tfloat jump\\ u(x, y) ;\n"
    "\t\tjump\\ u:long_name = \"jump u\" ;\n"
    "\t\tjump\\ u:valid_range = 0.f, 12.f ;\n"
    "\t\tjump\\ u:missing_value = 1.e+37f ;\n"
    "\t\tjump\\ u:_FillValue = 1.e+37f ;\n"
    "\n"
    "// global attributes:\n"
    "\t\t:title = \"two materials\" ;\n"
    "data:\n"
    "\n"
    " x = 0, 0.3333333, 0.6666667, 1 ;\n"
    "\n"
    " y = 0, 0.5, 1 ;\n"
    "\n"
    " u =\n"
    "  0, 0.25, 1,\n"
    "  0.1111111, 0.3611111, 1.111111,\n"
    "  0.4444444, 0.6944444, 1.444444,\n"
    "  1, 1.25, 2 ;\n"
    "\n"
    " jump\\ u =\n"
    "  0, 0.25, 1,\n"
    "  0.1111111, 0.3611111, 1.111111,\n"
    "  10.44444, 10.69444, 11.44444,\n"
    "  11, 11.25, 12 ;\n"
    "}\n";

TEST(DataExportCdf, SteadyGridReadsBackAndIsWrittenAgainInPlace) {
  auto job_held = std::make_unique<CdfJob>();
  CdfJob& job = *job_held;
  job.output();
  EXPECT_EQ(job.dump(), steady_dump);
  // A second output of a run without a record dimension replaces the one set of values.
  struct stat before {};
  ASSERT_EQ(stat(job.cdf.cdf_writer->writing_path(), &before), 0);
  for (int i = 1; i <= job.square.u.length; ++i) job.square.u[i] *= 2;
  job.output();
  const std::string text = job.dump();
  EXPECT_NE(text.find(" u =\n  0, 0.5, 2,\n  0.2222222, 0.7222222, 2.222222,\n  0.8888889, 1.388889, 2.888889,\n  2, 2.5, 4 ;\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("u:valid_range = 0.f, 4.f ;"), std::string::npos) << text;
  struct stat after {};
  ASSERT_EQ(stat(job.cdf.cdf_writer->writing_path(), &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);
}

// A time series gets the record dimension of the time variable, one record per output; the
// value ranges cover every record. CDFDOUBLE makes every variable double.
TEST(DataExportCdf, TimeSeriesAndDoubleValues) {
  for (int dbl : {0, 1}) {
    auto job_held = std::make_unique<CdfJob>();
    CdfJob& job = *job_held;
    job.pde.time_dependent = 1;
    job.pde.time_name = BString("t");
    job.pde.settings.CDFDOUBLE = static_cast<uint8_t>(dbl);
    job.output();
    job.pde.current_time = 0.5;
    for (int i = 1; i <= job.square.u.length; ++i) job.square.u[i] *= 2;
    job.output();
    const std::string text = job.dump();
    const std::string type = dbl ? "double" : "float";
    const std::vector<std::string> lines = {
        "\tt = UNLIMITED ; // (2 currently)\n",
        "\t" + type + " t(t) ;\n",
        "\t" + type + " x(x) ;\n",
        "\t" + type + " u(t, x, y) ;\n",
        dbl ? "\t\tu:valid_range = 0., 4. ;\n" : "\t\tu:valid_range = 0.f, 4.f ;\n",
        dbl ? "\t\tu:missing_value = 9.99999993381581e+36 ;\n" : "\t\tu:missing_value = 1.e+37f ;\n",
        dbl ? "\t\tu:_FillValue = 9.99999993381581e+36 ;\n" : "\t\tu:_FillValue = 1.e+37f ;\n",
        " t = 0, 0.5 ;\n",
        dbl ? " u =\n  0, 0.25, 1,\n  0.111111111111111, 0.361111111111111, 1.11111111111111,\n"
            : " u =\n  0, 0.25, 1,\n  0.1111111, 0.3611111, 1.111111,\n"};
    for (const std::string& line : lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
}

// A staged run records stage numbers in "Stage"; an eigenvalue run mode numbers in "Mode".
TEST(DataExportCdf, StageAndModeRecords) {
  for (const std::string name : {"Stage", "Mode"}) {
    auto job_held = std::make_unique<CdfJob>();
    CdfJob& job = *job_held;
    if (name == "Stage")
      job.pde.stage_count = 3;
    else
      job.pde.eigenvalue_problem = 1;
    for (int k = 1; k <= 2; ++k) {
      job.pde.stage = k;
      job.pde.current_mode = k;
      job.output();
    }
    const std::string text = job.dump();
    for (const std::string& line : {"\t" + name + " = UNLIMITED ; // (2 currently)\n",
                                    "\tfloat u(" + name + ", x, y) ;\n", " " + name + " = 1, 2 ;\n"})
      EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
}

// Grid points outside an L-shaped mesh carry 1e37, the fill value that ncdump shows as "_",
// and leave the value range alone.
TEST(DataExportCdf, PointsOutsideTheMeshAreMissing) {
  auto job_held = std::make_unique<CdfJob>();
  CdfJob& job = *job_held;
  for (int c = 1; c <= job.mesh.ncells; ++c) {
    const DPoint3& a = job.mesh.pos[job.mesh.nodix(c, 1)];
    const DPoint3& b = job.mesh.pos[job.mesh.nodix(c, 2)];
    const DPoint3& d = job.mesh.pos[job.mesh.nodix(c, 3)];
    if (a.x + b.x + d.x > 1.5 && a.y + b.y + d.y > 1.5) job.mesh.cellflags[c] &= ~CellFlag::LIVE;
  }
  job.output();
  const std::string text = job.dump();
  EXPECT_NE(text.find(" u =\n  0, 0.25, 1,\n  0.1111111, 0.3611111, 1.111111,\n  0.4444444, 0.6944444, _,\n"
                      "  1, 1.25, _ ;\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("u:valid_range = 0.f, 1.25f ;"), std::string::npos) << text;
}

// Names follow netCDF's rules and stay unique beside the coordinates; the item's text stays
// in "long_name".
TEST(DataExportCdf, NamesFollowTheFormatsRules) {
  auto job_held = std::make_unique<CdfJob>();
  CdfJob& job = *job_held;
  job.cdf.expr_names[1] = BString("a/b");
  job.cdf.expr_names[2] = BString("x");
  job.output();
  const std::string text = job.dump("-h");
  for (const char* line : {"\tfloat a_b(x, y) ;\n", "\t\ta_b:long_name = \"a/b\" ;\n", "\tfloat x_2(x, y) ;\n",
                           "\t\tx_2:long_name = \"x\" ;\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// A file that cannot be made is reported and leaves nothing; a later output makes it. A
// surface export of a 3D problem is not built.
TEST(DataExportCdf, FailuresAndRetries) {
  auto job_held = std::make_unique<CdfJob>();
  CdfJob& job = *job_held;
  const std::string folder = job.dir.path() + "/out/";
  job.pde.output_folder.assign_text(folder.c_str());
  EXPECT_EQ(raised([&] { job.output(); }), DataExport::cant_open_cdf);
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  job.output();
  job.cdf.close_cdf();
  const std::string text = run("ncdump -h " + folder + "sq_01.cdf");
  EXPECT_NE(text.find("\tfloat u(x, y) ;\n"), std::string::npos) << text;
  rmdir(folder.c_str());  // not empty: stays
  unlink((folder + "sq_01.cdf").c_str());
  rmdir(folder.c_str());

  auto cube_held = std::make_unique<CdfJob>();
  CdfJob& cube = *cube_held;
  cube.pde.dimension = 3;
  cube.base.oncutplane = 1;
  EXPECT_EQ(raised([&] { cube.output(); }), "Error: The plot on a 3D cut plane is not built in this version.");
  EXPECT_EQ(access(cube.dir.file("sq_01.cdf").c_str(), F_OK), -1);
}

// netCDF4 (1e37 masked) and ncdump recover the grid and the values of an L-shaped mesh with
// two materials; the check fails when one value is off.
TEST(DataExportCdf, ReadersRecoverTheSolution) {
  auto job_held = std::make_unique<CdfJob>(8);
  CdfJob& job = *job_held;
  job.base.npointx = 7;
  job.base.npointy = 5;
  for (int c = 1; c <= job.mesh.ncells; ++c) {
    double x = 0, y = 0;
    for (int k = 1; k <= 3; ++k) {
      x += job.mesh.pos[job.mesh.nodix(c, k)].x / 3;
      y += job.mesh.pos[job.mesh.nodix(c, k)].y / 3;
    }
    if (x > 0.75 && y > 0.5) job.mesh.cellflags[c] &= ~CellFlag::LIVE;
  }
  job.cdf.expr_names[2] = BString("jump_u");
  job.output();
  job.cdf.close_cdf();
  const std::string path = job.dir.file("sq_01.cdf");
  // x = 0, 1/6, ..., 1 and y = 0, 1/4, ..., 1: x = 5/6 and 1 above y = 1/2 are outside (2 x 2).
  EXPECT_EQ(reader_check("cdf " + path + " 7 5 4"), 0);
  // The first value of u (at the origin, 0) becomes 0.001.
  std::string bytes = TempDir::read_file(path);
  const size_t at = bytes.size() - 2 * 35 * 4;  // u, then jump_u, floats at the end
  const float off = 0.001f;
  unsigned char big[4];
  std::memcpy(big, &off, 4);
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(big[3 - i]);
  TempDir::write_file(job.dir.file("bad.cdf"), bytes);
  EXPECT_NE(reader_check("cdf " + job.dir.file("bad.cdf") + " 7 5 4", true), 0);
}

}  // namespace
