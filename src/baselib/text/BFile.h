// Buffered binary and text file stream: plot records, transfer files, netCDF exports, script
// and table text. One buffer of the caller's size, optional byte swapping of every number,
// 16-bit length-prefixed strings and text lines with CR, LF, CR LF, NUL and Ctrl-Z line ends.
#pragma once

#include <cstdint>
#include <memory>

#include "base/BString.h"

// A stream is open for reading or for writing, never both. Misuse in the wrong state raises
// "Illegal file state (%d)" through uncle; failed system calls raise category-2 errors
// "%s: %s" (operation word, file name) followed by the system's text. Every system read,
// write, seek and close result is checked; partial writes are continued.
class BFile {
public:
  enum State : int32_t { closed = 0, reading = 1, writing = 2, end = 3, full = 4 };
  enum Kind : int32_t { file_kind = 0, memory_kind = 1 };

  // Operation words of the system errors.
  static constexpr const char* op_open = "Open";
  static constexpr const char* op_read = "Read";
  static constexpr const char* op_create = "Create";
  static constexpr const char* op_write = "Write";
  static constexpr const char* op_close = "Close";
  static constexpr const char* op_seek = "Seek";
  // The reason open gives for a path that is neither a regular file nor a folder.
  static constexpr const char* not_regular = "Not a regular file";

  BFile() = default;
  // A stream still open is closed (a failed final write or close is logged, not raised).
  ~BFile();
  BFile(const BFile&) = delete;
  BFile& operator=(const BFile&) = delete;

  // Opens path read-only with a buffer of buffer_size bytes and reads the first block.
  // False, with error_text() set to the system's text, when the file is missing, is a
  // directory or cannot be opened, and to not_regular for anything else that is not a
  // regular file (a named pipe, a device), which is refused without waiting or reading;
  // nothing is raised then.
  bool open(int buffer_size, const char* path);
  // Creates or truncates path for writing (mode 0644); failure raises "Create". A stream
  // that writes a temporary standing for another file names that file (shown_name) in its
  // messages.
  bool create(int buffer_size, const char* path, const char* shown_name = nullptr);
  // A stream over a copy of n bytes of memory: reads never refill, position operations refuse.
  void open_memory(const void* bytes, int n);
  // A writing stream into a buffer of size bytes: writes never flush; a full buffer makes the
  // stream full. The bytes written are memory_bytes()[0 .. memory_length()-1].
  void create_memory(int size);
  const uint8_t* memory_bytes() const { return buffer_.get(); }
  int memory_length() const { return position_; }

  void close_input();
  void flush();
  // Writes what is buffered and closes; a failed write or close raises "Close" after the
  // stream has been closed and its buffer freed.
  void close_output();
  // Takes over other's whole state; other is left closed. An open stream here is closed first.
  void take(BFile& other);
  void set_swap(bool flag) { swap_ = flag ? 1 : 0; }
  // Escape character of read_line (0 = none): it and the 8 bytes after it are taken as they are.
  void set_escape(char c) { escape_ = static_cast<uint8_t>(c); }
  bool at_end() const { return state_ == end; }

  // Reading (state reading, or end as stated for each).
  // The next byte; at the end of the file 0 once, then 26 (Ctrl-Z) on every later call.
  uint8_t get_char();
  // Copies up to n bytes; at the end of the file returns the bytes copied so far. In state end
  // the destination is zero-filled and 0 returned.
  int read_bytes(void* destination, int n);
  // For passes that walk the bytes in place: the unread bytes of the buffer, which is refilled
  // first when all of it has been taken. Returns their count; 0 (and bytes null) at the end of
  // the file, which sets state end as any read there does. consume(n) then takes the first n
  // of them (0 <= n <= the count returned); the next read starts after them.
  int buffered(const uint8_t*& bytes) {
    if (state_ != reading || position_ >= count_) return refill_buffered(bytes);
    stop_ = 0;
    bytes = buffer_.get() + position_;
    return count_ - position_;
  }
  void consume(int n) {
    if (state_ != reading || n < 0 || n > count_ - position_) consume_error(n);
    position_ += n;
  }
  int16_t read_short();
  uint16_t read_ushort();
  int32_t read_int();
  float read_float();
  double read_double();
  // A 16-bit length, then that many bytes.
  void read_string(BString& string);
  // A 16-bit length L; min(L, room) bytes are stored, the rest skipped; returns L.
  int read_text(char* destination, int room);
  // One text line into string (see BFile.cpp); an empty string in state end. A line longer
  // than the longest BString raises an error naming the file, and its line when line (the
  // file line being read) is given.
  void read_line(BString& string, int line = 0);
  // The same line rules without the escape into a plain buffer of room + 1 bytes: at most room
  // characters are stored (each further one replaces the last), then a terminating 0.
  // Returns the number stored.
  int read_text_line(char* destination, int room);

  // Writing (state writing).
  // Copies into the buffer, writing it out whenever it fills; returns the bytes taken.
  int write_bytes(const void* source, int n);
  void put_char(char c);
  void write_short(int16_t v);
  void write_ushort(uint16_t v);
  void write_int(int32_t v);
  void write_float(float v);
  void write_double(double v);
  // A 16-bit length, then the bytes.
  void write_string(const BString& string);
  // The same for a zero-terminated text; a text longer than 65,535 bytes is refused.
  void write_text(const char* text);
  void write_raw(const BString& string);
  void write_line(const BString& string);
  void write_text_line(const char* text);

  // Positioning (file streams only; memory streams raise "Illegal file kind").
  void seek(int64_t offset);
  // Offset of the next byte to read, or of the next byte to be written.
  int64_t tell();
  // The file's current size (reading).
  int64_t file_size();
  // Forgets the unread buffered bytes and moves the file back to tell(), so that the next read
  // delivers the byte that would have come next; returns minus the number of bytes forgotten.
  int drop_input();
  // Writes n bytes (at most 65,535) directly at offset, not through the buffer. The stream's own
  // position is unchanged; bytes still buffered for that range are written out first.
  void write_at(int64_t offset, const void* bytes, int n);

  [[noreturn]] void state_error() const;
  [[noreturn]] void system_error(const char* operation) const;

  int state() const { return state_; }
  int kind() const { return kind_; }
  bool swapped() const { return swap_ != 0; }
  int descriptor() const { return descriptor_; }
  int buffer_size() const { return size_; }
  int64_t opened_size() const { return file_size_; }
  const BString& name() const { return name_; }
  const BString& error_text() const { return error_; }

private:
  // Reads the next block; false at the end of the file (state end).
  bool refill();
  // The slow ways of buffered and consume: an empty buffer, the end, a wrong state or length.
  int refill_buffered(const uint8_t*& bytes);
  [[noreturn]] void consume_error(int n) const;
  // Writes n bytes of the buffer at the descriptor's position, continuing partial writes;
  // false with errno set on failure.
  bool write_all(const uint8_t* bytes, size_t n);
  bool write_buffer();
  void require_reading() const;
  void require_writing() const;
  void require_file_kind() const;
  void check_buffer_size(int size) const;
  void read_number(void* value, int n);
  void write_number(const void* value, int n);
  // Steps back over the byte just read (a CR not followed by LF).
  void put_back();
  // Releases the descriptor and buffer without raising; used by the destructor and take.
  void discard() noexcept;

  int32_t state_ = closed;
  int32_t kind_ = file_kind;
  uint8_t escape_ = 0;
  uint8_t swap_ = 0;
  int32_t stop_ = 0;
  int32_t descriptor_ = -1;
  std::unique_ptr<uint8_t[]> buffer_;
  int32_t size_ = 0;
  int32_t count_ = 0;
  int32_t position_ = 0;
  int64_t total_ = 0;
  int64_t file_size_ = 0;
  BString name_;
  BString error_;
};
