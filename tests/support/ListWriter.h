// Test helper: display lists written op by op into a list's load chain and swapped into its
// display chain, as a drawing hands a finished picture to its window.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "draw/DrawList.h"

class ListWriter {
public:
  ListWriter() : list_(std::make_unique<DrawList>()) {}

  ListWriter& op(int code, std::initializer_list<uint32_t> words) {
    list_->put_header(code, static_cast<uint32_t>(words.size()));
    for (uint32_t w : words) list_->put_word(w);
    return *this;
  }
  ListWriter& opf(int code, std::initializer_list<float> values) {
    list_->put_header(code, static_cast<uint32_t>(values.size()));
    for (float v : values) list_->put_float(v);
    return *this;
  }
  // A raw header word with any count, then the words (damaged lists).
  ListWriter& raw(std::initializer_list<uint32_t> words) {
    for (uint32_t w : words) list_->put_word(w);
    return *this;
  }
  ListWriter& text(const std::string& s) {
    list_->put_print(s.c_str(), static_cast<int>(s.size()));
    return *this;
  }
  static uint32_t bits(float v) {
    uint32_t w;
    memcpy(&w, &v, 4);
    return w;
  }
  // The words written become the display chain (ended by DLend).
  DrawList& done() {
    list_->put_header(DLend, 0);
    list_->swap();
    return *list_;
  }
  std::unique_ptr<DrawList> take() {
    done();
    return std::move(list_);
  }

private:
  std::unique_ptr<DrawList> list_;
};
