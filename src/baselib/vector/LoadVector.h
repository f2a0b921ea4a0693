// LoadVector: deferred stores into a settings record. The script front end records each
// selector assignment (which field, its width and its value) while it parses; the stage
// control writes them all out when gridding starts and again when the run starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "vector/VectorHeader.h"

// A store target: the byte offset of a field within the settings record. Targets are
// offsets, not addresses, so that records survive a settings record that moved or was
// rebuilt between parsing and loading: load is handed the record as it is then.
struct LoadTarget {
  size_t offset = 0;

  // The target of field, which must lie inside record (else the trap is raised).
  template <class Record, class Field>
  static LoadTarget of(const Record& record, const Field& field) {
    return at(&record, sizeof(Record), &field, sizeof(Field));
  }
  static LoadTarget at(const void* record, size_t record_size, const void* field,
                       size_t field_size);
};

// One deferred store: the target, the width kind and an 8-byte value slot that holds the
// value at its start in the kind's width. Kinds: 0 a byte, 1 a 16-bit integer, 2 a 32-bit
// integer, 3 a flag byte, 4 eight bytes (a double or a 64-bit integer); other kinds are
// skipped by load and print.
struct LoadRecord {
  LoadTarget target;
  int32_t kind = 0;
  union {
    uint8_t byte;
    int16_t i16;
    int32_t i32;
    int64_t i64;
    double real;
  } value = {};
};

struct LoadVectorTraits : VectorTraitsBase<LoadRecord> {
  static constexpr const char* family = "LoadVector";
  static constexpr const char* create_label = "LoadVector::Create";
  static constexpr const char* resize_label = "LoadVector::Resize";
  static constexpr const char* release_label = "LoadVector::release";
  static constexpr const char* view_label = "LoadVector::set_view";
  static constexpr const char* resize_error = "Illegal LoadVector Reference Resize";
  static constexpr const char* release_error = "Illegal LoadVector Reference Release";
  static constexpr const char* ref_name = "LOADVECTORREF";
  static constexpr const char* zero_store_error = "LoadVector zero store!";
  // Grows to limit*9/8 + 8.
  static constexpr int growth_divisor = 8;
  static void print_value(FILE*, const LoadRecord&, int) {}
};

// Records are applied in the order recorded, so a later record for the same field wins.
class LoadVector : public VectorHeader<LoadVectorTraits> {
public:
  using VectorHeader::VectorHeader;

  void Create(int length, int limit) { create(length, limit); }
  void Resize(int length, int limit) { resize(length, limit); }

  // Appends a record of the given kind with a zero value; returns the new length.
  int push_kind(LoadTarget target, int kind);
  // The typed forms: int32 kind 2, int16 kind 1, byte kind 0, flag kind 3, double and int64
  // kind 4.
  int push(LoadTarget target, int32_t value);
  int push(LoadTarget target, int16_t value);
  int push(LoadTarget target, uint8_t value);
  int push(LoadTarget target, bool flag);
  int push(LoadTarget target, double value);
  int push(LoadTarget target, int64_t value);
  // A store into field of record, with the kind that field's type needs.
  template <class Record, class Field>
  int push(const Record& record, const Field& field, Field value) {
    return push(LoadTarget::of(record, field), stored_as<Field>(value));
  }

  // Writes every record's value into record (record_size bytes) at its offset, in the
  // kind's width (0 and 3: 1 byte, 1: 2 bytes, 2: 4 bytes, 4: 8 bytes); other kinds are
  // skipped. A target that does not fit inside the record raises the trap before anything
  // is written.
  void load(void* record, size_t record_size) const;
  template <class Record>
  void load(Record& record) const {
    static_assert(std::is_trivially_copyable_v<Record>, "stores are written bytewise");
    load(&record, sizeof(Record));
  }

  // The title line "\n        %s\n", then per record "%5u | %8p " (position and the target's
  // address within record, or the offset itself when record is null) and the value: "%8d "
  // for kinds 0, 1 (unsigned 16-bit), 2 and 3, "%8g " for kind 4; then a newline. Other
  // kinds print nothing.
  void print(FILE* file, const char* title, const void* record = nullptr) const;

  // Bytes a kind writes; 0 for kinds that are skipped.
  static int width_of(int kind);

private:
  template <class Field>
  static auto stored_as(Field value) {
    if constexpr (std::is_same_v<Field, bool>)
      return value;
    else if constexpr (std::is_same_v<Field, double>)
      return value;
    else if constexpr (std::is_integral_v<Field> && sizeof(Field) == 1)
      return static_cast<uint8_t>(value);
    else if constexpr (std::is_integral_v<Field> && sizeof(Field) == 2)
      return static_cast<int16_t>(value);
    else if constexpr (std::is_integral_v<Field> && sizeof(Field) == 4)
      return static_cast<int32_t>(value);
    else if constexpr (std::is_integral_v<Field> && sizeof(Field) == 8)
      return static_cast<int64_t>(value);
    else
      static_assert(sizeof(Field) == 0, "a stored field is an integer, a flag or a double");
  }
  template <class T>
  int push_value(LoadTarget target, int kind, T value);
};
