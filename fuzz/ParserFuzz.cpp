// libFuzzer target: the LR parser driver over a small grammar of sums of products, reading
// its symbols from a TextFileGroup of in-memory files that include each other. The bytes give
// up to eight files (separated by 0x01 bytes; file 1 is the main one); a line "#INCLUDE k"
// enters file k. Checks: the parse never crashes or hangs, a parse that succeeds gives the
// value an independent evaluation of the same symbols gives, and an input that evaluation
// accepts is not refused.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/ProgramLog.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "support/CalcGrammar.h"
#include "text/BStringVector.h"
#include "text/TextFileGroup.h"
#include "QuietLog.h"

namespace {

namespace g = calc_grammar;

constexpr int max_files = 8;
constexpr char file_separator = 0x01;
// A symbol code no state accepts, for characters outside the grammar.
constexpr int stray = 300;

struct Symbol {
  int code;
  double value;
};

std::string file_name(int k) { return "file" + std::to_string(k); }

// The lexer: digits (at most six) make a NUM, '+' and '*' their terminals, blanks nothing,
// "#INCLUDE k" at a line start enters file k, the end of an included file returns to the
// including one and the end of the main file is <eof>; any other character is a stray code.
class Source {
public:
  Source(TextFileGroup& group, const std::vector<BStringVector>& files)
      : group_(group), files_(files) {}

  Symbol next() {
    for (;;) {
      int c = pending_ ? pending_ : group_.current()->get_char();
      pending_ = 0;
      if (c == 0) {
        if (group_.pop_file()) {
          line_start_ = true;
          continue;
        }
        return {g::eof, 0};
      }
      const bool at_start = line_start_;
      line_start_ = c == '\n';
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
      if (c == '+') return {g::plus, 0};
      if (c == '*') return {g::star, 0};
      if (c >= '0' && c <= '9') {
        double value = 0;
        int digits = 0;
        while (c >= '0' && c <= '9') {
          if (++digits <= 6) value = value * 10 + (c - '0');
          c = group_.current()->get_char();
        }
        pending_ = c;
        return {g::num, value};
      }
      if (c == '#' && at_start && include()) continue;
      return {stray, 0};
    }
  }

private:
  // Reads "INCLUDE k" after the '#'; true when file k was entered (a file already being
  // read raises the group's error).
  bool include() {
    static const char word[] = "INCLUDE ";
    for (const char* w = word; *w; ++w)
      if (group_.current()->get_char() != *w) return false;
    const int k = group_.current()->get_char() - '0';
    if (k < 1 || k > static_cast<int>(files_.size())) return false;
    return group_.nest_file(file_name(k).c_str(), &files_[static_cast<size_t>(k - 1)]);
  }

  TextFileGroup& group_;
  const std::vector<BStringVector>& files_;
  int pending_ = 0;
  bool line_start_ = true;
};

class FuzzParser : public CalcGrammar {
public:
  FuzzParser(Source& source, bool resynchronise) : source_(source), resync_(resynchronise) {}

  std::vector<Symbol> seen;
  double result = 0;
  bool accepted = false;

protected:
  int lex(int position) override {
    if (seen.size() > 100000) abort();  // the sources are finite
    const Symbol s = source_.next();
    seen.push_back(s);
    values_[static_cast<size_t>(position)] = s.value;
    return s.code;
  }
  void rpterror(int, int, const uint16_t* acceptable, int count, int) override {
    for (int k = 0; k < count; ++k)
      if (acceptable[k] == 0 || acceptable[k] > n_symbols_) abort();
    if (resync_ && ++recoveries_ <= 3) recover();
  }
  void resize_values(int capacity) override { values_.resize(static_cast<size_t>(capacity) + 1); }
  void release_values() override { values_.clear(); }
  void move_value(int to, int from) override {
    values_.at(static_cast<size_t>(to)) = values_.at(static_cast<size_t>(from));
  }
  void clear_value(int position) override { values_.at(static_cast<size_t>(position)) = 0; }
  void copy_location(int, int, int) override {}
  void reduce(int action, int base, int) override {
    std::vector<double>& v = values_;
    const size_t b = static_cast<size_t>(base);
    if (action == g::result) {
      result = v.at(b);
      accepted = true;
    }
    if (action == g::add) v.at(b) = v.at(b) + v.at(b + 2);
    if (action == g::multiply) v.at(b) = v.at(b) * v.at(b + 2);
  }

private:
  Source& source_;
  bool resync_;
  int recoveries_ = 0;
  std::vector<double> values_;
};

// The same grammar by recursive descent over the symbols the parser read: true with the value
// when they form one sum of products followed by <eof>.
bool evaluate(const std::vector<Symbol>& symbols, double& value) {
  size_t at = 0;
  auto code = [&] { return at < symbols.size() ? symbols[at].code : -1; };
  auto term = [&](double& t) {
    if (code() != g::num) return false;
    t = symbols[at++].value;
    while (code() == g::star) {
      ++at;
      if (code() != g::num) return false;
      t = t * symbols[at++].value;
    }
    return true;
  };
  if (!term(value)) return false;
  while (code() == g::plus) {
    ++at;
    double t;
    if (!term(t)) return false;
    value = value + t;
  }
  return code() == g::eof && at + 1 == symbols.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool resynchronise = data[0] & 1;
  std::vector<BStringVector> files(1);
  std::string line;
  for (size_t i = 1; i <= size; ++i) {
    const char c = i < size ? static_cast<char>(data[i]) : '\n';
    if (i == size || c == '\n' || c == file_separator) {
      files.back().push_text(line.c_str());
      line.clear();
      if (c == file_separator) {
        if (files.size() == max_files) break;
        files.emplace_back();
      }
      continue;
    }
    line.push_back(c == 0 ? ' ' : c);
  }
  try {
    TextFileGroup group;
    if (!group.nest_file(file_name(1).c_str(), &files[0])) abort();
    group.reset(nullptr);
    Source source(group, files);
    FuzzParser parser(source, resynchronise);
    parser.parse();
    if (parser.capacity() != 0) abort();  // the stacks are freed after every parse
    double expected = 0;
    const bool valid = evaluate(parser.seen, expected);
    if (!resynchronise || valid) {
      if (valid != (parser.accepted && !parser.failed())) abort();
      if (valid && !(parser.result == expected || (std::isnan(expected) && std::isnan(parser.result))))
        abort();
    }
  } catch (const RTException&) {
    // A clear error (an include of a file being read) is acceptable.
  }
  return 0;
}
