// CDF: writer of one netCDF classic file (32-bit offsets, magic "CDF" 1), big-endian through
// the binary stream. The data export declares dimensions, variables and attributes, writes
// the header, streams the values in file order and later rewrites attribute values and the
// record count in place.
#pragma once

#include <cstdint>
#include <memory>

#include "text/BFile.h"
#include "base/BString.h"
#include "base/OutputFile.h"
#include "text/BStringVector.h"
#include "vector/DVector.h"
#include "vector/IVector.h"
#include "vector/LVector.h"
#include "vector/NVector.h"
#include "vector/SVector.h"

class CDF {
public:
  enum Mode : int32_t { closed = 0, define = 1, rewrite = 2, data = 3 };
  // netCDF classic type codes.
  enum Type : int32_t { nc_byte = 1, nc_char = 2, nc_short = 3, nc_int = 4, nc_float = 5, nc_double = 6 };

  // One attribute: type, name, element count and its value (the first one or two numbers in
  // the slot of the type, or the text).
  struct Attribute {
    int32_t type = 0;
    BString name;
    int32_t count = 0;
    int16_t short_value = 0;
    int32_t ints[2] = {0, 0};
    float floats[2] = {0, 0};
    double doubles[2] = {0, 0};
    BString text;
  };
  // Records 1..length of limit + 1 (entry 0 unused); a full list grows to length + 8.
  struct AttributeList {
    int32_t length = 0;
    int32_t limit = 0;
    std::unique_ptr<Attribute[]> items;
    Attribute& append();
  };
  struct Variable {
    int32_t type = 0;
    bool record = false;  // one of its dimensions is the unlimited one
    int32_t vsize = 0;    // bytes of one record, or of the whole variable, rounded up to 4
    int32_t begin = 0;    // file offset of its data (of its slice in the first record)
    BString name;
    NVector dims;  // 1-based dimension numbers, the slowest-varying first
    AttributeList attributes;
  };
  struct VariableList {
    int32_t length = 0;
    int32_t limit = 0;
    std::unique_ptr<Variable[]> items;
    Variable& append();
  };

  CDF() = default;
  // A file still open is dropped: only release puts a file in place.
  ~CDF() { discard(); }
  CDF(const CDF&) = delete;
  CDF& operator=(const CDF&) = delete;

  // Starts the file at path; on success define mode with header size 32. The bytes go to a
  // temporary beside it (`OutputFile`), which release renames over path: until then an
  // earlier file at path stays as it was, and a run that ends early leaves no cut file.
  bool open(const char* path, int buffer_size);
  // Appends a dimension (length 0: the unlimited one, at most one); returns its number.
  int add_dim(const char* name, int length);
  // Appends a variable over dimension numbers (slowest first; the unlimited dimension may
  // only come first); returns its number.
  int add_var(const char* name, int type, const NVector& dims);
  int add_var(const char* name, int type, int d1);
  int add_var(const char* name, int type, int d1, int d2);
  int add_var(const char* name, int type, int d1, int d2, int d3);
  int add_var(const char* name, int type, int d1, int d2, int d3, int d4);
  // Attributes of variable var (0: the global ones). Define mode appends; rewrite mode
  // replaces the value of the attribute of the same type, name and count (nothing when none
  // matches); other modes do nothing.
  void put_att(int var, const char* name, const char* text);
  void put_att(int var, const char* name, int16_t value);
  void put_att(int var, const char* name, int32_t value);
  void put_att(int var, const char* name, float value);
  void put_att(int var, const char* name, double value);
  void put_att(int var, const char* name, int32_t a, int32_t b);
  void put_att(int var, const char* name, float a, float b);
  void put_att(int var, const char* name, double a, double b);
  void set_rewrite();
  // Define mode: lays out the variables, then writes the header; rewrite mode: writes the
  // header again at offset 0 and returns to where the data writing was. Then data mode.
  // False (nothing written) in any other mode.
  bool write_header(int record_count);

  // Values, big-endian at the current position.
  void put(int16_t value);
  void put(uint16_t value);
  void put(int32_t value);
  void put(float value);
  void put(double value);
  void put(const IVector& values);           // as signed shorts
  void put_unsigned(const IVector& values);  // as unsigned shorts
  void put(const LVector& values);
  void put(const SVector& values);
  void put(const DVector& values);
  // Byte and char data, as they are.
  void put_bytes(const void* bytes, int n);
  // n zero bytes: the padding of values that do not fill their slice.
  void pad(int n);
  // Appends the values as doubles (type nc_double) or rounded to floats (any other type).
  void write_values(int type, const DVector& values);
  // Writes the rest of the buffer and moves the data position to the start of variable
  // var's data, so that fixed-size data can be written again in place.
  void seek_variable(int var);

  // Bytes of variable var's values in one record (or in the file): its vsize, except for the
  // lone record variable of a byte, char or short type, whose records are not padded.
  int32_t slice_size(int var) const;
  // Distance from one record to the next: the record variables' slices added.
  int32_t record_size() const;

  void flush();
  // Closes the stream (writing the rest), puts the file in place under its name and frees
  // every list; the open flag is cleared. A failed final write or rename (a full device) is
  // raised (category 2, the system's error number kept) after the temporary is removed and
  // the lists are freed, so the next open works.
  void release();
  // Drops the file being written (its temporary is removed, an earlier file at the path
  // stays) and frees every list. Never raises.
  void discard() noexcept;
  // The file's name as given to open, and the temporary the bytes go to until release.
  const char* path() const { return file_.path(); }
  const char* writing_path() const { return file_.writing_path(); }

  // Creates a list; a list that already has storage raises "CDF::CreateAttvector already
  // allocated" or "CDF::CreateVarvector already allocated" (internal error).
  static void CreateAttvector(AttributeList& list, int length, int limit);
  static void CreateVarvector(VariableList& list, int length, int limit);

  // Bytes of one value of a type, 0 for an unknown type.
  static int type_size(int type);

  bool is_open() const { return open_; }
  int mode() const { return mode_; }
  int header_size() const { return header_size_; }
  int records() const { return record_count_; }
  const Variable& variable(int var) const;
  AttributeList& attributes_of(int var);

  // Bookkeeping of the export that fills the file: per value its variable number and the
  // least and greatest value written so far; the dimension numbers of the value variables.
  NVector vmap;
  DVector vmin, vmax;
  NVector vdims;

  static constexpr const char* unimplemented_type = "Unimplemented attribute type";
  static constexpr const char* att_list_allocated = "CDF::CreateAttvector already allocated";
  static constexpr const char* var_list_allocated = "CDF::CreateVarvector already allocated";
  static constexpr const char* not_defining = "CDF: dimensions and variables are declared before the header";
  static constexpr const char* second_unlimited = "CDF: only one unlimited dimension";
  static constexpr const char* unlimited_not_first = "CDF: the unlimited dimension must come first";
  static constexpr const char* bad_type = "CDF: unknown variable type";
  static constexpr const char* too_large = "CDF: data beyond the 2 GiB of the classic format";
  static constexpr const char* bad_length = "CDF: negative dimension length";
  static constexpr const char* not_writing = "CDF: values are written after the header";

private:
  // The attribute to set in the current mode: a new record in define mode (the header size
  // grows by the name and the value bytes), the matching record in rewrite mode, else null.
  Attribute* attribute_for(int var, const char* name, int type, int count, int value_bytes);
  void lay_out();
  void write_name(const BString& name);
  void write_zeros(int n);
  // Frees the dimension, attribute and variable lists and clears the open flag.
  void free_lists() noexcept;
  // Raises unless the header has been written (data mode).
  void require_data() const {
    if (mode_ != data) trap(not_writing);
  }
  void write_attributes(const AttributeList& list);
  // The lone record variable of a byte, char or short type, or 0.
  int unpadded_record_variable() const;

  bool open_ = false;
  int32_t mode_ = closed;
  int32_t header_size_ = 0;
  int32_t next_offset_ = 0;
  int32_t record_count_ = 0;
  BFile out_;
  OutputFile file_;  // the temporary out_ writes and its rename into place
  BStringVector dim_names_;
  LVector dim_lengths_;
  AttributeList globals_;
  VariableList variables_;
};
