// The header and storage contract shared by every one-dimensional vector family: 1-based
// elements over a spare element 0, owning or view, storage counted against the calling thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

#include "base/RTException.h"
#include "base/ThreadRecord.h"

// How to add a vector family
// --------------------------
// A family is a traits record plus a class derived from VectorHeader<Traits> (directly, or
// through ScalarVector<Traits> for ordered scalar elements, which adds the list, search and
// sort operations). The traits record gives:
//
//   using Element = ...;                 element type; trivially copyable (scalars, pointers,
//                                        small structs such as complex numbers or points)
//   VECTOR_FAMILY_TEXTS(Name, "NAMEREF") the family's labels and messages (see below)
//   static void print_value(FILE*, const Element&, int width)
//                                        writes one value of a printed row, separator included
//
// and may override what VectorTraitsBase<Element> supplies:
//
//   Value, to_element the type scalar arguments come in and its conversion to an element
//                     (default: the element itself); 16-bit families take int and keep the
//                     low 16 bits, the vectors of vector addresses take plain pointers
//   counted           false for families whose storage is neither counted nor bound to an
//                     owner thread (pointer vectors)
//   growth_divisor,   push growth: limit*(divisor+1)/divisor + addend (default 4 and 8)
//   growth_addend
//   zero_store_error  when set, release refuses storage whose element 0 is not all zero
//                     bytes (the families that keep element 0 as an empty sentinel)
//   header_format,    the print_header formats ("%s(%d,%d,%p)%s" and "%s/Ref/(%d,%d,%p)%s")
//   view_header_format
//   print_hex         the hexadecimal value writer (default: the element's bit pattern)
//   max_limit         the largest capacity (default 2^27 - 1, the most the limit word holds)
//
// Example:
//
//   struct NVectorTraits : VectorTraitsBase<uint16_t> {
//     VECTOR_FAMILY_TEXTS(NVector, "NVECTORREF")
//     static void print_value(FILE* f, const uint16_t& x, int width) {
//       fprintf(f, "%*u", width, x);
//     }
//   };
//   class NVector : public ScalarVector<NVectorTraits> {
//   public:
//     using ScalarVector::ScalarVector;
//     ... the family's own operations ...
//   };
//
// Other family templates built beside this one: IntegerVector (wrap-around arithmetic of
// the integer families, on ScalarVector), PairVector (two parallel arrays), NestedVector
// (vectors of vectors), VectorV (vectors of vector addresses) and VectorPool (work pools).
// Families whose element is not one array (pair vectors, bit vectors) keep their own storage
// code and use the helpers of namespace vector_header for the shared rules: the limit word,
// growth, the view refusals and the byte tally.

// Defines the family name, the three thread-check labels, the two view errors and the name
// used by the reference-form guards, all from the family's class name.
#define VECTOR_FAMILY_TEXTS(Family, RefName)                                            \
  static constexpr const char* family = #Family;                                        \
  static constexpr const char* create_label = #Family "::create";                       \
  static constexpr const char* resize_label = #Family "::resize";                       \
  static constexpr const char* release_label = #Family "::release";                     \
  static constexpr const char* view_label = #Family "::set_view";                       \
  static constexpr const char* resize_error = "Illegal " #Family " Reference Resize";   \
  static constexpr const char* release_error = "Illegal " #Family " Reference Release"; \
  static constexpr const char* ref_name = RefName;

namespace vector_header {

// Family constants: every loop over the elements in use runs origin..origin+length-1.
constexpr int index_origin = 1;
constexpr int growth_divisor = 4;
constexpr int growth_addend = 8;
// The limit lives in bits 4..31 of a signed 32-bit word.
constexpr int32_t largest_limit = (int32_t{1} << 27) - 1;

// The limit held in a limit word.
constexpr int32_t limit_of(int32_t word) { return word >> 4; }
// The view mark of a limit word as a signed 4-bit number (-8..7).
constexpr int signed_mark(int32_t word) {
  int m = word & 15;
  return m > 7 ? m - 16 : m;
}
// The limit word for limit with the given mark bits; raises when limit exceeds max_limit.
int32_t make_limit_word(int32_t limit, int mark_bits, int32_t max_limit, const char* label);
// The capacity a push grows a full vector to: limit*(4+1)/4 + 8, multiplication first;
// raises when that exceeds max_limit.
int32_t grown_limit(int32_t limit, int32_t max_limit, const char* label);
// The same for a family with its own growth constants: limit*(divisor+1)/divisor + addend.
int32_t grown_limit(int32_t limit, int divisor, int addend, int32_t max_limit, const char* label);

// Looks up the calling thread's record (expected: the stored owner, label: the operation, for
// the thread-mismatch report), adds delta to its bytes_in_use and returns its index, the new
// owner. Kept out of line: one lookup per storage change, in one place.
ThreadIndex tally_storage(ThreadIndex expected, const char* label, int64_t delta);

// Raises "<label> on held storage (%d,%d,%p)": create or set_view on a header that owns storage
// would lose it uncounted.
[[noreturn]] void refuse_held_storage(const char* label, int length, int limit, const void* data);
// Logs "RESIZE %p %s(%d,%d) was (%d,%d,%p) REF=%d\n" and raises error through the trap.
[[noreturn]] void refuse_view_resize(const void* header, const char* name, int length, int limit,
                                     int old_length, int old_limit, const void* data, int mark,
                                     const char* error);
// Raises error (a view release) through the trap.
[[noreturn]] void refuse_view_release(const char* error);
// The reference-form guards: "CREATE %s(%d,%d) was(%d,%d,%p)", "RESIZE %s(%d,%d) was(%d,%d,%p)"
// and "RELEASE %s was(%d,%d,%p)" with the family's reference name, at most 127 characters.
[[noreturn]] void refuse_ref_create(const char* ref_name, int length, int limit, int old_length,
                                    int old_limit, const void* data);
[[noreturn]] void refuse_ref_resize(const char* ref_name, int length, int limit, int old_length,
                                    int old_limit, const void* data);
[[noreturn]] void refuse_ref_release(const char* ref_name, int old_length, int old_limit,
                                     const void* data);

// Row and label helpers of the shared print layouts.
void print_row_index(FILE* file, int index);
void print_label_indent(FILE* file, int label_length);
// Text to print for a possibly missing text.
inline const char* text_or_empty(const char* text) { return text ? text : ""; }

// True when the size bytes at p are all zero.
inline bool all_zero(const void* p, size_t size) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < size; ++i)
    if (b[i]) return false;
  return true;
}
// Logs "<error> (released anyway)" to the program log: a destructor found a spare element
// written over and cannot raise.
void log_zero_store(const char* error);

}  // namespace vector_header

// Defaults of the family traits; a family's traits derive from this.
template <class T>
struct VectorTraitsBase {
  using Element = T;
  using Value = T;
  static T to_element(const Value& v) { return v; }
  static constexpr bool counted = true;
  static constexpr int growth_divisor = vector_header::growth_divisor;
  static constexpr int growth_addend = vector_header::growth_addend;
  static constexpr const char* zero_store_error = nullptr;
  static constexpr int32_t max_limit = vector_header::largest_limit;
  static constexpr const char* header_format = "%s(%d,%d,%p)%s";
  static constexpr const char* view_header_format = "%s/Ref/(%d,%d,%p)%s";
  // Hexadecimal text of an element: its bit pattern ("%*llxh"), so that a double shows its
  // eight bytes and an integer its two's-complement form. Elements wider than eight bytes
  // show their first eight.
  static void print_hex(FILE* file, const T& x, int width) {
    unsigned long long bits = 0;
    memcpy(&bits, &x, sizeof(T) < sizeof bits ? sizeof(T) : sizeof bits);
    fprintf(file, "%*llxh", width, bits);
  }
};

// The vector header: data address of element 0, length, limit word (limit << 4 | view mark),
// borrowed name and owner thread. Embedded by value; no virtual functions, no copies.
//
// Storage is limit+1 elements in raw allocation, all value-initialised (zero) when made. Element i
// is data[i]; element 0 is spare. Every allocation adds (limit+1)*sizeof(Element) to the
// calling thread's bytes_in_use and every free subtracts it there; views are never counted.
// The owner field is only the expected index handed to the thread lookup.
template <class Traits>
class VectorHeader {
public:
  using Element = typename Traits::Element;
  using traits = Traits;
  static_assert(std::is_trivially_copyable_v<Element>, "vector elements are copied bytewise");

  Element* data = nullptr;
  int32_t length = 0;
  int32_t limit_word = 0;
  const char* name = nullptr;
  ThreadIndex owner = -1;

  VectorHeader() = default;
  explicit VectorHeader(int length) { create(length, length); }
  VectorHeader(int length, int limit) { create(length, limit); }
  VectorHeader(int length, const char* name) : name(name) { create(length, length); }
  VectorHeader(int length, ThreadIndex owner) : owner(owner) { create(length, length); }
  explicit VectorHeader(ThreadIndex owner) : owner(owner) {}
  explicit VectorHeader(const char* name) : name(name) {}
  VectorHeader(const char* name, ThreadIndex owner) : name(name), owner(owner) {}
  VectorHeader(int length, int limit, const char* name, ThreadIndex owner)
      : name(name), owner(owner) {
    create(length, limit);
  }
  // Takes the other header's storage and mark, leaving it empty (as move does); name and
  // owner are copied.
  VectorHeader(VectorHeader&& other) noexcept
      : data(other.data),
        length(other.length),
        limit_word(other.limit_word),
        name(other.name),
        owner(other.owner) {
    other.data = nullptr;
    other.length = 0;
    other.limit_word = 0;
  }
  VectorHeader(const VectorHeader&) = delete;
  VectorHeader& operator=(const VectorHeader&) = delete;
  VectorHeader& operator=(VectorHeader&&) = delete;
  // Frees owned storage. A view owns nothing, so a view still aimed here is left alone, and
  // a written-over element 0 is only logged (raising from a destructor would end the process).
  ~VectorHeader() {
    if (is_view()) return;
    if (spare_written()) {
      vector_header::log_zero_store(Traits::zero_store_error);
      clear_spare();
    }
    release();
  }

  // ---- Fields read through the limit word.
  int32_t limit() const { return vector_header::limit_of(limit_word); }
  int view_mark() const { return vector_header::signed_mark(limit_word); }
  bool is_view() const { return (limit_word & 15) != 0; }
  bool holds_storage() const { return limit() > 0; }

  // ---- Element access (1-based, unchecked).
  Element& operator[](int i) { return data[i]; }
  const Element& operator[](int i) const { return data[i]; }
  // Elements 1..length, for range loops.
  Element* begin() { return data ? data + 1 : nullptr; }
  Element* end() { return data ? data + 1 + length : nullptr; }
  const Element* begin() const { return data ? data + 1 : nullptr; }
  const Element* end() const { return data ? data + 1 + length : nullptr; }

  // ---- Storage.

  // For a header that holds no storage: limit = max(length, limit); when positive, binds the
  // owner to the caller, allocates and zeroes limit+1 elements and counts them. Length is
  // set as given and the view mark cleared. On a header that holds storage it raises.
  void create(int length, int limit) {
    if (holds_storage())
      vector_header::refuse_held_storage(Traits::create_label, this->length, this->limit(), data);
    limit = std::max(length, limit);
    if (limit > 0) {
      int32_t word =
          vector_header::make_limit_word(limit, 0, Traits::max_limit, Traits::create_label);
      data = allocate(limit);
      std::fill_n(data, static_cast<size_t>(limit) + 1, Element{});
      tally(Traits::create_label, counted_bytes(limit));
      limit_word = word;
    } else {
      data = nullptr;
      limit_word = 0;
    }
    this->length = length;
  }

  // Grows, never shrinks: within the limit only the length changes (exposed elements keep
  // what they held); beyond it the storage moves to limit+1 elements, old elements 0..limit
  // copied and the new ones zero. A view logs the RESIZE line and raises.
  void resize(int length, int limit) {
    if (is_view())
      vector_header::refuse_view_resize(this, name, length, limit, this->length, this->limit(),
                                        data, view_mark(), Traits::resize_error);
    limit = std::max(length, limit);
    const int32_t old_limit = this->limit();
    if (old_limit <= 0) {
      create(length, limit);
      return;
    }
    if (old_limit < limit) {
      int32_t word = vector_header::make_limit_word(limit, limit_word & 15, Traits::max_limit,
                                                    Traits::resize_label);
      Element* grown = allocate(limit);
      std::copy_n(data, static_cast<size_t>(old_limit) + 1, grown);
      std::fill(grown + old_limit + 1, grown + limit + 1, Element{});
      deallocate(data);
      data = grown;
      tally(Traits::resize_label, counted_bytes(limit) - counted_bytes(old_limit));
      limit_word = word;
    }
    this->length = length;
  }

  // As resize (or create, on a header without storage), with the fill of grown storage (old
  // elements 0..limit copied, the new ones zero) handed to spread(count, body), which runs
  // body(first, last) over ranges of the count elements; a TeamSpread runs them on a worker
  // team. A view and every case that allocates nothing take resize.
  template <class Spread>
  void resize_spread(int length, int limit, const Spread& spread) {
    const int32_t old_limit = this->limit();
    limit = std::max(length, limit);
    if (is_view() || old_limit >= limit) {
      resize(length, limit);
      return;
    }
    const bool fresh = old_limit <= 0;
    const char* label = fresh ? Traits::create_label : Traits::resize_label;
    const int32_t word = vector_header::make_limit_word(limit, 0, Traits::max_limit, label);
    Element* grown = allocate(limit);
    const Element* old = data;
    const size_t kept = fresh ? 0 : static_cast<size_t>(old_limit) + 1;
    spread(static_cast<size_t>(limit) + 1, [grown, old, kept](size_t first, size_t last) {
      const size_t split = std::clamp(kept, first, last);
      std::copy(old + first, old + split, grown + first);
      std::fill(grown + split, grown + last, Element{});
    });
    if (!fresh) deallocate(data);
    data = grown;
    tally(label, counted_bytes(limit) - (fresh ? 0 : counted_bytes(old_limit)));
    limit_word = word;
    this->length = length;
  }

  // Frees owned storage and uncounts it on the calling thread; a view raises. Releasing an
  // empty header does nothing. The owner field is kept. A family with a zero-store check
  // raises its error through uncle when element 0 was written, after clearing element 0 and
  // without freeing anything (so a second release succeeds).
  void release() {
    if (is_view()) vector_header::refuse_view_release(Traits::release_error);
    if (spare_written()) {
      clear_spare();
      uncle(Traits::zero_store_error);
    }
    if (limit() > 0) {
      deallocate(data);
      if constexpr (Traits::counted)
        vector_header::tally_storage(owner, Traits::release_label, -counted_bytes(limit()));
    }
    data = nullptr;
    length = 0;
    limit_word = 0;
  }

  void set_owner(ThreadIndex index) { owner = index; }

  // Exchanges every field with other (storage, length, limit word, name, owner): how the
  // nested families move element headers into a grown array.
  void swap_header(VectorHeader& other) noexcept {
    std::swap(data, other.data);
    std::swap(length, other.length);
    std::swap(limit_word, other.limit_word);
    std::swap(name, other.name);
    std::swap(owner, other.owner);
  }

  // ---- Assignment.

  // Elements 1..v.length and the length; grows to v's length and limit when too small
  // (a view that is too small raises there).
  void copy(const VectorHeader& v) {
    if (&v == this) return;
    if (limit() < v.length) resize(v.length, v.limit());
    if (v.length > 0) std::copy_n(v.data + 1, v.length, data + 1);
    length = v.length;
  }

  // Takes v's storage, length, limit and mark, leaving v empty and unmarked. This header's own
  // storage is released first (a view holding storage raises). Names and owners stay.
  void move(VectorHeader& v) {
    if (&v == this) return;
    if (limit() > 0) release();
    data = v.data;
    length = v.length;
    limit_word = v.limit_word;
    v.data = nullptr;
    v.length = 0;
    v.limit_word = 0;
  }

  // Elements 1..n from the 0-based array values; resizes when the length differs.
  void load(const Element* values, int n) {
    if (length != n) resize(n, -1);
    if (n > 0) std::copy_n(values, n, data + 1);
  }

  // Appends x, growing a full vector to limit*5/4+8; returns the new length, x's index.
  int push(Element x) {
    const int n = length + 1;
    if (limit() <= length)
      resize(n, vector_header::grown_limit(limit(), Traits::growth_divisor, Traits::growth_addend,
                                           Traits::max_limit, Traits::resize_label));
    data[n] = x;
    length = n;
    return n;
  }

  // ---- Views.

  // Aims this header at elements k+1..k+n of base: element i is base[k+i]; length and limit n,
  // mark 1. Name and owner are not touched. An owning header with storage raises.
  void set_view(VectorHeader& base, int k, int n) { set_view(base.data, k, n); }
  void set_view(Element* base_data, int k, int n) {
    if (!is_view() && holds_storage())
      vector_header::refuse_held_storage(Traits::view_label, length, limit(), data);
    int32_t word =
        vector_header::make_limit_word(std::max(n, 0), 1, Traits::max_limit, Traits::view_label);
    data = base_data ? base_data + k : nullptr;
    length = n;
    limit_word = word;
  }
  // Marks an empty header as a view before it is first aimed.
  void mark_view() {
    if (!is_view() && holds_storage())
      vector_header::refuse_held_storage(Traits::view_label, length, limit(), data);
    limit_word = (limit_word & ~15) | 1;
  }
  // Drops the view: data null, length 0, limit word 0.
  void clear_view() {
    data = nullptr;
    length = 0;
    limit_word = 0;
  }

  // The reference form: storage changes are refused outright.
  [[noreturn]] void ref_create(int length, int limit) const {
    vector_header::refuse_ref_create(Traits::ref_name, length, limit, this->length, this->limit(),
                                     data);
  }
  [[noreturn]] void ref_resize(int length, int limit) const {
    vector_header::refuse_ref_resize(Traits::ref_name, length, limit, this->length, this->limit(),
                                     data);
  }
  [[noreturn]] void ref_release() const {
    vector_header::refuse_ref_release(Traits::ref_name, length, limit(), data);
  }

  // ---- Prints (width: the family formatter's width or significant digits; k values a row,
  // taken as 1 when smaller).

  // "%s(%d,%d,%p)%s", or the view form for marks 1..7.
  void print_header(FILE* file, const char* prefix, const char* suffix) const {
    const char* format = view_mark() > 0 ? Traits::view_header_format : Traits::header_format;
    fprintf(file, format, vector_header::text_or_empty(prefix), length, limit(),
            static_cast<const void*>(data), vector_header::text_or_empty(suffix));
  }

  // Title line "\n        %s\n", then rows "%5u | " + k values + newline.
  void print(FILE* file, const char* title, int width, int k) const {
    fprintf(file, "\n        %s\n", vector_header::text_or_empty(title));
    k = std::max(k, 1);
    for (int i = 1; i <= length; i += k) {
      vector_header::print_row_index(file, i);
      print_values(file, i, std::min(i + k - 1, length), width, false);
      fputc('\n', file);
    }
  }

  // Label, the first row on its line, later rows indented under it by "%*s| ".
  void print_labelled(FILE* file, const char* label, int width, int k) const {
    print_labelled_rows(file, label, width, k, false);
  }

  // Title line, then rows over first..last (not clipped to the length); a final partial row
  // ends without a newline. Elements beyond the limit raise the index error.
  void print_range(FILE* file, int first, int last, const char* title, int width, int k) const {
    fprintf(file, "\n        %s\n", vector_header::text_or_empty(title));
    if (last < first) return;
    check_print_range(first, last);
    k = std::max(k, 1);
    for (int i = first; i <= last; i += k) {
      vector_header::print_row_index(file, i);
      int end = i + k - 1;
      print_values(file, i, std::min(end, last), width, false);
      if (end <= last) fputc('\n', file);
    }
  }

  // Nothing when last < first; else the label and rows over first..last, each opened by
  // "%*s| "; a final partial row ends without a newline.
  void print_range_labelled(FILE* file, int first, int last, const char* label, int width,
                            int k) const {
    if (last < first) return;
    check_print_range(first, last);
    const char* text = vector_header::text_or_empty(label);
    const int label_length = static_cast<int>(strlen(text));
    fputs(text, file);
    k = std::max(k, 1);
    for (int i = first; i <= last; i += k) {
      vector_header::print_label_indent(file, label_length);
      int end = i + k - 1;
      print_values(file, i, std::min(end, last), width, false);
      if (end <= last) fputc('\n', file);
    }
  }

  // Rows of k values, each ended by a newline; no title, no index.
  void print_rows(FILE* file, int width, int k) const {
    k = std::max(k, 1);
    for (int i = 1; i <= length; i += k) {
      print_values(file, i, std::min(i + k - 1, length), width, false);
      fputc('\n', file);
    }
  }

  // print_labelled with hexadecimal values "%*...xh".
  void print_hex_labelled(FILE* file, const char* label, int width, int k) const {
    print_labelled_rows(file, label, width, k, true);
  }

private:
  // Counts delta bytes on the calling thread and binds it as owner; families whose storage
  // is not counted neither look up nor bind a thread.
  // Raw storage for limit+1 elements: the elements (trivially copyable, so of implicit
  // lifetime) come to exist in it as the fills write them. Freed by deallocate only.
  static Element* allocate(int32_t limit) {
    static_assert(alignof(Element) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "elements need the default alignment");
    return static_cast<Element*>(::operator new[]((static_cast<size_t>(limit) + 1) * sizeof(Element)));
  }
  static void deallocate(Element* p) { ::operator delete[](p); }
  void tally(const char* label, int64_t delta) {
    if constexpr (Traits::counted) owner = vector_header::tally_storage(owner, label, delta);
  }
  bool spare_written() const {
    if constexpr (Traits::zero_store_error != nullptr)
      return data && limit() > 0 && !vector_header::all_zero(&data[0], sizeof(Element));
    else
      return false;
  }
  void clear_spare() {
    if (data) memset(static_cast<void*>(&data[0]), 0, sizeof(Element));
  }

  // Bytes of limit+1 elements, 0 for families whose storage is not counted.
  static int64_t counted_bytes(int32_t limit) {
    if constexpr (Traits::counted)
      return (static_cast<int64_t>(limit) + 1) * static_cast<int64_t>(sizeof(Element));
    return 0;
  }

  void check_print_range(int first, int last) const {
    if (first < 1) index_error(first, limit(), Traits::family, name);
    if (last > limit()) index_error(last, limit(), Traits::family, name);
  }

  void print_values(FILE* file, int first, int last, int width, bool hex) const {
    for (int j = first; j <= last; ++j) {
      if (hex)
        Traits::print_hex(file, data[j], width);
      else
        Traits::print_value(file, data[j], width);
    }
  }

  void print_labelled_rows(FILE* file, const char* label, int width, int k, bool hex) const {
    const char* text = vector_header::text_or_empty(label);
    const int label_length = static_cast<int>(strlen(text));
    fputs(text, file);
    if (length <= 0) {
      fputc('\n', file);
      return;
    }
    k = std::max(k, 1);
    for (int i = 1; i <= length; i += k) {
      if (i > 1) vector_header::print_label_indent(file, label_length);
      print_values(file, i, std::min(i + k - 1, length), width, hex);
      fputc('\n', file);
    }
  }
};
