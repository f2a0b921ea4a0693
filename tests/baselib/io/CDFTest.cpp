// CDF: header bytes against hand-computed layouts, the layout of record variables, the header
// rewrite, and files read back by ncdump (netcdf-bin), an independent reader.
#include "io/CDF.h"

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/Raised.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string temp_path(const char* name) {
  return testing::TempDir() + "varnoke_cdf_" + std::to_string(getpid()) + "_" + name + ".nc";
}

Bytes file_bytes(const std::string& path) {
  Bytes out;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return out;
  int c;
  while ((c = fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
  fclose(f);
  return out;
}

// Big-endian builders of expected bytes.
void word(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}
void text(Bytes& b, const std::string& s) {
  word(b, static_cast<uint32_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
  while (b.size() % 4) b.push_back(0);
}

// ncdump's output for path, or "" with a failure when it cannot run.
std::string ncdump(const std::string& path, const char* options = "") {
  const std::string command = std::string("ncdump ") + options + " " + path + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "";
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  const int status = pclose(p);
  EXPECT_EQ(status, 0) << out;
  return out;
}

TEST(CDF, EmptyFileIsThirtyTwoBytes) {
  const std::string path = temp_path("empty");
  CDF cdf;
  ASSERT_TRUE(cdf.open(path.c_str(), 4096));
  EXPECT_EQ(cdf.header_size(), 32);
  EXPECT_TRUE(cdf.write_header(0));
  cdf.release();
  Bytes expected = {'C', 'D', 'F', 1};
  for (int i = 0; i < 7; ++i) word(expected, 0);
  EXPECT_EQ(file_bytes(path), expected);
  const std::string name = path.substr(path.rfind('/') + 1, path.size() - path.rfind('/') - 4);
  EXPECT_EQ(ncdump(path), "netcdf " + name + " {\n}\n");
  unlink(path.c_str());
}

TEST(CDF, HeaderBytesOfADimensionAVariableAndAttributes) {
  const std::string path = temp_path("header");
  CDF cdf;
  ASSERT_TRUE(cdf.open(path.c_str(), 64));  // a small buffer: writes cross buffer refills
  EXPECT_EQ(cdf.add_dim("x", 3), 1);
  EXPECT_EQ(cdf.add_var("x", CDF::nc_double, 1), 1);
  cdf.put_att(1, "units", "ab");
  cdf.put_att(0, "flag", static_cast<int16_t>(-2));
  // 32 + dimension 12 + variable 36 + text attribute 24 + short attribute 20.
  EXPECT_EQ(cdf.header_size(), 124);
  ASSERT_TRUE(cdf.write_header(0));
  EXPECT_EQ(cdf.variable(1).begin, 124);
  EXPECT_EQ(cdf.variable(1).vsize, 24);
  DVector x;
  for (double v : {0.5, 1.5, 2.5}) x.push(v);
  cdf.put(x);
  cdf.release();

  Bytes e = {'C', 'D', 'F', 1};
  word(e, 0);                    // records
  word(e, 10), word(e, 1);       // dimensions
  text(e, "x"), word(e, 3);      //   x = 3
  word(e, 12), word(e, 1);       // global attributes
  text(e, "flag"), word(e, 3);   //   short
  word(e, 1);                    //   count
  e.push_back(0xff), e.push_back(0xfe), e.push_back(0), e.push_back(0);  // -2, zero pad
  word(e, 11), word(e, 1);       // variables
  text(e, "x"), word(e, 1), word(e, 0);  // name, one dimension, dimension 0
  word(e, 12), word(e, 1);       //   its attributes
  text(e, "units"), word(e, 2);  //   char
  text(e, "ab");                 //   length 2, "ab", two zero bytes
  word(e, 6), word(e, 24), word(e, 124);  // double, vsize, begin
  ASSERT_EQ(e.size(), 124u);
  for (double v : {0.5, 1.5, 2.5}) {
    uint64_t bits;
    memcpy(&bits, &v, 8);
    word(e, static_cast<uint32_t>(bits >> 32));
    word(e, static_cast<uint32_t>(bits));
  }
  EXPECT_EQ(file_bytes(path), e);
  unlink(path.c_str());
}

TEST(CDF, ValueWritersAreBigEndian) {
  const std::string path = temp_path("values");
  CDF cdf;
  ASSERT_TRUE(cdf.open(path.c_str(), 16));
  ASSERT_TRUE(cdf.write_header(0));
  IVector shorts;
  shorts.push(-2);
  shorts.push(300);
  LVector ints;
  ints.push(-1);
  ints.push(0x01020304);
  SVector floats;
  floats.push(1.0f);
  cdf.put(shorts);
  cdf.put_unsigned(shorts);
  cdf.put(static_cast<uint16_t>(65535));
  cdf.put(ints);
  cdf.put(floats);
  cdf.put(static_cast<int16_t>(-1));
  cdf.pad(2);
  cdf.release();
  const Bytes all = file_bytes(path);
  const Bytes values(all.begin() + 32, all.end());
  const Bytes expected = {0xff, 0xfe, 0x01, 0x2c,              // signed shorts
                          0xff, 0xfe, 0x01, 0x2c,              // the same bits unsigned
                          0xff, 0xff,                          // 65535
                          0xff, 0xff, 0xff, 0xff, 1, 2, 3, 4,  // ints
                          0x3f, 0x80, 0, 0,                    // 1.0f
                          0xff, 0xff, 0, 0};                   // -1 and two pad bytes
  EXPECT_EQ(values, expected);
  unlink(path.c_str());
}

TEST(CDF, RecordVariablesFollowTheOthers) {
  const std::string path = temp_path("layout");
  CDF cdf;
  ASSERT_TRUE(cdf.open(path.c_str(), 4096));
  const int t = cdf.add_dim("time", 0);
  const int x = cdf.add_dim("x", 5);
  const int a = cdf.add_var("a", CDF::nc_float, t, x);   // record
  const int b = cdf.add_var("b", CDF::nc_short, x);      // 10 bytes, padded to 12
  const int c = cdf.add_var("c", CDF::nc_int, t);        // record
  const int d = cdf.add_var("d", CDF::nc_double, x);
  ASSERT_TRUE(cdf.write_header(0));
  const int h = cdf.header_size();
  EXPECT_EQ(cdf.variable(b).begin, h);
  EXPECT_EQ(cdf.variable(b).vsize, 12);
  EXPECT_EQ(cdf.variable(d).begin, h + 12);
  EXPECT_EQ(cdf.variable(a).begin, h + 12 + 40);
  EXPECT_EQ(cdf.variable(a).vsize, 20);
  EXPECT_EQ(cdf.variable(c).begin, h + 12 + 40 + 20);
  EXPECT_EQ(cdf.record_size(), 24);
  EXPECT_TRUE(cdf.variable(a).record);
  EXPECT_FALSE(cdf.variable(d).record);
  cdf.release();
  unlink(path.c_str());
}

// A file with every attribute form, fixed and record variables, two records written and the
// header rewritten with the record count and a new value range.
TEST(CDF, NcdumpReadsAWrittenAndRewrittenFile) {
  const std::string path = temp_path("full");
  CDF cdf;
  ASSERT_TRUE(cdf.open(path.c_str(), 256));
  const int time = cdf.add_dim("time", 0);
  const int xd = cdf.add_dim("x", 3);
  const int x = cdf.add_var("x", CDF::nc_double, xd);
  const int temp = cdf.add_var("temp", CDF::nc_float, time, xd);
  cdf.add_var("count", CDF::nc_int, time);
  const int flags = cdf.add_var("flags", CDF::nc_short, xd);
  cdf.put_att(0, "title", "Varnoke export");
  cdf.put_att(0, "range", 0.0, 0.0);
  cdf.put_att(0, "stage", static_cast<int32_t>(1));
  cdf.put_att(0, "limits", static_cast<int32_t>(-5), static_cast<int32_t>(7));
  cdf.put_att(0, "scale", 0.25f);
  cdf.put_att(0, "window", 1.5f, 2.5f);
  cdf.put_att(0, "tolerance", 1e-6);
  cdf.put_att(x, "units", "m");
  cdf.put_att(temp, "offset", static_cast<int16_t>(3));
  ASSERT_TRUE(cdf.write_header(0));
  // Fixed variables in declaration order, then the records.
  DVector xs;
  for (double v : {0.0, 0.5, 1.0}) xs.push(v);
  cdf.put(xs);
  IVector f;
  for (int v : {1, -2, 3}) f.push(v);
  cdf.put(f);
  cdf.pad(cdf.variable(flags).vsize - 6);
  SVector row;
  for (float v : {1.5f, 2.5f, 3.5f}) row.push(v);
  for (int r = 0; r < 2; ++r) {
    cdf.put(row);
    cdf.put(static_cast<int32_t>(10 + r));
    row.mulc(2.0f);
  }
  // The range and the record count become known at the end.
  cdf.set_rewrite();
  cdf.put_att(0, "range", 1.5, 14.0);
  cdf.put_att(0, "stage", static_cast<int32_t>(2));
  cdf.put_att(0, "title", "Varnoke EXPORT");
  ASSERT_TRUE(cdf.write_header(2));
  EXPECT_EQ(cdf.records(), 2);
  cdf.release();

  const std::string name = path.substr(path.rfind('/') + 1, path.size() - path.rfind('/') - 4);
  EXPECT_EQ(ncdump(path),
            "netcdf " + name + " {\n"
            "dimensions:\n"
            "\ttime = UNLIMITED ; // (2 currently)\n"
            "\tx = 3 ;\n"
            "variables:\n"
            "\tdouble x(x) ;\n"
            "\t\tx:units = \"m\" ;\n"
            "\tfloat temp(time, x) ;\n"
            "\t\ttemp:offset = 3s ;\n"
            "\tint count(time) ;\n"
            "\tshort flags(x) ;\n"
            "\n"
            "// global attributes:\n"
            "\t\t:title = \"Varnoke EXPORT\" ;\n"
            "\t\t:range = 1.5, 14. ;\n"
            "\t\t:stage = 2 ;\n"
            "\t\t:limits = -5, 7 ;\n"
            "\t\t:scale = 0.25f ;\n"
            "\t\t:window = 1.5f, 2.5f ;\n"
            "\t\t:tolerance = 1.e-06 ;\n"
            "data:\n"
            "\n"
            " x = 0, 0.5, 1 ;\n"
            "\n"
            " temp =\n"
            "  1.5, 2.5, 3.5,\n"
            "  3, 5, 7 ;\n"
            "\n"
            " count = 10, 11 ;\n"
            "\n"
            " flags = 1, -2, 3 ;\n"
            "}\n");
  unlink(path.c_str());
}

// The classic format packs the records of a lone byte, char or short record variable without
// padding; a reader takes the record stride from that rule.
TEST(CDF, LoneSmallRecordVariableHasUnpaddedRecords) {
  struct Case {
    const char* what;
    int type;
    int width;
    const char* data;
  } cases[] = {
      {"char", CDF::nc_char, 1, " c = \"abcde\" ;\n"},
      {"short", CDF::nc_short, 2, " c = 1, 2, 3, 4, 5 ;\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string path = temp_path(k.what);
    CDF cdf;
    ASSERT_TRUE(cdf.open(path.c_str(), 4096));
    const int time = cdf.add_dim("time", 0);
    const int c = cdf.add_var("c", k.type, time);
    ASSERT_TRUE(cdf.write_header(0));
    EXPECT_EQ(cdf.slice_size(c), k.width);
    EXPECT_EQ(cdf.record_size(), k.width);
    for (int r = 0; r < 5; ++r) {
      if (k.type == CDF::nc_char) {
        const char ch = static_cast<char>('a' + r);
        cdf.put_bytes(&ch, 1);
      } else {
        cdf.put(static_cast<int16_t>(r + 1));
      }
    }
    cdf.set_rewrite();
    ASSERT_TRUE(cdf.write_header(5));
    const int header = cdf.header_size();
    cdf.release();
    EXPECT_EQ(file_bytes(path).size(), static_cast<size_t>(header + 5 * k.width));
    const std::string dump = ncdump(path);
    EXPECT_NE(dump.find(k.data), std::string::npos) << dump;
    unlink(path.c_str());
  }
}

TEST(CDF, RewriteKeepsTheSizeAndReturnsToTheData) {
  const std::string path = temp_path("rewrite");
  CDF cdf;
  ASSERT_TRUE(cdf.open(path.c_str(), 4096));
  cdf.add_dim("n", 2);
  cdf.add_var("v", CDF::nc_int, 1);
  cdf.put_att(0, "pair", 1.0, 2.0);
  cdf.put_att(1, "name", "ab");
  ASSERT_TRUE(cdf.write_header(0));
  cdf.put(static_cast<int32_t>(7));
  const Bytes before = [&] {
    cdf.flush();
    return file_bytes(cdf.writing_path());
  }();
  cdf.set_rewrite();
  cdf.put_att(0, "pair", 3.0);       // same name, other count: not changed
  cdf.put_att(1, "name", "abc");     // other length: not changed
  cdf.put_att(1, "nothing", "xy");   // no such attribute
  ASSERT_TRUE(cdf.write_header(0));
  EXPECT_EQ(cdf.mode(), CDF::data);
  // The data continue where they stopped.
  cdf.put(static_cast<int32_t>(8));
  EXPECT_FALSE(cdf.write_header(1));  // data mode: refused, nothing written
  cdf.release();
  Bytes after = file_bytes(path);
  ASSERT_EQ(after.size(), before.size() + 4);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
  EXPECT_EQ(after.back(), 8);
  unlink(path.c_str());
}

TEST(CDF, ByteAttributeIsRefusedWhenTheHeaderIsWritten) {
  const std::string path = temp_path("byteatt");
  CDF cdf;
  ASSERT_TRUE(cdf.open(path.c_str(), 4096));
  CDF::Attribute& a = cdf.attributes_of(0).append();
  a.type = CDF::nc_byte;
  a.name.assign_text("b");
  a.count = 1;
  EXPECT_EQ(raised([&] { cdf.write_header(0); }), "Unimplemented attribute type");
  cdf.release();
  unlink(path.c_str());
}

TEST(CDF, RefusedDeclarationsAndWrites) {
  const std::string path = temp_path("refused");
  CDF cdf;
  ASSERT_TRUE(cdf.open(path.c_str(), 4096));
  const int t = cdf.add_dim("t", 0);
  const int x = cdf.add_dim("x", 2);
  const struct {
    std::function<void()> body;
    std::string message;
  } cases[] = {
      {[&] { cdf.put(1.0); }, CDF::not_writing},
      {[&] { cdf.add_dim("u", 0); }, CDF::second_unlimited},
      {[&] { cdf.add_dim("w", -1); }, CDF::bad_length},
      {[&] { cdf.add_var("v", CDF::nc_int, x, t); }, CDF::unlimited_not_first},
      {[&] { cdf.add_var("v", 9, x); }, CDF::bad_type},
      {[&] { cdf.add_var("v", CDF::nc_int, 3); }, "Index Error [3] of 2 in CDF::add_var (v)"},
      {[&] { cdf.put_att(4, "a", 1.0); }, "Index Error [4] of 0 in CDF::put_att ()"},
      {[&] { cdf.open(path.c_str(), 4096); }, CDF::att_list_allocated},
      {[&] { CDF::VariableList list; CDF::CreateVarvector(list, 0, 4);
             CDF::CreateVarvector(list, 0, 4); }, CDF::var_list_allocated},
      {[&] { cdf.write_header(0); cdf.add_var("late", CDF::nc_int, x); }, CDF::not_defining},
  };
  for (const auto& c : cases) EXPECT_EQ(raised(c.body), c.message);
  cdf.release();
  // A writer released can open again; a path that cannot be created gives false.
  {
    LogCapture log;  // the stream logs the system's reason
    EXPECT_FALSE(cdf.open("/nonexistent-dir/x.nc", 4096));
  }
  EXPECT_FALSE(cdf.is_open());
  ASSERT_TRUE(cdf.open(path.c_str(), 4096));
  cdf.release();
  unlink(path.c_str());
}

}  // namespace

// The file appears under its name only when released: until then, after a discard and after
// a release that cannot finish it (a file-size limit), the earlier file stays and no
// temporary is left.
TEST(CDF, TheFileAppearsWholeOnlyWhenReleased) {
  const std::string path = temp_path("whole");
  FILE* old = fopen(path.c_str(), "wb");
  ASSERT_NE(old, nullptr);
  fputs("last run", old);
  fclose(old);
  const Bytes last_run = file_bytes(path);
  auto temporaries = [&] {
    const std::string name = path.substr(path.rfind('/') + 1) + OutputFile::temporary_suffix;
    int n = 0;
    if (DIR* d = opendir(testing::TempDir().c_str())) {
      while (dirent* e = readdir(d)) n += std::string(e->d_name).rfind(name, 0) == 0;
      closedir(d);
    }
    return n;
  };
  CDF cdf;
  DVector xs;
  for (int i = 1; i <= 20000; ++i) xs.push(i);
  for (const char* way : {"discard", "limit", "release"}) {
    SCOPED_TRACE(way);
    ASSERT_TRUE(cdf.open(path.c_str(), 4096));
    cdf.add_var("x", CDF::nc_double, cdf.add_dim("x", xs.length));
    ASSERT_TRUE(cdf.write_header(0));
    cdf.put(xs);
    cdf.flush();
    EXPECT_EQ(file_bytes(path), last_run);
    EXPECT_EQ(temporaries(), 1);
    if (std::string(way) == "discard") {
      cdf.discard();
    } else if (std::string(way) == "limit") {
      rlimit saved{};
      getrlimit(RLIMIT_FSIZE, &saved);
      sighandler_t handler = signal(SIGXFSZ, SIG_IGN);
      rlimit lowered = saved;
      lowered.rlim_cur = 100000;
      setrlimit(RLIMIT_FSIZE, &lowered);
      // The last bytes wait in the buffer: release is the write that fails.
      const std::string failure = raised([&] {
        cdf.put(1.0);
        cdf.release();
      });
      setrlimit(RLIMIT_FSIZE, &saved);
      signal(SIGXFSZ, handler);
      EXPECT_NE(failure.find("File too large"), std::string::npos) << failure;
    } else {
      const size_t header = static_cast<size_t>(cdf.header_size());
      cdf.release();
      EXPECT_EQ(file_bytes(path).size(), header + 20000u * 8u);
    }
    EXPECT_FALSE(cdf.is_open());
    if (std::string(way) != "release") {
      EXPECT_EQ(file_bytes(path), last_run);
    }
    EXPECT_EQ(temporaries(), 0);
  }
  unlink(path.c_str());
}

// The last write fails on a full device: release raises the system's error, and the writer
// opens and writes the next file as if new.
TEST(CDF, ReleaseAfterAFailedFinalWriteLeavesTheWriterReusable) {
  CDF cdf;
  ASSERT_TRUE(cdf.open("/dev/full", 4096));
  cdf.add_var("x", CDF::nc_double, cdf.add_dim("x", 2));
  std::string failure = raised([&] {
    cdf.write_header(0);
    DVector xs;
    for (double v : {1.0, 2.0}) xs.push(v);
    cdf.put(xs);
    cdf.release();
  });
  EXPECT_NE(failure.find("/dev/full"), std::string::npos) << failure;
  EXPECT_FALSE(cdf.is_open());
  const std::string path = temp_path("after_full");
  ASSERT_TRUE(cdf.open(path.c_str(), 4096));
  EXPECT_EQ(cdf.header_size(), 32);  // no dimension or variable left from the failed file
  EXPECT_TRUE(cdf.write_header(0));
  cdf.release();
  EXPECT_EQ(file_bytes(path).size(), 32u);
  unlink(path.c_str());
}
