// LoadVector: recording deferred stores and writing them into the settings record.
#include "vector/LoadVector.h"

#include <cstring>

namespace {

// Callers rely on this not returning: they carry on with the offset as valid right after the call.
[[noreturn]] void outside_record(size_t offset, size_t width, size_t size) {
  char text[ThreadRecord::scratch_size];
  snprintf(text, sizeof text, "LoadVector store at %zu (%zu bytes) outside its record of %zu bytes",
           offset, width, size);
  trap(text);
}

// The start of a record's value slot read as T.
template <class T>
T slot_as(const LoadRecord& r) {
  // Copying bytes avoids reading a union member other than the one written. T must not be wider
  // than the slot.
  T x;
  memcpy(&x, &r.value, sizeof x);
  return x;
}

}  // namespace

LoadTarget LoadTarget::at(const void* record, size_t record_size, const void* field,
                          size_t field_size) {
  const auto base = reinterpret_cast<uintptr_t>(record);
  const auto at = reinterpret_cast<uintptr_t>(field);
  // The order of the tests matters because the arithmetic is unsigned: each subtraction is reached
  // only once it cannot wrap. In a 16-byte record, an 8-byte field at offset 12 leaves 4 bytes and
  // traps.
  if (at < base || at - base > record_size || record_size - (at - base) < field_size)
    outside_record(at - base, field_size, record_size);
  return LoadTarget{at - base};
}

// Kind numbers do not follow width: 3 is one byte wide, like 0. A result of 0 makes load and print
// pass over the record.
int LoadVector::width_of(int kind) {
  switch (kind) {
    case 0:
    case 3:
      return 1;
    case 1:
      return 2;
    case 2:
      return 4;
    case 4:
      return 8;
    default:
      return 0;
  }
}

// A record of the given kind whose slot starts with the bytes of value.
template <class T>
int LoadVector::push_value(LoadTarget target, int kind, T value) {
  static_assert(sizeof(T) <= sizeof(LoadRecord::value));
  LoadRecord r;
  r.target = target;
  r.kind = kind;
  memcpy(&r.value, &value, sizeof value);
  // The base is named because this class's own push overloads hide the inherited one.
  return VectorHeader::push(r);
}

// A 64-bit zero clears the whole slot, so it reads as zero in whatever width the kind has. The
// kind is not checked here.
int LoadVector::push_kind(LoadTarget target, int kind) {
  return push_value(target, kind, int64_t{0});
}
int LoadVector::push(LoadTarget target, int32_t value) { return push_value(target, 2, value); }
int LoadVector::push(LoadTarget target, int16_t value) { return push_value(target, 1, value); }
int LoadVector::push(LoadTarget target, uint8_t value) { return push_value(target, 0, value); }
int LoadVector::push(LoadTarget target, bool flag) { return push_value(target, 3, uint8_t{flag}); }
// double and int64_t share kind 4, since load only copies the eight bytes and needs no type.
int LoadVector::push(LoadTarget target, double value) { return push_value(target, 4, value); }
int LoadVector::push(LoadTarget target, int64_t value) { return push_value(target, 4, value); }

void LoadVector::load(void* record, size_t record_size) const {
  // A separate first pass checks all targets, so a trap on the last record leaves the settings
  // record untouched. Merging the two loops would allow a partial load.
  for (int i = 1; i <= length; ++i) {
    const size_t width = static_cast<size_t>(width_of(data[i].kind));
    const size_t offset = data[i].target.offset;
    if (width > 0 && (offset > record_size || record_size - offset < width))
      outside_record(offset, width, record_size);
  }
  unsigned char* base = static_cast<unsigned char*>(record);
  // Ascending order lets a later store to the same field overwrite an earlier one.
  for (int i = 1; i <= length; ++i) {
    const int width = width_of(data[i].kind);
    if (width > 0) memcpy(base + data[i].target.offset, &data[i].value, static_cast<size_t>(width));
  }
}

void LoadVector::print(FILE* file, const char* title, const void* record) const {
  fprintf(file, "\n        %s\n", vector_header::text_or_empty(title));
  // The address is computed as an integer and only printed, never read through, so a null record
  // simply shows offsets.
  const uintptr_t base = reinterpret_cast<uintptr_t>(record);
  for (int i = 1; i <= length; ++i) {
    const LoadRecord& r = data[i];
    // Skipped records still use up their position, so the printed numbers can have gaps.
    if (width_of(r.kind) == 0) continue;
    fprintf(file, "%5u | %8p ", static_cast<unsigned>(i),
            reinterpret_cast<const void*>(base + r.target.offset));
    // The slot is read in the kind's width, whichever member wrote it.
    switch (r.kind) {
      case 0:
      case 3:
        fprintf(file, "%8d ", slot_as<uint8_t>(r));
        break;
      case 1:
        // Read unsigned, so a stored int16_t of -1 prints as 65535.
        fprintf(file, "%8d ", slot_as<uint16_t>(r));
        break;
      case 2:
        fprintf(file, "%8d ", slot_as<int32_t>(r));
        break;
      // Only kind 4 arrives here, because kinds of width 0 were skipped above.
      default:
        fprintf(file, "%8g ", slot_as<double>(r));
        break;
    }
    fputc('\n', file);
  }
}
