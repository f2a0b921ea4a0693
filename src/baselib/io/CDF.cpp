// netCDF classic header bookkeeping, layout of the variables, the header writer with its
// in-place rewrite, and the big-endian value writers.
#include "io/CDF.h"

#include "base/OutputFile.h"

#include <cerrno>
#include <cstring>

#include "base/RTException.h"
#include "base/TraceGuard.h"

namespace {

// Header tags of the three lists.
constexpr int32_t tag_dimension = 10;
constexpr int32_t tag_variable = 11;
constexpr int32_t tag_attribute = 12;
// The fixed part of an empty header: magic, record count and the three absent lists.
constexpr int32_t empty_header = 32;
constexpr int32_t list_growth = 8;

// Rounds a byte count up to a multiple of 4, as the format pads names and values: 5 becomes 8, 8
// stays 8.
int round4(int64_t n) { return static_cast<int>((n + 3) / 4 * 4); }
// A name in the header: its length word, its bytes and the padding.
int name_bytes(const char* name) { return 4 + round4(static_cast<int64_t>(strlen(name))); }

}  // namespace

// ---- Lists.

CDF::Attribute& CDF::AttributeList::append() {
  // Growing moves the records to a new array, so a reference from an earlier append dies with the
  // old one. A list created with limit 0 grows on its first append.
  if (length >= limit) {
    const int grown = length + list_growth;
    // One element more than the limit, because records are numbered from 1 and element 0 stays
    // unused.
    std::unique_ptr<Attribute[]> bigger(new Attribute[static_cast<size_t>(grown) + 1]);
    for (int i = 1; i <= length; ++i) bigger[i] = std::move(items[i]);
    items = std::move(bigger);
    limit = grown;
  }
  return items[++length];
}

CDF::Variable& CDF::VariableList::append() {
  if (length >= limit) {
    const int grown = length + list_growth;
    std::unique_ptr<Variable[]> bigger(new Variable[static_cast<size_t>(grown) + 1]);
    for (int i = 1; i <= length; ++i) {
      Variable& to = bigger[i];
      Variable& from = items[i];
      to.type = from.type;
      to.record = from.record;
      to.vsize = from.vsize;
      to.begin = from.begin;
      to.name = std::move(from.name);
      to.dims.move(from.dims);
      to.attributes = std::move(from.attributes);
    }
    items = std::move(bigger);
    limit = grown;
  }
  return items[++length];
}

void CDF::CreateAttvector(AttributeList& list, int length, int limit) {
  if (list.items) uncle(att_list_allocated);
  // The limit is raised to the length when it is smaller, so records 1..length have storage from
  // the start.
  list.limit = std::max(length, limit);
  list.length = length;
  list.items.reset(new Attribute[static_cast<size_t>(list.limit) + 1]);
}

void CDF::CreateVarvector(VariableList& list, int length, int limit) {
  if (list.items) uncle(var_list_allocated);
  list.limit = std::max(length, limit);
  list.length = length;
  list.items.reset(new Variable[static_cast<size_t>(list.limit) + 1]);
}

int CDF::type_size(int type) {
  static constexpr int sizes[] = {0, 1, 1, 2, 4, 4, 8};
  // Codes outside 1..6 give 0, which add_var takes as the sign of an unknown type.
  return type >= nc_byte && type <= nc_double ? sizes[type] : 0;
}

// ---- Declarations.

bool CDF::open(const char* path, int buffer_size) {
  TRACE_ROUTINE("CDF::open");
  // A writer that is still open refuses here, before its file could be touched.
  CreateAttvector(globals_, 0, list_growth);
  CreateVarvector(variables_, 0, list_growth);
  bool created = false;
  try {
    // The stream is created on the temporary's path, and only once file_ has opened; the final
    // path is passed along as an extra name.
    created = file_.open(path) && out_.create(buffer_size, file_.writing_path(), path);
  } catch (const RTException&) {
    created = false;  // the stream has logged the system's reason
  }
  if (!created) {
    file_.discard();
    // The lists created above must go again, or the next open would be refused by CreateAttvector
    // as already allocated.
    globals_ = AttributeList{};
    variables_ = VariableList{};
    return false;
  }
  // Swapping the bytes of each number gives the big-endian order of the file.
  out_.set_swap(true);
  open_ = true;
  mode_ = define;
  // 32 bytes are 4 of magic, 4 of record count and 8 for each of the three lists. Every later
  // declaration adds just its own bytes, and write_header checks the sum.
  header_size_ = empty_header;
  next_offset_ = 0;
  record_count_ = 0;
  return true;
}

int CDF::add_dim(const char* name, int length) {
  if (mode_ != define) trap(not_defining);
  if (length < 0) trap(bad_length);
  // Length 0 marks the unlimited dimension, so a 0 already in the list means there is one.
  if (length == 0 && dim_lengths_.find(0) != 0) trap(second_unlimited);
  dim_names_.push_text(name);
  dim_lengths_.push(length);
  // Name plus length word: "time" adds 4 + 4 + 4 = 12 bytes. The list's tag and count are already
  // in the initial 32.
  header_size_ += name_bytes(name) + 4;
  return dim_lengths_.length;
}

int CDF::add_var(const char* name, int type, const NVector& dims) {
  if (mode_ != define) trap(not_defining);
  if (type_size(type) == 0) trap(bad_type);
  // The dimension numbers are checked before append, so a refused declaration leaves the list and
  // the header size unchanged.
  for (int k = 1; k <= dims.length; ++k) {
    const int d = dims[k];
    if (d < 1 || d > dim_lengths_.length) index_error(d, dim_lengths_.length, "CDF::add_var", name);
    if (dim_lengths_[d] == 0 && k != 1) trap(unlimited_not_first);
  }
  Variable& v = variables_.append();
  v.type = type;
  v.name.assign_text(name);
  v.dims.copy(dims);
  // The loop above lets length 0 stand only in first place, so looking at the first dimension is
  // enough. A variable without dimensions is not a record variable.
  v.record = dims.length > 0 && dim_lengths_[dims[1]] == 0;
  v.vsize = 0;
  v.begin = 0;
  CreateAttvector(v.attributes, 0, 0);
  // The 24 bytes are the dimension count, the two words of an absent attribute list, the type,
  // vsize and begin. A variable "temp" over three dimensions adds 8 + 12 + 24 = 44.
  header_size_ += name_bytes(name) + 4 * dims.length + 24;
  return variables_.length;
}

int CDF::add_var(const char* name, int type, int d1) {
  NVector dims;
  dims.push(d1);
  return add_var(name, type, dims);
}
int CDF::add_var(const char* name, int type, int d1, int d2) {
  NVector dims;
  dims.push(d1, d2);
  return add_var(name, type, dims);
}
int CDF::add_var(const char* name, int type, int d1, int d2, int d3) {
  NVector dims;
  dims.push(d1, d2, d3);
  return add_var(name, type, dims);
}
int CDF::add_var(const char* name, int type, int d1, int d2, int d3, int d4) {
  NVector dims;
  dims.push(d1, d2, d3, d4);
  return add_var(name, type, dims);
}

const CDF::Variable& CDF::variable(int var) const {
  if (var < 1 || var > variables_.length) index_error(var, variables_.length, "CDF::variable", "");
  return variables_.items[var];
}

CDF::AttributeList& CDF::attributes_of(int var) {
  if (var == 0) return globals_;
  if (var < 1 || var > variables_.length) index_error(var, variables_.length, "CDF::put_att", "");
  return variables_.items[var].attributes;
}

CDF::Attribute* CDF::attribute_for(int var, const char* name, int type, int count,
                                   int value_bytes) {
  if (mode_ == define) {
    Attribute& a = attributes_of(var).append();
    a.type = type;
    a.name.assign_text(name);
    a.count = count;
    // Name, type, count and padded value: "units" with the text "m" adds 12 + 4 + 4 + 4 = 24
    // bytes. A short also takes 4, which is why write_attributes follows it with a zero short.
    header_size_ += name_bytes(name) + 4 + 4 + round4(value_bytes);
    return &a;
  }
  if (mode_ == rewrite) {
    AttributeList& list = attributes_of(var);
    for (int i = 1; i <= list.length; ++i) {
      Attribute& a = list.items[i];
      // Type, count and name must all agree, since the header has to keep its size on a rewrite. A
      // text of another length therefore finds no match and the old text stays. Among equal
      // entries the first one is taken.
      if (a.type == type && a.count == count && a.name.compare_text(name) == 0) return &a;
    }
  }
  // Null makes the put_att overloads do nothing, without any error.
  return nullptr;
}

void CDF::put_att(int var, const char* name, const char* text) {
  // The count is the text's length in bytes, without the terminating zero.
  const int n = static_cast<int>(strlen(text));
  if (Attribute* a = attribute_for(var, name, nc_char, n, n)) a->text.assign_text(text);
}
void CDF::put_att(int var, const char* name, int16_t value) {
  if (Attribute* a = attribute_for(var, name, nc_short, 1, 2)) a->short_value = value;
}
void CDF::put_att(int var, const char* name, int32_t value) {
  if (Attribute* a = attribute_for(var, name, nc_int, 1, 4)) a->ints[0] = value;
}
void CDF::put_att(int var, const char* name, float value) {
  if (Attribute* a = attribute_for(var, name, nc_float, 1, 4)) a->floats[0] = value;
}
void CDF::put_att(int var, const char* name, double value) {
  if (Attribute* a = attribute_for(var, name, nc_double, 1, 8)) a->doubles[0] = value;
}
void CDF::put_att(int var, const char* name, int32_t a, int32_t b) {
  if (Attribute* r = attribute_for(var, name, nc_int, 2, 8)) {
    r->ints[0] = a;
    r->ints[1] = b;
  }
}
void CDF::put_att(int var, const char* name, float a, float b) {
  if (Attribute* r = attribute_for(var, name, nc_float, 2, 8)) {
    r->floats[0] = a;
    r->floats[1] = b;
  }
}
void CDF::put_att(int var, const char* name, double a, double b) {
  if (Attribute* r = attribute_for(var, name, nc_double, 2, 16)) {
    r->doubles[0] = a;
    r->doubles[1] = b;
  }
}

// From here until write_header runs again, the value writers raise, because they demand data mode.
void CDF::set_rewrite() { mode_ = rewrite; }

// ---- Layout and header.

void CDF::lay_out() {
  // The data starts right behind the header, so the declarations must be complete before this
  // runs. The sum is kept in 64 bits so that the limit check below sees the true value.
  int64_t next = header_size_;
  // The variables that are not record variables first, then the record variables, each in
  // declaration order.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 1; i <= variables_.length; ++i) {
      Variable& v = variables_.items[i];
      if (v.record != (pass == 1)) continue;
      int64_t size = type_size(v.type);
      for (int k = 1; k <= v.dims.length; ++k) {
        const int length = dim_lengths_[v.dims[k]];
        // Skipping the unlimited dimension's 0 leaves the size of one record. Shorts over the
        // unlimited dimension and one of length 3 give 2 * 3 = 6 bytes, rounded to 8.
        if (length != 0) size *= length;
      }
      size = round4(size);
      if (next + size > INT32_MAX) trap(too_large);
      v.vsize = static_cast<int32_t>(size);
      // For a record variable this is its place in the first record; later records follow at steps
      // of record_size.
      v.begin = static_cast<int32_t>(next);
      next += size;
    }
  }
  next_offset_ = static_cast<int32_t>(next);
}

void CDF::write_name(const BString& name) {
  const int n = name.length();
  out_.write_int(n);
  out_.write_bytes(name.c_str(), n);
  write_zeros(round4(n) - n);
}

void CDF::write_attributes(const AttributeList& list) {
  // An absent list is written as two zero words, the 8 bytes already counted for it in the header
  // size.
  if (list.length == 0) {
    out_.write_int(0);
    out_.write_int(0);
    return;
  }
  out_.write_int(tag_attribute);
  out_.write_int(list.length);
  for (int i = 1; i <= list.length; ++i) {
    const Attribute& a = list.items[i];
    write_name(a.name);
    out_.write_int(a.type);
    switch (a.type) {
      case nc_char:
        // A text value has the same form as a name: length word, bytes, padding. The length word
        // serves as the element count.
        write_name(a.text);
        break;
      case nc_short:
        out_.write_int(a.count);
        out_.write_short(a.short_value);
        out_.write_short(0);
        break;
      case nc_int:
        out_.write_int(a.count);
        out_.write_int(a.ints[0]);
        if (a.count == 2) out_.write_int(a.ints[1]);
        break;
      case nc_float:
        out_.write_int(a.count);
        out_.write_float(a.floats[0]);
        if (a.count == 2) out_.write_float(a.floats[1]);
        break;
      case nc_double:
        out_.write_int(a.count);
        out_.write_double(a.doubles[0]);
        if (a.count == 2) out_.write_double(a.doubles[1]);
        break;
      default:
        // No put_att overload creates any other type, so arriving here is an internal error.
        uncle(unimplemented_type);
    }
  }
}

bool CDF::write_header(int record_count) {
  TRACE_ROUTINE("CDF::write_header");
  if (mode_ != define && mode_ != rewrite) return false;
  int64_t resume = 0;
  if (mode_ == rewrite) {
    // Buffered values must reach the file before the position moves to 0, and the position noted
    // next is where data writing goes on.
    out_.flush();
    resume = out_.tell();
    out_.seek(0);
  } else {
    // Only the first header lays out the variables. A rewrite keeps the offsets, because values
    // may already stand at them.
    lay_out();
  }
  record_count_ = record_count;
  const int64_t start = out_.tell();
  out_.write_bytes("CDF\001", 4);
  out_.write_int(record_count);
  if (dim_lengths_.length == 0) {
    out_.write_int(0);
    out_.write_int(0);
  } else {
    out_.write_int(tag_dimension);
    out_.write_int(dim_lengths_.length);
    for (int d = 1; d <= dim_lengths_.length; ++d) {
      write_name(dim_names_[d]);
      out_.write_int(dim_lengths_[d]);
    }
  }
  write_attributes(globals_);
  if (variables_.length == 0) {
    out_.write_int(0);
    out_.write_int(0);
  } else {
    out_.write_int(tag_variable);
    out_.write_int(variables_.length);
    for (int i = 1; i <= variables_.length; ++i) {
      const Variable& v = variables_.items[i];
      write_name(v.name);
      out_.write_int(v.dims.length);
      // Dimension numbers count from 1 in this class but from 0 in the file.
      for (int k = 1; k <= v.dims.length; ++k) out_.write_int(v.dims[k] - 1);
      write_attributes(v.attributes);
      out_.write_int(v.type);
      out_.write_int(v.vsize);
      out_.write_int(v.begin);
    }
  }
  // The declarations keep the size up to date; the data offsets rest on it.
  if (out_.tell() - start != header_size_) uncle("CDF: header size out of step with the declarations");
  if (mode_ == rewrite) {
    // The header has to leave the buffer before the seek back to the data.
    out_.flush();
    out_.seek(resume);
  }
  mode_ = data;
  return true;
}

int CDF::unpadded_record_variable() const {
  int found = 0;
  for (int i = 1; i <= variables_.length; ++i) {
    if (!variables_.items[i].record) continue;
    // A second record variable ends the exception: with two or more, every slice is padded.
    if (found) return 0;
    found = i;
  }
  if (found && type_size(variables_.items[found].type) < 4) return found;
  return 0;
}

int32_t CDF::slice_size(int var) const {
  const Variable& v = variable(var);
  // A var of 0 has been refused by variable() above, so it cannot match the 0 that stands for
  // "none".
  if (var != unpadded_record_variable()) return v.vsize;
  int32_t size = type_size(v.type);
  // Starts at 2 because the first dimension is the unlimited one, whose length 0 would wipe out
  // the product. Shorts over it and a length of 3 take 6 bytes here, against a vsize of 8.
  for (int k = 2; k <= v.dims.length; ++k) size *= dim_lengths_[v.dims[k]];
  return size;
}

int32_t CDF::record_size() const {
  int32_t size = 0;
  for (int i = 1; i <= variables_.length; ++i)
    if (variables_.items[i].record) size += slice_size(i);
  return size;
}

// ---- Values.

void CDF::put(int16_t value) {
  require_data();
  out_.write_short(value);
}
void CDF::put(uint16_t value) {
  require_data();
  out_.write_ushort(value);
}
void CDF::put(int32_t value) {
  require_data();
  out_.write_int(value);
}
void CDF::put(float value) {
  require_data();
  out_.write_float(value);
}
void CDF::put(double value) {
  require_data();
  out_.write_double(value);
}
void CDF::put(const IVector& values) {
  require_data();
  for (int i = 1; i <= values.length; ++i) out_.write_short(values[i]);
}
void CDF::put_unsigned(const IVector& values) {
  require_data();
  // The cast keeps the low 16 bits, so a stored -1 goes out as 65535.
  for (int i = 1; i <= values.length; ++i) out_.write_ushort(static_cast<uint16_t>(values[i]));
}
void CDF::put(const LVector& values) {
  require_data();
  for (int i = 1; i <= values.length; ++i) out_.write_int(values[i]);
}
void CDF::put(const SVector& values) {
  require_data();
  for (int i = 1; i <= values.length; ++i) out_.write_float(values[i]);
}
void CDF::put(const DVector& values) {
  require_data();
  for (int i = 1; i <= values.length; ++i) out_.write_double(values[i]);
}
void CDF::put_bytes(const void* bytes, int n) {
  require_data();
  if (n > 0) out_.write_bytes(bytes, n);
}
void CDF::pad(int n) {
  require_data();
  write_zeros(n);
}

void CDF::write_values(int type, const DVector& values) {
  require_data();
  if (type == nc_double) {
    for (int i = 1; i <= values.length; ++i) out_.write_double(values[i]);
  } else {
    for (int i = 1; i <= values.length; ++i) out_.write_float(static_cast<float>(values[i]));
  }
}

void CDF::seek_variable(int var) {
  require_data();
  const Variable& v = variable(var);
  // Values still in the buffer belong at the old position and must be written before the move.
  out_.flush();
  out_.seek(v.begin);
}

void CDF::write_zeros(int n) {
  static constexpr char zeros[16] = {};
  // Writes in blocks of at most 16, so 20 bytes go out as 16 and 4; a count of zero or less writes
  // nothing.
  while (n > 0) {
    const int k = std::min(n, static_cast<int>(sizeof zeros));
    out_.write_bytes(zeros, k);
    n -= k;
  }
}

void CDF::flush() {
  if (out_.state() == BFile::writing) out_.flush();
}

void CDF::release() {
  // The lists go even when the last write fails (a full device): the error is raised, and
  // the writer can be opened again (the stream has let its descriptor go).
  try {
    if (out_.state() == BFile::writing || out_.state() == BFile::full) out_.close_output();
  } catch (...) {
    file_.discard();
    free_lists();
    throw;
  }
  // The lists are freed before the commit, so a failed rename also leaves a writer that can be
  // opened again.
  free_lists();
  // With no file open there is nothing to put in place, so calling release again raises nothing
  // here.
  if (file_.is_open() && !file_.commit()) {
    char message[BString::max_length / 8];
    snprintf(message, sizeof message, "%s: %s", BFile::op_close, file_.path());
    errno = file_.error_number();
    file_.discard();
    throw RTException(message, sys_err);
  }
}

// The destructor calls this on every writer, including one already released; the state test then
// skips the stream.
void CDF::discard() noexcept {
  try {
    if (out_.state() == BFile::writing || out_.state() == BFile::full) out_.close_output();
  } catch (...) {
    // The bytes are dropped anyway.
  }
  file_.discard();
  free_lists();
}

void CDF::free_lists() noexcept {
  dim_names_.release();
  dim_lengths_.release();
  // Assigning an empty list frees the storage too, which the next open needs for CreateAttvector
  // to accept the list.
  globals_ = AttributeList{};
  variables_ = VariableList{};
  // The export's bookkeeping goes as well, so it has to be read before release or discard. The
  // header size and record count keep their last values.
  vmap.release();
  vmin.release();
  vmax.release();
  vdims.release();
  open_ = false;
  mode_ = closed;
}
