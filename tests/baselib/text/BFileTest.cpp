// Buffered file stream: byte images of swapped numbers and strings, line ends and the escape
// at every buffer size, positions across refills, truncated input, and the exact error texts.
#include "text/BFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "base/RTException.h"
#include "support/TempDir.h"
#include "support/Raised.h"

namespace {

// What raised reports for a system error: its category, the head and the system's text.
std::string system_message(const std::string& head, int error) {
  // The category number comes from the sys_err constant and the text from strerror, so the
  // expected message follows the platform instead of a literal.
  return "category " + std::to_string(sys_err) + ": " + head + "\n" + strerror(error);
}

// Building byte by byte keeps zeros, which a C string would end at, and the cast admits values
// above 127 such as 0xFE.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

class BFileTest : public testing::Test {
protected:
  TempDir dir;
  LogCapture log;
  // The initializer calls dir.file, so path has to stay declared after dir: members are
  // initialized in declaration order.
  std::string path = dir.file("data.bin");
};

TEST_F(BFileTest, MissingFileKeepsSystemTextAndStreamCanCreate) {
  BFile f;
  EXPECT_FALSE(f.open(64, dir.file("missing").c_str()));
  EXPECT_EQ(f.state(), BFile::closed);
  EXPECT_EQ(std::string(f.error_text().c_str()), strerror(ENOENT));
  // A failed open leaves the stream closed, so the same object can be used for create without any
  // reset.
  EXPECT_TRUE(f.create(64, path.c_str()));
  f.write_text_line("x");
  f.close_output();
  struct stat facts;
  ASSERT_EQ(stat(path.c_str(), &facts), 0);
  // The mask can only be read by setting it, so the lambda sets 0 and puts the old value straight
  // back. With a mask of 022 the expected mode is 0644, with 077 it is 0600.
  EXPECT_EQ(facts.st_mode & 0777, 0644u & ~[] { mode_t m = umask(0); umask(m); return m; }());
  EXPECT_EQ(TempDir::read_file(path), "x\n");

  BFile d;
  EXPECT_FALSE(d.open(64, dir.path().c_str()));  // a folder is not a readable file
  EXPECT_EQ(std::string(d.error_text().c_str()), strerror(EISDIR));
}

TEST_F(BFileTest, NumberAndStringByteImages) {
  // Each image holds, in order, 0x1234, -2 (0xFFFE), int 1, float 1 (0x3F800000), double 1 (0x3FF0
  // and six zero bytes), two strings behind 2-byte lengths, and three bare bytes. The unswapped
  // image is in little-endian host order; swapping reverses the numbers and the lengths but leaves
  // the characters alone.
  struct Case {
    bool swap;
    std::string image;
  };
  const Case cases[] = {
      {false, bytes({0x34, 0x12, 0xFE, 0xFF, 1, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0,
                     0xF0, 0x3F, 3, 0, 'a', 'b', 'c', 2, 0, 'h', 'i', 'r', 'a', 'w'})},
      {true, bytes({0x12, 0x34, 0xFF, 0xFE, 0, 0, 0, 1, 0x3F, 0x80, 0, 0, 0x3F, 0xF0, 0, 0, 0,
                    0, 0, 0, 0, 3, 'a', 'b', 'c', 0, 2, 'h', 'i', 'r', 'a', 'w'})},
  };
  for (const Case& c : cases) {
    BFile out;
    ASSERT_TRUE(out.create(5, path.c_str()));  // a tiny buffer: every value crosses a flush
    out.set_swap(c.swap);
    out.write_ushort(0x1234);
    out.write_short(-2);
    out.write_int(1);
    out.write_float(1.0f);
    out.write_double(1.0);
    out.write_string(BString("abc"));
    // Text written from a C string has the same form as a BString, a 2-byte length and the
    // characters, which is why read_string takes it back below.
    out.write_text("hi");
    // No length is stored for raw bytes, so the reader has to ask for exactly 3.
    out.write_raw(BString("raw"));
    out.close_output();
    EXPECT_EQ(TempDir::read_file(path), c.image) << "swap " << c.swap;

    BFile in;
    ASSERT_TRUE(in.open(3, path.c_str()));
    in.set_swap(c.swap);
    EXPECT_EQ(in.read_ushort(), 0x1234);
    EXPECT_EQ(in.read_short(), -2);
    EXPECT_EQ(in.read_int(), 1);
    EXPECT_EQ(in.read_float(), 1.0f);
    EXPECT_EQ(in.read_double(), 1.0);
    BString s;
    in.read_string(s);
    EXPECT_STREQ(s.c_str(), "abc");
    in.read_string(s);
    EXPECT_STREQ(s.c_str(), "hi");
    char raw[4] = {};
    EXPECT_EQ(in.read_bytes(raw, 3), 3);
    EXPECT_STREQ(raw, "raw");
    // Having read the last byte is not yet the end: at_end turns true only after a read has found
    // nothing, here the get_char that gives 0.
    EXPECT_FALSE(in.at_end());
    EXPECT_EQ(in.get_char(), 0);
    EXPECT_TRUE(in.at_end());
    in.close_input();
  }
}

TEST_F(BFileTest, SwappedLongStringReadsBackAndUnswappedLengthDiffers) {
  BString s(300, 0);
  for (int i = 0; i < 300; ++i) s.data()[i] = static_cast<char>('a' + i % 26);
  BFile out;
  out.create(64, path.c_str());
  out.set_swap(true);
  out.write_string(s);
  out.close_output();
  std::string image = TempDir::read_file(path);
  // 302 is the 2-byte length plus 300 characters. 300 is 0x012C, so the swapped length is stored
  // as 01 2C.
  ASSERT_EQ(image.size(), 302u);
  EXPECT_EQ(image.substr(0, 2), bytes({0x01, 0x2C}));

  BFile in;
  ASSERT_TRUE(in.open(16, path.c_str()));
  in.set_swap(true);
  BString back;
  in.read_string(back);
  EXPECT_EQ(back.compare(s), 0);
  in.close_input();
  // Swapping is not set again, and the result shows that it does not survive closing and
  // reopening: the bytes 01 2C now read as 0x2C01, which is 11265.
  ASSERT_TRUE(in.open(16, path.c_str()));
  EXPECT_EQ(in.read_ushort(), 11265);
}

// One input and the lines it must give. An escape of 0 means that no escape character is set.
struct LineCase {
  const char* label;
  std::string input;
  char escape;
  std::vector<std::string> lines;  // read until the stream is at its end, plus one more
};

// Inputs with embedded zeros pass an explicit length, as the literal would otherwise stop at the
// first one. CR LF counts as one end, but CR CR and LF LF each enclose an empty line, and a zero
// byte ends a line too. After '~' the next eight bytes, among them CR, LF, 0 and Ctrl-Z, stay in
// the line; the LF behind the y ends it again. The split literal in the last case keeps the b from
// being read as a third hex digit.
const LineCase line_cases[] = {
    {"A CR B LF ^Z", "A\rB\n\x1a", 0, {"A", "B", "", ""}},
    {"escape", "~12345678X\nnext", '~', {"~12345678X", "next", ""}},
    {"escape hides ends", std::string("~\r\n\0\x1a\n\r\0\ry\n", 11), '~',
     {std::string("~\r\n\0\x1a\n\r\0\ry", 10), "", ""}},
    {"every end form", std::string("a\r\nb\r\rc\n\nd\0e", 12), 0,
     {"a", "b", "", "c", "", "d", "e", ""}},
    {"no final end", "last", 0, {"last", ""}},
    {"empty file", "", 0, {"", ""}},
    {"escape at the end", "ab~12", '~', {"ab~12", ""}},
    {"CR at the end", "x\r", 0, {"x", ""}},
    {"Ctrl-Z stops before more", "a\x1a" "b\n", 0, {"a", ""}},
};

// The end is sampled before each read, so the result includes one read made past the end, which
// must give an empty line. For "last" that makes "last" and "". The guard stops the loop after 100
// lines if the end is never reported.
std::vector<std::string> read_lines(BFile& f) {
  std::vector<std::string> out;
  BString line;
  for (int guard = 0; guard < 100; ++guard) {
    bool was_end = f.at_end();
    f.read_line(line);
    // Passing the length keeps zero bytes that an escape has let into the line.
    out.emplace_back(line.c_str(), line.length());
    if (was_end) break;
  }
  return out;
}

TEST_F(BFileTest, ReadLineAtEveryBufferSize) {
  for (const LineCase& c : line_cases) {
    TempDir::write_file(path, c.input);
    // With a buffer of 1 every CR LF pair and every escaped run is split across refills; 4096
    // holds each input whole.
    for (int size : {1, 2, 3, 7, 4096}) {
      BFile f;
      ASSERT_TRUE(f.open(size, path.c_str()));
      f.set_escape(c.escape);
      EXPECT_EQ(read_lines(f), c.lines) << c.label << " buffer " << size;
      EXPECT_TRUE(f.at_end());
    }
    BFile m;
    m.open_memory(c.input.data(), static_cast<int>(c.input.size()));
    m.set_escape(c.escape);
    EXPECT_EQ(read_lines(m), c.lines) << c.label << " memory";
  }
}

TEST_F(BFileTest, GetCharAtEndGivesZeroOnceThenCtrlZ) {
  TempDir::write_file(path, "q");
  BFile f;
  ASSERT_TRUE(f.open(8, path.c_str()));
  EXPECT_EQ(f.get_char(), 'q');
  EXPECT_EQ(f.get_char(), 0);
  EXPECT_EQ(f.get_char(), 26);
  EXPECT_EQ(f.get_char(), 26);
  // The buffer starts as ones, so the check below proves that read_bytes itself zeroes the part it
  // could not fill.
  char buffer[4] = {1, 1, 1, 1};
  EXPECT_EQ(f.read_bytes(buffer, 4), 0);
  EXPECT_EQ(std::string(buffer, 4), std::string(4, '\0'));
}

TEST_F(BFileTest, ReadTextStoresRoomAndSkipsTheRest) {
  TempDir::write_file(path, bytes({10, 0}) + "0123456789Z");
  for (int size : {3, 64}) {
    BFile f;
    ASSERT_TRUE(f.open(size, path.c_str()));
    char out[8] = {};
    // The return value is the stored length 10, not the 4 characters kept. The other 6 are
    // skipped, so the next byte is the 'Z'; with a buffer of 3 that skip crosses refills.
    EXPECT_EQ(f.read_text(out, 4), 10);
    EXPECT_EQ(std::string(out), "0123");
    EXPECT_EQ(f.get_char(), 'Z');
  }
}

TEST_F(BFileTest, ReadTextLineKeepsTheLastCharacterWhenFull) {
  TempDir::write_file(path, "abcdefgh\r\nxy\n");
  BFile f;
  ASSERT_TRUE(f.open(4, path.c_str()));
  // Room for 4 characters and the terminating zero. Once full, each further character replaces the
  // last one, so e, f, g and h pass through the fourth place and "abch" remains.
  char out[5];
  EXPECT_EQ(f.read_text_line(out, 4), 4);
  EXPECT_STREQ(out, "abch");
  // Getting "xy" here, not an empty line, shows that the first call consumed both the CR and the
  // LF.
  EXPECT_EQ(f.read_text_line(out, 4), 2);
  EXPECT_STREQ(out, "xy");
}

TEST_F(BFileTest, PositionsAgreeAcrossRefills) {
  // Write 50 ints through a 7-byte buffer, checking tell, then patch the first and last with
  // write_at while later data is still buffered.
  BFile out;
  // 7 is no multiple of 4, so ints straddle the flushes and tell has to count written and buffered
  // bytes together.
  ASSERT_TRUE(out.create(7, path.c_str()));
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(out.tell(), 4 * i);
    out.write_int(i);
  }
  int32_t patch = 1000;
  out.write_at(0, &patch, 4);
  patch = 1049;
  out.write_at(196, &patch, 4);  // still in the buffer: written out first, not overwritten
  // Patching does not move the stream: the position is still 50 * 4, and the next int is appended
  // there.
  EXPECT_EQ(out.tell(), 200);
  out.write_int(50);
  // Going back replaces int 2 in bytes 8 to 11 without cutting the file, which keeps its 51 * 4 =
  // 204 bytes.
  out.seek(8);
  out.write_int(1002);
  EXPECT_EQ(out.tell(), 12);
  out.close_output();
  std::string image = TempDir::read_file(path);
  ASSERT_EQ(image.size(), 204u);
  std::vector<int32_t> ints(51);
  memcpy(ints.data(), image.data(), 204);
  for (int i = 0; i <= 50; ++i) {
    int expect = i == 0 ? 1000 : i == 2 ? 1002 : i == 49 ? 1049 : i;
    EXPECT_EQ(ints[i], expect) << i;
  }

  BFile in;
  ASSERT_TRUE(in.open(7, path.c_str()));
  EXPECT_EQ(in.opened_size(), 204);
  EXPECT_EQ(in.file_size(), 204);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(in.tell(), 4 * i);
    in.read_int();
  }
  in.get_char();  // 41: a partly used buffer
  int64_t before = in.tell();
  // Dropping the buffered input must leave the logical position at 41. The reads that follow
  // finish int 10, whose upper three bytes are zero, and so arrive at int 11 on offset 44.
  int dropped = in.drop_input();
  EXPECT_LE(dropped, 0);
  EXPECT_EQ(in.tell(), before);
  EXPECT_EQ(in.get_char(), 0);  // the three remaining bytes of int 10
  EXPECT_EQ(in.get_char(), 0);
  EXPECT_EQ(in.get_char(), 0);
  EXPECT_EQ(in.read_int(), 11);
  in.seek(4 * 20);
  EXPECT_EQ(in.tell(), 80);
  EXPECT_EQ(in.read_int(), 20);
  in.seek(200);
  EXPECT_EQ(in.read_int(), 50);
  EXPECT_EQ(in.get_char(), 0);
  EXPECT_TRUE(in.at_end());
  in.seek(300);  // at or beyond the end: stays at the end
  EXPECT_TRUE(in.at_end());
  in.seek(196);  // below what was read: reading again
  EXPECT_FALSE(in.at_end());
  EXPECT_EQ(in.read_int(), 1049);
  EXPECT_EQ(in.tell(), 200);
}

TEST_F(BFileTest, BufferedBytesWalkInPlaceAcrossRefills) {
  std::string image;
  for (int i = 0; i < 23; ++i) image.push_back(static_cast<char>('a' + i));
  TempDir::write_file(path, image);
  // Buffer sizes below, at and above the file's size; each pass takes up to 3 bytes in place,
  // then reads one number through the stream, so both kinds of read share the position.
  for (int size : {1, 5, 23, 64}) {
    SCOPED_TRACE(size);
    BFile in;
    ASSERT_TRUE(in.open(size, path.c_str()));
    std::string walked;
    for (;;) {
      const uint8_t* p = nullptr;
      const int n = in.buffered(p);
      if (n == 0) break;
      // Blocks start at multiples of the buffer size, so the bytes on offer reach to the next
      // multiple or the file's end. With size 5 at position 4 just one byte is left, ending at 5;
      // at position 6 there are four, ending at 10.
      EXPECT_EQ(int64_t(in.tell() + n), std::min<int64_t>(23, (in.tell() / size + 1) * size));
      const int k = std::min(n, 3);
      walked.append(reinterpret_cast<const char*>(p), k);
      in.consume(k);
      // At the end get_char would give 0, and that byte would be added to the walked text, hence
      // the test of the position.
      if (in.tell() < 23) walked.push_back(static_cast<char>(in.get_char()));
    }
    EXPECT_EQ(walked, image);
    EXPECT_TRUE(in.at_end());
    // Starting from a pointer that is not null shows that buffered clears it when nothing is left.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(1);
    EXPECT_EQ(in.buffered(p), 0);
    EXPECT_EQ(p, nullptr);
  }
  BFile in;
  ASSERT_TRUE(in.open(8, path.c_str()));
  const uint8_t* p;
  EXPECT_EQ(in.buffered(p), 8);
  EXPECT_EQ(raised([&] { in.consume(9); }), "Illegal consume length (9)");
  EXPECT_EQ(raised([&] { in.consume(-1); }), "Illegal consume length (-1)");
  // The refused calls have moved nothing, so all 8 bytes can still be consumed; the next get_char
  // then has to refill to reach 'i'.
  in.consume(8);
  EXPECT_EQ(in.tell(), 8);
  EXPECT_EQ(in.get_char(), 'i');

  BFile m;
  m.open_memory("xyz", 3);
  EXPECT_EQ(m.buffered(p), 3);
  EXPECT_EQ(*p, 'x');
  m.consume(3);
  EXPECT_EQ(m.buffered(p), 0);
  EXPECT_TRUE(m.at_end());
}

TEST_F(BFileTest, TruncatedInputGivesWhatIsThere) {
  // The length claims 100 characters but 3 follow. The string is cut to those, and later reads
  // give 0.0 and an empty string instead of raising an error.
  TempDir::write_file(path, bytes({100, 0, 'a', 'b', 'c'}));
  BFile f;
  ASSERT_TRUE(f.open(2, path.c_str()));
  BString s;
  f.read_string(s);
  EXPECT_STREQ(s.c_str(), "abc");
  EXPECT_EQ(s.length(), 3);
  EXPECT_TRUE(f.at_end());
  EXPECT_EQ(f.read_double(), 0.0);
  f.read_string(s);
  EXPECT_EQ(s.length(), 0);
}

TEST_F(BFileTest, LinesUpToTheLongestStringAndAClearErrorBeyond) {
  // A line of exactly the maximum length is accepted. The expected message spells out 65519, so it
  // has to change along with BString::max_length.
  std::string longest(BString::max_length, 'a');
  TempDir::write_file(path, longest + "\n" + std::string(70000, 'b') + "\n");
  BFile f;
  ASSERT_TRUE(f.open(1000, path.c_str()));
  BString line;
  f.read_line(line);
  EXPECT_EQ(line.length(), BString::max_length);
  EXPECT_EQ(raised([&] { f.read_line(line); }),
            "Line longer than 65519 characters in " + path);
}

// The numbers in the messages are the state values: 1 while reading, 2 while writing, 4 for a full
// memory stream. Changing the order of the states breaks these texts.
TEST_F(BFileTest, StateAndKindErrors) {
  TempDir::write_file(path, "abc");
  BFile r;
  ASSERT_TRUE(r.open(8, path.c_str()));
  EXPECT_EQ(raised([&] { r.put_char('x'); }), "Illegal file state (1)");
  EXPECT_EQ(raised([&] { r.open(8, path.c_str()); }), "Illegal file state (1)");
  EXPECT_EQ(raised([&] { r.close_output(); }), "Illegal file state (1)");
  EXPECT_EQ(r.state(), BFile::reading);

  BFile w;
  w.create(8, dir.file("out").c_str());
  EXPECT_EQ(raised([&] { w.get_char(); }), "Illegal file state (2)");
  EXPECT_EQ(raised([&] { w.drop_input(); }), "Illegal file state (2)");
  EXPECT_EQ(raised([&] { w.close_input(); }), "Illegal file state (2)");
  // The length has to be refused before the data is touched, as "x" holds only two bytes.
  EXPECT_EQ(raised([&] { w.write_at(0, "x", 70000); }), "Illegal write_at length (70000)");

  BFile m;
  m.create_memory(4);
  // A memory stream does not grow: it stores the 4 bytes that fit, returns that count and becomes
  // full, and only the next write raises an error.
  EXPECT_EQ(m.write_bytes("abcdef", 6), 4);
  EXPECT_EQ(m.state(), BFile::full);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.memory_bytes()), 4), "abcd");
  EXPECT_EQ(raised([&] { m.tell(); }), "Illegal file kind");
  EXPECT_EQ(raised([&] { m.seek(0); }), "Illegal file kind");
  EXPECT_EQ(raised([&] { m.put_char('x'); }), "Illegal file state (4)");
  m.close_output();
  EXPECT_EQ(m.state(), BFile::closed);
}

TEST_F(BFileTest, SystemErrorsNameTheOperationAndFile) {
  const std::string nowhere = dir.file("no/such/file");
  BFile f;
  EXPECT_EQ(raised([&] { f.create(8, nowhere.c_str()); }),
            system_message("Create: " + nowhere, ENOENT));
  EXPECT_EQ(f.state(), BFile::closed);

  // /dev/full accepts the open and refuses every write with ENOSPC.
  ASSERT_TRUE(f.create(4, "/dev/full"));
  // Three bytes fit the 4-byte buffer, so the device's refusal shows up only at the flush. The
  // failed flush keeps them pending, which is why seek and close fail with ENOSPC as well, each
  // under its own name.
  f.write_bytes("abc", 3);
  EXPECT_EQ(raised([&] { f.flush(); }), system_message("Write: /dev/full", ENOSPC));
  EXPECT_EQ(raised([&] { f.write_bytes("abcdefgh", 8); }),
            system_message("Write: /dev/full", ENOSPC));
  EXPECT_EQ(raised([&] { f.seek(0); }), system_message("Seek: /dev/full", ENOSPC));
  // The final write fails: the stream is closed and freed all the same, then the error raised.
  EXPECT_EQ(raised([&] { f.close_output(); }), system_message("Close: /dev/full", ENOSPC));
  EXPECT_EQ(f.state(), BFile::closed);
  EXPECT_EQ(f.descriptor(), -1);
  EXPECT_TRUE(f.create(4, dir.file("again").c_str()));
  EXPECT_EQ(raised([&] { f.seek(-1); }),
            system_message("Seek: " + dir.file("again"), EINVAL));
  f.close_output();

  // A read failing after the first block: the descriptor is replaced by one of a folder.
  TempDir::write_file(path, "0123456789");
  BFile r;
  ASSERT_TRUE(r.open(4, path.c_str()));
  int folder = ::open(dir.path().c_str(), O_RDONLY);
  ASSERT_GE(folder, 0);
  // dup2 puts the folder behind the stream's own descriptor number, so the stream goes on unaware
  // and its next block read fails with EISDIR.
  ASSERT_EQ(dup2(folder, r.descriptor()), r.descriptor());
  ::close(folder);
  char four[4];
  // These four bytes were loaded by open, before the descriptor was replaced, so they can still be
  // read.
  EXPECT_EQ(r.read_bytes(four, 4), 4);
  EXPECT_EQ(raised([&] { r.get_char(); }), system_message("Read: " + path, EISDIR));
  EXPECT_EQ(r.state(), BFile::reading);

  // Reading this process's memory file at offset 0 fails in the first block read.
  BFile mem;
  // Here open raises the error, whereas for an absent file or a folder it returns false and keeps
  // the text in error_text.
  EXPECT_EQ(raised([&] { mem.open(64, "/proc/self/mem"); }),
            system_message("Open: /proc/self/mem", EIO));
  EXPECT_EQ(mem.state(), BFile::closed);
}

TEST_F(BFileTest, TakeMovesTheWholeStream) {
  TempDir::write_file(path, "one\ntwo\n");
  BFile a;
  ASSERT_TRUE(a.open(2, path.c_str()));
  BString line;
  a.read_line(line);
  BFile b;
  // Buffered input and position move along with the descriptor, so b goes on at "two". The source
  // is left closed with descriptor -1, and only one stream holds the file.
  b.take(a);
  EXPECT_EQ(a.state(), BFile::closed);
  EXPECT_EQ(a.descriptor(), -1);
  EXPECT_STREQ(b.name().c_str(), path.c_str());
  b.read_line(line);
  EXPECT_STREQ(line.c_str(), "two");
}

TEST_F(BFileTest, DestructorFlushesAWritingStream) {
  {
    BFile f;
    // The 5 bytes written stay far below the 1024 of the buffer, so they can reach the file only
    // through the destructor at the end of the inner scope.
    f.create(1024, path.c_str());
    f.write_text_line("kept");
  }
  EXPECT_EQ(TempDir::read_file(path), "kept\n");
}

}  // namespace
