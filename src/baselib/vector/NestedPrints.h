// The print forms of the vectors of vectors (the nested families and the vectors of vector
// addresses): each level prints a count line and hands every element its own print under a
// title that adds one "[i]" to the caller's.
#pragma once

#include <cstdio>
#include <type_traits>

#include "text/BStringVector.h"
#include "vector/VectorHeader.h"

namespace nested_vector {

// Nesting depth of a vector type: 1 for a one-dimensional family.
template <class E>
constexpr int level_of() {
  if constexpr (requires { E::nested_level; })
    return E::nested_level;
  else
    return 1;
}
template <class E>
constexpr bool is_nested = level_of<E>() > 1;

// Titles of the nested prints are formatted into 255 bytes.
constexpr int title_size = 255;

// "%s[%d]" of a title and an index, cut short when too long for the buffer.
struct Title {
  char text[title_size];
  Title(const char* title, int i) {
    if (snprintf(text, sizeof text, "%s[%d]", vector_header::text_or_empty(title), i) < 0)
      text[0] = 0;
  }
};

// The i-th name of a print's name list; an empty title when the list has no i-th string.
inline const char* name_at(const BStringVector& names, int i) {
  return i >= 1 && i <= names.length() ? names[i].c_str() : "";
}

// The six forms. titled forms title one-dimensional elements by the caller's names (nested
// elements get "%s[%d]" and the names handed on); compact prints an empty element as ".".
enum class Form { plain, titled, compact, labelled_titled, hex, hex_titled };

// Element e of a print of the given form: under title ("%s[%d]") or, for the titled forms
// of a one-dimensional element, under the i-th name.
template <Form form, class E>
void print_one(const E& e, FILE* file, const char* title, const BStringVector* names, int i,
               int width, int k) {
  constexpr bool nested = is_nested<E>;
  if constexpr (form == Form::plain) {
    if constexpr (requires { e.print(file, title, width, k); })
      e.print(file, title, width, k);
    else
      e.print(file, title);  // the bit vectors print without width and row length
  } else if constexpr (form == Form::titled) {
    if constexpr (nested)
      e.print_titled(file, title, *names, width, k);
    else
      e.print(file, name_at(*names, i), width, k);
  } else if constexpr (form == Form::compact) {
    if constexpr (nested)
      e.print_compact(file, title, width, k);
    else
      e.print_labelled(file, title, width, k);
  } else if constexpr (form == Form::labelled_titled) {
    if constexpr (nested)
      e.print_labelled_titled(file, title, *names, width, k);
    else
      e.print_labelled(file, name_at(*names, i), width, k);
  } else if constexpr (form == Form::hex) {
    if constexpr (nested)
      e.print_hex(file, title, width, k);
    else
      e.print_hex_labelled(file, title, width, k);
  } else {
    if constexpr (nested)
      e.print_hex_titled(file, title, *names, width, k);
    else
      e.print_hex_labelled(file, name_at(*names, i), width, k);
  }
}

// The count line ("%s(%d)", with a newline but for the plain form), then elements 1..n;
// at(i) gives element i's address, null for an empty slot (skipped; a dot in the compact
// form, where a run of dots ends with a newline before the next element or at the end).
template <Form form, class At>
void print_all(FILE* file, const char* title, const BStringVector* names, int n, At at, int width,
               int k) {
  fprintf(file, form == Form::plain ? "%s(%d)" : "%s(%d)\n", vector_header::text_or_empty(title),
          n);
  bool dots = false;
  for (int i = 1; i <= n; ++i) {
    const auto* e = at(i);
    if constexpr (form == Form::compact) {
      if (!e || e->length == 0) {
        fputc('.', file);
        dots = true;
        continue;
      }
      if (dots) fputc('\n', file);
      dots = false;
    } else if (!e) {
      continue;
    }
    print_one<form>(*e, file, Title(title, i).text, names, i, width, k);
  }
  if (dots) fputc('\n', file);
}

}  // namespace nested_vector

// The six print forms for a vector of vectors Derived, which gives length and
// element_at() (element i's address, or null). width is the element print's width or
// significant digits, k the values per row.
template <class Derived>
class NestedPrints {
public:
  // "%s(%d)" (no newline), then element i printed under the title "%s[%d]".
  void print(FILE* file, const char* title, int width = 0, int k = 1) const {
    run<nested_vector::Form::plain>(file, title, nullptr, width, k);
  }
  // "%s(%d)\n", then element i printed under the i-th name (one-dimensional elements) or
  // under "%s[%d]" with the names handed on (nested elements).
  void print_titled(FILE* file, const char* title, const BStringVector& names, int width,
                    int k) const {
    run<nested_vector::Form::titled>(file, title, &names, width, k);
  }
  // "%s(%d)\n"; an empty element prints ".", a run of dots ends with a newline; element i
  // prints labelled "%s[%d]".
  void print_compact(FILE* file, const char* title, int width, int k) const {
    run<nested_vector::Form::compact>(file, title, nullptr, width, k);
  }
  // "%s(%d)\n", then element i labelled by the i-th name.
  void print_labelled_titled(FILE* file, const char* title, const BStringVector& names, int width,
                             int k) const {
    run<nested_vector::Form::labelled_titled>(file, title, &names, width, k);
  }
  // "%s(%d)\n", then element i in hexadecimal labelled "%s[%d]".
  void print_hex(FILE* file, const char* title, int width, int k) const {
    run<nested_vector::Form::hex>(file, title, nullptr, width, k);
  }
  // As print_hex, labelled by the names.
  void print_hex_titled(FILE* file, const char* title, const BStringVector& names, int width,
                        int k) const {
    run<nested_vector::Form::hex_titled>(file, title, &names, width, k);
  }

private:
  template <nested_vector::Form form>
  void run(FILE* file, const char* title, const BStringVector* names, int width, int k) const {
    const Derived& self = static_cast<const Derived&>(*this);
    nested_vector::print_all<form>(file, title, names, self.length, self.element_at(), width, k);
  }
};
