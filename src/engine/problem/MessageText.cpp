// Heap message texts of the error raisers.
#include "problem/MessageText.h"

#include <cstring>

// Builds each text in a fresh zero-filled buffer, so copying just the characters leaves it
// terminated; Append_Message takes over its first argument and frees the old buffer once the text
// has grown.
MessageText Copy_Message(const char* text) {
  const size_t n = text ? std::strlen(text) : 0;
  MessageText copy(new char[n + 2]());
  if (n) std::memcpy(copy.get(), text, n);
  return copy;
}

MessageText Append_Message(MessageText text, const char* addition) {
  if (!text) return Copy_Message(addition);
  if (!addition) return text;
  const size_t n = std::strlen(text.get()), m = std::strlen(addition);
  MessageText grown(new char[n + m + 2]());
  std::memcpy(grown.get(), text.get(), n);
  std::memcpy(grown.get() + n, addition, m);
  return grown;
}
