// Shared rules of the vector families that need no element type: the limit word, push growth,
// the refusals of views and reference forms, and the row openers of the print layouts.
#include "vector/VectorHeader.h"

#include "base/ProgramLog.h"
#include "base/ThreadTable.h"

namespace vector_header {

namespace {
// Reference-form texts are formatted into at most 127 characters.
constexpr int ref_text_size = 128;
}  // namespace

int32_t make_limit_word(int32_t limit, int mark_bits, int32_t max_limit, const char* label) {
  if (limit > max_limit) {
    char text[ThreadRecord::scratch_size];
    snprintf(text, sizeof text, "%s limit %d exceeds %d", text_or_empty(label), limit, max_limit);
    trap(text);
  }
  // limit <= 2^27 - 1, so the shift stays inside the signed word.
  return static_cast<int32_t>(static_cast<uint32_t>(limit) << 4) | (mark_bits & 15);
}

int32_t grown_limit(int32_t limit, int32_t max_limit, const char* label) {
  return grown_limit(limit, growth_divisor, growth_addend, max_limit, label);
}

int32_t grown_limit(int32_t limit, int divisor, int addend, int32_t max_limit, const char* label) {
  int64_t grown = static_cast<int64_t>(limit) * (divisor + 1) / divisor + addend;
  if (grown > max_limit) {
    char text[ThreadRecord::scratch_size];
    snprintf(text, sizeof text, "%s limit %lld exceeds %d", text_or_empty(label),
             static_cast<long long>(grown), max_limit);
    trap(text);
  }
  return static_cast<int32_t>(grown);
}

ThreadIndex tally_storage(ThreadIndex expected, const char* label, int64_t delta) {
  ThreadRecord* record = thread_record(expected, label);
  record->bytes_in_use += delta;
  return record->index;
}

void refuse_held_storage(const char* label, int length, int limit, const void* data) {
  char text[ThreadRecord::scratch_size];
  snprintf(text, sizeof text, "%s on held storage (%d,%d,%p)", text_or_empty(label), length, limit,
           data);
  trap(text);
}

void refuse_view_resize(const void* header, const char* name, int length, int limit, int old_length,
                        int old_limit, const void* data, int mark, const char* error) {
  log_line("RESIZE %p %s(%d,%d) was (%d,%d,%p) REF=%d\n", header, name ? name : "(null)", length,
           limit, old_length, old_limit, data, mark);
  trap(error);
}

void refuse_view_release(const char* error) { trap(error); }

void log_zero_store(const char* error) { log_line("%s (released anyway)\n", text_or_empty(error)); }

void refuse_ref_create(const char* ref_name, int length, int limit, int old_length, int old_limit,
                       const void* data) {
  char text[ref_text_size];
  snprintf(text, sizeof text, "CREATE %s(%d,%d) was(%d,%d,%p)", text_or_empty(ref_name), length,
           limit, old_length, old_limit, data);
  trap(text);
}

void refuse_ref_resize(const char* ref_name, int length, int limit, int old_length, int old_limit,
                       const void* data) {
  char text[ref_text_size];
  snprintf(text, sizeof text, "RESIZE %s(%d,%d) was(%d,%d,%p)", text_or_empty(ref_name), length,
           limit, old_length, old_limit, data);
  trap(text);
}

void refuse_ref_release(const char* ref_name, int old_length, int old_limit, const void* data) {
  char text[ref_text_size];
  snprintf(text, sizeof text, "RELEASE %s was(%d,%d,%p)", text_or_empty(ref_name), old_length,
           old_limit, data);
  trap(text);
}

void print_row_index(FILE* file, int index) {
  fprintf(file, "%5u | ", static_cast<unsigned>(index));
}

// As many blanks as the label has characters (one for an empty label), a bar and a blank.
void print_label_indent(FILE* file, int label_length) { fprintf(file, "%*s| ", label_length, " "); }

}  // namespace vector_header
