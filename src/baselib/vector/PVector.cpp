// PVector operations: put, searches returning -1, removal and the labelled print.
#include "vector/PVector.h"

// Searches scan upward from entry 1, so put and remove act on the first match; null entries count
// toward length until refilled or removed.
void PVector::fill(void* p) {
  for (int i = 1; i <= length; ++i) data[i] = p;
}

int PVector::put(void* p) {
  if (!p) return 0;
  int i = find(p);
  if (i > 0) return i;
  // Gaps are tried only after find fails, which prevents duplicates: in (A, null, B), putting B
  // returns 3 and putting C returns 2.
  for (i = 1; i <= length; ++i)
    if (!data[i]) {
      data[i] = p;
      return i;
    }
  return push(p);
}

void* PVector::pop() {
  if (length <= 0) return nullptr;
  // A stored null entry also comes back as null, so a null result does not prove the vector was
  // empty.
  return data[length--];
}

int PVector::find(const void* p) const {
  for (int i = 1; i <= length; ++i)
    if (data[i] == p) return i;
  return -1;
}

int PVector::remove(const void* p) {
  const int i = find(p);
  if (i < 0) return -1;
  // The overlap is fine for a forward copy because the destination starts below the source; with i
  // == length nothing is copied.
  std::copy(data + i + 1, data + length + 1, data + i);
  data[length--] = nullptr;
  return i;
}

int PVector::remove_at(int i) {
  if (i < 1 || i > length) return -1;
  std::copy(data + i + 1, data + length + 1, data + i);
  return --length;
}

void PVector::print_labelled(FILE* file, const char* label, int per_row) const {
  if (length <= 0) {
    const char* text = vector_header::text_or_empty(label);
    const size_t n = strlen(text);
    // Testing n first keeps text[n - 1] from indexing before an empty label.
    if (n > 0 && text[n - 1] != ']') fprintf(file, "%s\n", text);
    return;
  }
  VectorHeader::print_labelled(file, label, 0, per_row);
}
