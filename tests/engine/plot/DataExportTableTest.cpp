// The table export read by independent readers (Debian's python3 with numpy): the block form
// by a parser of its coordinate and DATA blocks, the FORMAT form by numpy.loadtxt after the
// header block with its columns named by the prototype line.
#include "plot/DataExport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "support/ExportSquare.h"
#include "support/ReaderCheck.h"

namespace {

struct TableJob : ExportSquare {
  DataExport table{kind_table, &pde};
  TableJob() : ExportSquare(4, false) {
    table.plotbase = &base;
    table.list_index = 1;
    table.exprs.push(tb::var("u"));
    table.expr_names.push(BString("u"));
    base.zoombox = DRect3{0, 0, 0, 1, 1, 0};
    table.export_points[0] = 6;
    table.export_points[1] = 5;
  }
  std::string write() {
    ++table.sequence;
    table.table_export(&eval);
    return dir.file("sq_01.tbl");
  }
};

TEST(DataExportTable, ReadersRecoverTheSolution) {
  auto job_held = std::make_unique<TableJob>();
  TableJob& job = *job_held;
  const std::string blocks = job.write();
  EXPECT_EQ(reader_check("table " + blocks + " 6 5"), 0);
  std::string bad = TempDir::read_file(blocks);
  bad.replace(bad.rfind("2.0000000000"), 12, "2.0010000000");
  TempDir::write_file(job.dir.file("bad.tbl"), bad);
  EXPECT_NE(reader_check("table " + job.dir.file("bad.tbl") + " 6 5", true), 0);

  job.table.has_format = 1;
  job.table.format = BString("#x#b#y#b#1");
  job.table.sequence = 0;
  const std::string lines = job.write();
  EXPECT_EQ(reader_check("table-format " + lines + " 30"), 0)
      << TempDir::read_file(lines);
}

}  // namespace
