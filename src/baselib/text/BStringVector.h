// A 1-based growable list of BString: script lines, names, keyword lists, file lists.
// Unlike the numeric vectors it is not counted against the thread's memory tally.
#pragma once

#include <cstdio>

#include "base/BString.h"
#include "text/OwnedList.h"

inline constexpr char bstringvector_family[] = "BStringVector";

// Entries 1..length are in use; entries 0..limit exist (entry 0 is spare), and entries past
// the length keep whatever they held. Searches return 0 when nothing is found.
class BStringVector : public OwnedList<BString, bstringvector_family> {
public:
  static constexpr int origin = 1;

  BStringVector() = default;
  BStringVector(int length, int limit) { create(length, limit); }
  BStringVector(const BStringVector& other) { assign(other); }
  BStringVector(BStringVector&& other) noexcept { take(other); }
  BStringVector& operator=(const BStringVector& other);
  BStringVector& operator=(BStringVector&& other) noexcept;

  BString* data() { return data_; }
  // Entry i, 0..limit; other indices raise an index error.
  BString& operator[](int i) { return at(i, name_); }
  const BString& operator[](int i) const { return at(i, name_); }

  // Room for max(length, limit) empty strings; earlier storage is released first.
  void create(int length, int limit);
  // Grows to max(length, limit) when that exceeds the limit, moving entries 1..length over.
  void resize(int length, int limit = 0);
  // Frees everything. free_strings false is for lists whose texts were handed over with
  // BString::take: those are intact elsewhere; a text still owned here is freed, not leaked.
  void release(bool free_strings = true);
  void assign(const BStringVector& other);
  // Takes other's storage; other becomes empty.
  void take(BStringVector& other) noexcept;

  // Appends a copy, growing to limit*5/4+10; returns the new length.
  int push(const BString& string);
  int push_text(const char* text);
  // Index of an equal entry; else a copy goes to the first empty entry, else it is pushed.
  int add_unique(const BString& string);
  void add_all(const BStringVector& other);
  int find(const BString& string) const;
  int find_nocase(const BString& string) const;
  // Inserts before the first entry ordering after string; nothing when an equal entry exists.
  void insert_sorted(const BString& string);
  // Removes entry index (1..length, else nothing), keeping the order of the others.
  void remove(int index);
  void remove_value(const BString& string);
  // Empties the first equal entry, so that add_unique can reuse its slot.
  void clear_entry(const BString& string);
  void swap(int i, int j);
  void fill(const BString& string);
  // Ascending by BString::compare (length first).
  void sort();

  // prefix, "(length,limit,data address)", then the suffix or a newline.
  void print_header(FILE* file, const char* prefix, const char* suffix) const;
  // The title and length, then "%5u | %s%s" per entry.
  void print(FILE* file, const char* title, const char* suffix) const;

  // Borrowed label, used only in index error reports.
  const char* name() const { return name_; }
  void set_name(const char* name) { name_ = name; }

private:
  const char* name_ = nullptr;
};
