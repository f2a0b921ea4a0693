// The buffered file stream: open and create, buffered reads and writes, byte swapping,
// length-prefixed strings, text lines and positioning, with every system call checked.
#include "text/BFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/RTException.h"
#include "base/ThreadTable.h"

namespace {

// get_char returns this byte once the stream stands at its end, and the line readers take it as
// the end of the text even when it is a data byte with more bytes behind it.
constexpr uint8_t ctrl_z = 26;
constexpr int max_write_at = 65535;

void reverse_bytes(uint8_t* p, int n) { std::reverse(p, p + n); }

void copy_system_text(BString& out, int error) {
  char buffer[256];
  // The GNU form may return a constant text of its own and leave buffer unfilled, so the returned
  // pointer is what gets copied.
  const char* text = strerror_r(error, buffer, sizeof buffer);  // GNU form
  out.assign_text(text ? text : "");
}

}  // namespace

BFile::~BFile() {
  // Output still pending is written out here, since buffered bytes would otherwise be lost.
  // Streams open for reading have nothing to save and go straight to discard.
  if (state_ == writing || state_ == full) {
    try {
      close_output();
    } catch (...) {
      // The exception has logged itself; a destructor must not raise.
    }
  }
  discard();
}

// Releases the descriptor and buffer without writing anything, so close_output must write pending
// bytes first. name_, error_ and total_ keep their values; close_output relies on that to name the
// file in an error raised after the discard.
void BFile::discard() noexcept {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  buffer_.reset();
  state_ = closed;
  kind_ = file_kind;
  count_ = position_ = size_ = 0;
}

void BFile::state_error() const {
  char text[64];
  snprintf(text, sizeof text, "Illegal file state (%d)", state_);
  uncle(text);
}

void BFile::system_error(const char* operation) const {
  // Finding the thread record and formatting the text may change errno, so it is kept here and put
  // back before the exception is built. Callers must therefore arrive with errno still holding the
  // failed call's error.
  int saved = errno;
  ThreadRecord* record = find_thread_record(-1);
  snprintf(record->scratch(), ThreadRecord::scratch_size, "%s: %s", operation, name_.c_str());
  errno = saved;
  throw RTException(record->scratch(), sys_err);
}

void BFile::require_reading() const {
  if (state_ != reading) state_error();
}

void BFile::require_writing() const {
  if (state_ != writing) state_error();
}

void BFile::require_file_kind() const {
  if (kind_ != file_kind) uncle("Illegal file kind");
}

// Each open or create starts with this test: a stream must be closed before it is reused, because
// the opening functions overwrite the descriptor and buffer without releasing old ones.
void BFile::check_buffer_size(int size) const {
  if (state_ != closed) state_error();
  if (buffer_) uncle("Duplicate buffer allocation");
  if (size < 1) {
    char text[64];
    snprintf(text, sizeof text, "Illegal buffer size (%d)", size);
    uncle(text);
  }
}

// A path that cannot be opened or is no regular file gives false with the reason in error_, and
// the stream stays closed. A failure of the first read raises an exception instead.
bool BFile::open(int buffer_size, const char* path) {
  check_buffer_size(buffer_size);
  name_.assign_text(path ? path : "");
  int fd;
  // Without blocking: opening a named pipe would otherwise wait for a writer.
  do fd = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    copy_system_text(error_, errno);
    return false;
  }
  // Only regular files: a pipe may never end, a device such as the zero device never does.
  struct stat facts;
  const bool known = fstat(fd, &facts) == 0;
  if (!known || !S_ISREG(facts.st_mode)) {
    // errno is read before the close below can change it. A directory opens read-only without an
    // error, so EISDIR is supplied by hand; 0 stands for the other kinds, which have no system
    // text and get not_regular.
    const int error = !known ? errno : S_ISDIR(facts.st_mode) ? EISDIR : 0;
    ::close(fd);
    if (error)
      copy_system_text(error_, error);
    else
      error_.assign_text(not_regular);
    return false;
  }
  // O_NONBLOCK was wanted only for the opening itself, so it is taken off again and the later
  // reads run with the usual flags.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file_size_ = facts.st_size;
  buffer_.reset(new uint8_t[buffer_size]());
  size_ = buffer_size;
  descriptor_ = fd;
  // Swapping is off after every open or create, so a setting made before the call is lost. escape_
  // is not touched here and carries over from the stream's earlier use.
  swap_ = 0;
  kind_ = file_kind;
  stop_ = 0;
  ssize_t n;
  do n = ::read(fd, buffer_.get(), size_);
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    // discard closes the descriptor, which may overwrite errno, so the read's error is carried
    // across it.
    int saved = errno;
    discard();
    errno = saved;
    system_error(op_open);
  }
  // An empty file also starts in the reading state, with count_ 0; the first read that finds no
  // byte moves it to end.
  state_ = reading;
  count_ = static_cast<int32_t>(n);
  position_ = 0;
  // While reading, total_ is the file offset just after the buffer's last byte, not the offset of
  // the next byte to be read. refill, tell, seek and drop_input all keep or use this rule.
  total_ = n;
  return true;
}

// Unlike open, a failure here raises, so the result is true whenever the function returns. An
// existing file is cut to length zero.
bool BFile::create(int buffer_size, const char* path, const char* shown_name) {
  check_buffer_size(buffer_size);
  name_.assign_text(path ? path : "");
  int fd;
  do fd = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) system_error(op_create);
  // The shown name replaces the path only after the file exists: a failed create reports the real
  // path, later errors the shown name.
  if (shown_name) name_.assign_text(shown_name);
  buffer_.reset(new uint8_t[buffer_size]());
  size_ = buffer_size;
  count_ = buffer_size;
  descriptor_ = fd;
  state_ = writing;
  kind_ = file_kind;
  swap_ = 0;
  stop_ = 0;
  position_ = 0;
  // While writing, total_ is the file offset at which the buffer's first byte will land, so the
  // stream's logical position is total_ + position_.
  total_ = 0;
  file_size_ = 0;
  return true;
}

void BFile::open_memory(const void* bytes, int n) {
  if (n < 0) n = 0;
  // One byte more than the data is asked for, so that an empty input still passes the size check.
  // The bytes are copied, and the caller may release its own afterwards.
  check_buffer_size(n + 1);
  buffer_.reset(new uint8_t[n + 1]());
  if (n > 0) memcpy(buffer_.get(), bytes, n);
  name_.assign_text("");
  size_ = n;
  count_ = n;
  position_ = 0;
  total_ = n;
  file_size_ = n;
  kind_ = memory_kind;
  swap_ = 0;
  stop_ = 0;
  state_ = reading;
}

// The buffer is the whole stream and never grows: a write that does not fit stores what it can and
// puts the stream into the full state.
void BFile::create_memory(int size) {
  check_buffer_size(size);
  buffer_.reset(new uint8_t[size]());
  name_.assign_text("");
  size_ = count_ = size;
  position_ = 0;
  total_ = 0;
  file_size_ = 0;
  kind_ = memory_kind;
  swap_ = 0;
  stop_ = 0;
  state_ = writing;
}

void BFile::close_input() {
  if (state_ == closed) return;
  if (state_ != reading && state_ != end) state_error();
  // A failed close of a read-only descriptor loses nothing; the descriptor is released anyway.
  discard();
}

// write may place fewer bytes than asked, so the loop goes on with the rest: of 4096 bytes with
// 1000 placed, the next call starts at byte 1000 with 3096 left. On false, errno holds the reason.
bool BFile::write_all(const uint8_t* bytes, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(descriptor_, bytes, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) {  // nothing placed: report it rather than loop or lose the data silently
      errno = ENOSPC;
      return false;
    }
    bytes += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool BFile::write_buffer() {
  if (position_ > 0) {
    if (!write_all(buffer_.get(), position_)) return false;
    total_ += position_;
    position_ = 0;
  }
  return true;
}

void BFile::flush() {
  if (state_ == closed) return;
  require_writing();
  stop_ = 0;
  // A memory stream has nowhere to flush to; its bytes simply stay in the buffer.
  if (kind_ != file_kind) return;
  if (!write_buffer()) system_error(op_write);
}

void BFile::close_output() {
  if (state_ == closed) return;
  if (state_ != writing && state_ != full) state_error();
  if (kind_ != file_kind) {
    discard();
    return;
  }
  bool ok = write_buffer();
  // The first error is kept while the descriptor and buffer are released, and raised only at the
  // end, so the stream is closed even when this function throws.
  int error = ok ? 0 : errno;
  // The descriptor is released even when close reports an error (EINTR included on Linux);
  // an error there may mean lost data (deferred write-back), so it is reported.
  if (::close(descriptor_) != 0 && ok && errno != EINTR) {
    ok = false;
    error = errno;
  }
  // Cleared before discard, which would otherwise close the same number again, by then perhaps
  // another thread's new file.
  descriptor_ = -1;
  discard();
  if (!ok) {
    errno = error;
    system_error(op_close);
  }
}

// Moves the whole stream, unread or unwritten bytes included, from other into this one. This
// stream's own file is closed first; if that raises, other has not been touched.
void BFile::take(BFile& other) {
  if (&other == this) return;
  if (state_ == reading || state_ == end) close_input();
  if (state_ == writing || state_ == full) close_output();
  state_ = other.state_;
  kind_ = other.kind_;
  escape_ = other.escape_;
  swap_ = other.swap_;
  stop_ = other.stop_;
  descriptor_ = other.descriptor_;
  buffer_ = std::move(other.buffer_);
  size_ = other.size_;
  count_ = other.count_;
  position_ = other.position_;
  total_ = other.total_;
  file_size_ = other.file_size_;
  name_.take(other.name_);
  error_.take(other.error_);
  // The descriptor now belongs to this stream, so other must forget it before its discard, which
  // would close it.
  other.descriptor_ = -1;
  other.escape_ = other.swap_ = 0;
  other.stop_ = 0;
  other.total_ = other.file_size_ = 0;
  other.discard();
}

// Reading ------------------------------------------------------------------------------

bool BFile::refill() {
  // A memory stream has all its bytes in the buffer from the start, so running out of them is the
  // end.
  if (kind_ != file_kind) {
    state_ = end;
    count_ = position_ = 0;
    return false;
  }
  ssize_t n;
  do n = ::read(descriptor_, buffer_.get(), size_);
  while (n < 0 && errno == EINTR);
  if (n < 0) system_error(op_read);
  if (n == 0) {
    state_ = end;
    count_ = position_ = 0;
    return false;
  }
  count_ = static_cast<int32_t>(n);
  position_ = 0;
  total_ += n;
  return true;
}

// The call that discovers the end returns 0 and later calls return ctrl_z, so a caller must look
// at state_ to tell the end from a zero byte in the data.
uint8_t BFile::get_char() {
  if (state_ == end) return ctrl_z;
  require_reading();
  stop_ = 0;
  if (position_ < count_ || refill()) return buffer_[position_++];
  return 0;
}

// Undoing the last get_char always works, even across a refill: the byte just read then sits at
// index 0 and position_ is 1.
void BFile::put_back() {
  if (position_ > 0) --position_;
}

// Returns the number of bytes delivered. At a known end the destination is zeroed, but when the
// end is met during this call the part beyond the returned count is left as it was.
int BFile::read_bytes(void* destination, int n) {
  if (n < 0) n = 0;
  uint8_t* out = static_cast<uint8_t*>(destination);
  if (state_ == end) {
    if (n > 0) memset(out, 0, n);
    return 0;
  }
  require_reading();
  stop_ = 0;
  int got = 0;
  while (got < n) {
    if (position_ >= count_ && !refill()) break;
    int k = std::min(n - got, count_ - position_);
    memcpy(out + got, buffer_.get() + position_, k);
    position_ += k;
    got += k;
    if (stop_) break;
  }
  return got;
}

// Lends the unread part of the buffer without copying. position_ does not move, so the same bytes
// come again until they are consumed, and the pointer holds only until the next refill or close.
int BFile::refill_buffered(const uint8_t*& bytes) {
  bytes = nullptr;
  if (state_ == end) return 0;
  require_reading();
  stop_ = 0;
  if (position_ >= count_ && !refill()) return 0;
  bytes = buffer_.get() + position_;
  return count_ - position_;
}

void BFile::consume_error(int n) const {
  require_reading();
  char text[64];
  snprintf(text, sizeof text, "Illegal consume length (%d)", n);
  uncle(text);
}

void BFile::read_number(void* value, int n) {
  // Starting from zeros gives missing bytes a defined value when the file ends inside the number.
  // n may be at most 8.
  uint8_t bytes[8] = {};
  read_bytes(bytes, n);
  // With swapping on, the stored bytes 01 02 03 04 become 04 03 02 01 before they are taken as a
  // number.
  if (swap_) reverse_bytes(bytes, n);
  memcpy(value, bytes, n);
}

int16_t BFile::read_short() {
  int16_t v;
  read_number(&v, 2);
  return v;
}

uint16_t BFile::read_ushort() {
  uint16_t v;
  read_number(&v, 2);
  return v;
}

int32_t BFile::read_int() {
  int32_t v;
  read_number(&v, 4);
  return v;
}

float BFile::read_float() {
  float v;
  read_number(&v, 4);
  return v;
}

double BFile::read_double() {
  double v;
  read_number(&v, 8);
  return v;
}

void BFile::read_string(BString& string) {
  int n = read_ushort();
  if (n > BString::max_length) {
    char text[ThreadRecord::scratch_size];
    snprintf(text, sizeof text, "String of %d bytes too long in %s", n, name_.c_str());
    trap(text);
  }
  string.resize(n, n);
  int got = read_bytes(string.data(), n);
  // A file that ends inside the string gives only the bytes that are there.
  if (got < n) string.resize(got);
}

// Returns the stored length, which may exceed room, and adds no terminator. The excess is read and
// dropped so that the next read starts after the text: with length 300 and room 100, 100 bytes are
// kept, 200 skipped and 300 returned.
int BFile::read_text(char* destination, int room) {
  int n = read_ushort();
  int stored = std::min(n, std::max(room, 0));
  read_bytes(destination, stored);
  uint8_t skip[256];
  for (int rest = n - stored; rest > 0 && state_ == reading;) {
    int k = read_bytes(skip, std::min(rest, static_cast<int>(sizeof skip)));
    if (k == 0) break;
    rest -= k;
  }
  return n;
}

void BFile::read_line(BString& string, int line) {
  if (state_ == end) {
    if (string.limit() > 0) string.resize(0);
    return;
  }
  require_reading();
  string.resize(0, string.limit() == 0 ? 16 : 0);
  char* text = string.data();
  int length = 0;
  int limit = string.limit();
  auto put = [&](uint8_t c) {
    if (length + 1 >= limit) {
      if (length >= BString::max_length) {
        string.resize(0);
        char message[ThreadRecord::scratch_size];
        if (line > 0)
          snprintf(message, sizeof message, "Line %d is longer than %d characters in %s", line,
                   BString::max_length, name_.c_str());
        else
          snprintf(message, sizeof message, "Line longer than %d characters in %s",
                   BString::max_length, name_.c_str());
        trap(message);
      }
      // Growth is geometric, to keep the copying small for long lines: a limit of 16 asks for 48,
      // then 112, up to max_length. The resize may move the characters, so text and limit are
      // fetched again.
      string.resize(length, std::min(BString::max_length, 2 * limit + 16));
      text = string.data();
      limit = string.limit();
    }
    text[length++] = static_cast<char>(c);
  };
  stop_ = 0;
  uint8_t c;
  for (;;) {
    c = get_char();
    // The escape byte and the eight bytes after it are copied uninterpreted, so a zero, line end
    // or ctrl_z among them does not end the line.
    if (escape_ != 0 && c == escape_) {
      put(c);
      for (int i = 0; i < 8; ++i) {
        uint8_t raw = get_char();
        if (state_ == end) break;  // the file ended inside the escaped bytes
        put(raw);
      }
    } else if (c == 0 || c == '\n' || c == '\r' || c == ctrl_z) {
      break;
    } else {
      put(c);
    }
    if (stop_ || state_ == end) break;
  }
  string.resize(length);
  // A ctrl_z ends the stream for good, not just this line: later reads see the end state, whatever
  // bytes follow, until a seek goes back.
  if (c == ctrl_z) {
    state_ = end;
  } else if (c == '\r' && state_ == reading) {
    // CR LF counts as one line end. A lone CR ends the line too, and the byte looked at after it
    // is returned to the stream for the next line.
    uint8_t next = get_char();
    if (state_ == reading && next != '\n') put_back();
  }
}

// destination needs room + 1 bytes, for the terminator. A line that is too long keeps its first
// room - 1 characters and its very last one: "abcdef" with room 3 gives "abf" and returns 3.
// Escape bytes have no special meaning here.
int BFile::read_text_line(char* destination, int room) {
  if (state_ == end) {
    if (room >= 0) destination[0] = '\0';
    return 0;
  }
  require_reading();
  stop_ = 0;
  int length = 0;
  uint8_t c;
  for (;;) {
    c = get_char();
    if (c == 0 || c == '\n' || c == '\r' || c == ctrl_z) break;
    if (length < room)
      destination[length++] = static_cast<char>(c);
    else if (room > 0)
      destination[room - 1] = static_cast<char>(c);
    if (stop_) break;
  }
  if (room >= 0) destination[length] = '\0';
  if (c == ctrl_z) {
    state_ = end;
  } else if (c == '\r' && state_ == reading) {
    uint8_t next = get_char();
    if (state_ == reading && next != '\n') put_back();
  }
  return length;
}

// Writing ------------------------------------------------------------------------------

int BFile::write_bytes(const void* source, int n) {
  require_writing();
  stop_ = 0;
  const uint8_t* in = static_cast<const uint8_t*>(source);
  int taken = 0;
  while (taken < n) {
    // A full buffer is written only when a further byte needs room. A memory stream stops instead:
    // with size 10 and 8 bytes held, a write of 5 stores 2, returns 2 and leaves the state full,
    // and the next write raises.
    if (position_ >= size_) {
      if (kind_ != file_kind) {
        state_ = full;
        return taken;
      }
      if (!write_buffer()) system_error(op_write);
    }
    int k = std::min(n - taken, size_ - position_);
    memcpy(buffer_.get() + position_, in + taken, k);
    position_ += k;
    taken += k;
  }
  return taken;
}

void BFile::write_number(const void* value, int n) {
  uint8_t bytes[8];
  memcpy(bytes, value, n);
  if (swap_) reverse_bytes(bytes, n);
  write_bytes(bytes, n);
}

void BFile::put_char(char c) { write_bytes(&c, 1); }
void BFile::write_short(int16_t v) { write_number(&v, 2); }
void BFile::write_ushort(uint16_t v) { write_number(&v, 2); }
void BFile::write_int(int32_t v) { write_number(&v, 4); }
void BFile::write_float(float v) { write_number(&v, 4); }
void BFile::write_double(double v) { write_number(&v, 8); }

void BFile::write_string(const BString& string) {
  require_writing();
  // The length goes through write_number and follows swap_; the characters are written as they
  // are. read_string reads the same form.
  write_ushort(static_cast<uint16_t>(string.length()));
  write_bytes(string.c_str(), string.length());
}

void BFile::write_text(const char* text) {
  require_writing();
  // A null text is written as an empty one, a zero length with no bytes after it.
  size_t n = text ? strlen(text) : 0;
  if (n > 65535) {
    char message[64];
    snprintf(message, sizeof message, "Text too long for a 16-bit length (%zu)", n);
    uncle(message);
  }
  write_ushort(static_cast<uint16_t>(n));
  write_bytes(text, static_cast<int>(n));
}

void BFile::write_raw(const BString& string) { write_bytes(string.c_str(), string.length()); }

void BFile::write_line(const BString& string) {
  write_bytes(string.c_str(), string.length());
  put_char('\n');
}

void BFile::write_text_line(const char* text) {
  require_writing();
  size_t n = text ? strlen(text) : 0;
  while (n > 0) {  // texts beyond the int range go in pieces
    int k = static_cast<int>(std::min(n, static_cast<size_t>(1) << 30));
    write_bytes(text, k);
    text += k;
    n -= k;
  }
  put_char('\n');
}

// Positioning --------------------------------------------------------------------------

void BFile::seek(int64_t offset) {
  require_file_kind();
  if (state_ == writing) {
    stop_ = 0;
    // The buffered bytes belong at the old offset, so they must go out before the descriptor
    // moves.
    if (!write_buffer()) system_error(op_seek);
    if (lseek(descriptor_, offset, SEEK_SET) < 0) system_error(op_seek);
    position_ = 0;
    total_ = offset;
  } else if (state_ == reading || state_ == end) {
    if (lseek(descriptor_, offset, SEEK_SET) < 0) system_error(op_seek);
    stop_ = 0;
    // From the end state, only a seek to before total_ makes the stream readable again; one to
    // total_ or beyond leaves it at its end.
    if (state_ == reading || offset < total_) state_ = reading;
    // The buffered bytes no longer match the position, so they are dropped and the next read
    // refills. With count_ and position_ both 0, tell gives exactly offset.
    count_ = position_ = 0;
    total_ = offset;
  } else {
    state_error();
  }
  if (stop_) state_ = full;
}

// The logical position, not the descriptor's. Reading with total_ 8192, count_ 4096 and position_
// 100 gives 8192 - 3996 = 4196; writing with total_ 4096 and position_ 10 gives 4106.
int64_t BFile::tell() {
  require_file_kind();
  int64_t offset;
  if (state_ == reading || state_ == end)
    offset = total_ - (count_ - position_);
  else if (state_ == writing)
    offset = total_ + position_;
  else
    state_error();
  stop_ = -1;
  return offset;
}

int64_t BFile::file_size() {
  require_file_kind();
  if (state_ != reading && state_ != end) state_error();
  struct stat facts;
  // Asks the system afresh rather than returning file_size_, so a change in length since the open
  // shows.
  if (fstat(descriptor_, &facts) != 0) system_error(op_read);
  stop_ = -1;
  return facts.st_size;
}

// Gives the unread bytes back by moving the descriptor to the logical position, and returns their
// negated count. With total_ and count_ 4096 and position_ 96, the descriptor goes to 96 and the
// result is -4000.
int BFile::drop_input() {
  require_file_kind();
  require_reading();
  int n = count_ - position_;
  if (n > 0) {
    if (lseek(descriptor_, total_ - n, SEEK_SET) < 0) system_error(op_seek);
    total_ -= n;
  }
  count_ = position_ = 0;
  return -n;
}

void BFile::write_at(int64_t offset, const void* bytes, int n) {
  require_file_kind();
  require_writing();
  if (n < 0 || n > max_write_at) {
    char text[64];
    snprintf(text, sizeof text, "Illegal write_at length (%d)", n);
    uncle(text);
  }
  if (offset < 0) {
    errno = EINVAL;
    system_error(op_write);
  }
  // Bytes still buffered for this range would overwrite it when flushed: write them first.
  if (position_ > 0 && offset + n > total_ && !write_buffer()) system_error(op_write);
  const uint8_t* in = static_cast<const uint8_t*>(bytes);
  int64_t at = offset;
  while (n > 0) {
    // pwrite leaves the descriptor's own offset alone, so the buffered writing goes on where it
    // was, and total_ and position_ need no correction.
    ssize_t w = pwrite(descriptor_, in, n, at);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      system_error(op_write);
    }
    in += w;
    at += w;
    n -= static_cast<int>(w);
  }
}
