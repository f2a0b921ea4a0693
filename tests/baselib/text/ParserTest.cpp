// LR driver against a small hand-made expression grammar: the reduce sequence and values of a
// valid input, the error reports, default-set reductions, stack growth and resynchronisation.
#include "text/Parser.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CalcGrammar.h"
#include "support/LogCapture.h"
#include "base/RTException.h"

namespace {

constexpr int kEof = calc_grammar::eof, kNum = calc_grammar::num, kPlus = calc_grammar::plus,
              kStar = calc_grammar::star;

struct Token {
  int code;
  double value;
};

// Evaluates the expression and records every call the driver makes.
class CalcParser : public CalcGrammar {
public:
  explicit CalcParser(std::vector<Token> input, int increment = 100)
      : input_(std::move(input)), increment_(increment) {}

  std::vector<std::string> events;
  std::vector<double> values;
  double result = 0;
  bool recover_in_report = false;
  std::vector<uint16_t> reported_entries;

protected:
  int lex(int position) override {
    EXPECT_LE(position, capacity());  // position capacity itself is usable
    Token t = next_ < input_.size() ? input_[next_++] : Token{kEof, 0};
    values[position] = t.value;
    events.push_back("lex " + std::to_string(position) + " " + std::to_string(t.code));
    return t.code;
  }
  void rpterror(int state, int symbol, const uint16_t* acceptable, int count,
                int terminals) override {
    events.push_back("error " + std::to_string(state) + " " + std::to_string(symbol) + " " +
                     std::to_string(count) + " " + std::to_string(terminals));
    reported_entries.assign(acceptable, acceptable + count);
    if (recover_in_report) {
      recover();
      events.push_back("recovered top " + std::to_string(top()) + " state " +
                       std::to_string(current_state()) + " symbol " +
                       std::to_string(symbol_at(top())));
    }
  }
  void resize_values(int capacity) override {
    values.resize(capacity + 1);
    events.push_back("resize " + std::to_string(capacity));
  }
  void release_values() override {
    values.clear();
    events.push_back("release");
  }
  void move_value(int to, int from) override {
    values[to] = values[from];
    events.push_back("move " + std::to_string(to) + " " + std::to_string(from));
  }
  void clear_value(int position) override {
    values[position] = 0;
    events.push_back("clear " + std::to_string(position));
  }
  void copy_location(int, int, int) override {}
  int stack_increment() override { return increment_; }
  int reread(int position) override {
    events.push_back("reread " + std::to_string(position));
    return 0;
  }
  void reduce(int action, int base, int count) override {
    events.push_back("reduce " + std::to_string(action) + " " + std::to_string(base) + " " +
                     std::to_string(count));
    if (action == 1) result = values[base];
    if (action == 2) values[base] = values[base] + values[base + 2];
    if (action == 3) values[base] = values[base] * values[base + 2];
  }

private:
  std::vector<Token> input_;
  size_t next_ = 0;
  int increment_;
};

TEST(Parser, ConstructedEmpty) {
  CalcParser p({});
  Parser* base = &p;
  EXPECT_EQ(base->top(), 0);
  EXPECT_EQ(base->capacity(), 0);
  EXPECT_FALSE(base->failed());
  EXPECT_STREQ(p.symbol_name(kStar), "STAR");
  EXPECT_TRUE(p.in_lookahead_set(1, kEof));
  EXPECT_TRUE(p.in_lookahead_set(1, kPlus));
  EXPECT_FALSE(p.in_lookahead_set(1, kNum));
  EXPECT_NO_THROW(p.check_tables());
}

TEST(Parser, ValidInputReducesInOrderAndAccepts) {
  // 2 + 3 * 4 <eof>
  CalcParser p({{kNum, 2}, {kPlus, 0}, {kNum, 3}, {kStar, 0}, {kNum, 4}, {kEof, 0}});
  p.parse();
  EXPECT_FALSE(p.failed());
  EXPECT_EQ(p.result, 14);
  const std::vector<std::string> expected = {
      "resize 100", "lex 1 2",
      "reduce 4 1 0",   // term -> NUM, consumed on NUM
      "lex 2 3",
      "reduce 0 1 0",   // expr -> term under PLUS: length 1, the lookahead stays at 2
      "lex 3 2", "reduce 4 3 0", "lex 4 4", "lex 5 2",
      "reduce 3 3 2",   // term -> term STAR NUM
      "lex 4 1",
      "reduce 2 1 2",   // expr -> expr PLUS term under <eof>
      "move 2 4", "reread 2",  // the saved <eof> moves down above the reduced expr
      "reduce 1 1 1",   // start -> expr <eof>, then accept in state 1
      "release"};
  EXPECT_EQ(p.events, expected);
  EXPECT_EQ(p.capacity(), 0);
  EXPECT_TRUE(p.values.empty());
}

TEST(Parser, SyntaxErrorsReportStateSymbolAndEntries) {
  struct Case {
    std::vector<Token> input;
    std::string report;
    std::vector<uint16_t> entries;
  };
  const Case cases[] = {
      // First symbol the end of input: state 1 has no entry for it and no default set.
      {{}, "error 1 1 4 4", {kNum, 5, 6, 7}},
      // NUM NUM: state 2 accepts only STAR, and NUM is not in its default set.
      {{{kNum, 1}, {kNum, 2}}, "error 2 2 1 4", {kStar}},
      // A code above 255 is in no lookahead set (257 would alias bit 1, <eof>, if wrapped).
      {{{kNum, 1}, {257, 0}}, "error 2 257 1 4", {kStar}},
      // NUM STAR PLUS: state 4 wants NUM.
      {{{kNum, 1}, {kStar, 0}, {kPlus, 0}}, "error 4 3 1 4", {kNum}},
  };
  for (const Case& c : cases) {
    CalcParser p(c.input);
    p.parse();
    EXPECT_TRUE(p.failed());
    ASSERT_GE(p.events.size(), 2u);
    EXPECT_EQ(p.events[p.events.size() - 2], c.report);
    EXPECT_EQ(p.events.back(), "release");
    EXPECT_EQ(p.reported_entries, c.entries);
    EXPECT_EQ(p.capacity(), 0);
  }
}

TEST(Parser, StacksGrowByIncrementAndUseTheLastPosition) {
  CalcParser p({{kNum, 5}, {kEof, 0}}, 1);
  p.parse();
  EXPECT_FALSE(p.failed());
  EXPECT_EQ(p.result, 5);
  const std::vector<std::string> expected = {"resize 1",     "lex 1 2", "reduce 4 1 0",
                                             "resize 2",     "lex 2 1", "reduce 0 1 0",
                                             "reduce 1 1 1", "release"};
  EXPECT_EQ(p.events, expected);

  // A long sum with a step of 3: growth only when the new top exceeds the capacity.
  std::vector<Token> sum;
  for (int i = 1; i <= 20; ++i) {
    if (i > 1) sum.push_back({kPlus, 0});
    sum.push_back({kNum, double(i)});
  }
  CalcParser q(sum, 3);
  q.parse();
  EXPECT_FALSE(q.failed());
  EXPECT_EQ(q.result, 210);
  std::vector<std::string> resizes;
  for (const std::string& e : q.events)
    if (e.rfind("resize", 0) == 0) resizes.push_back(e);
  EXPECT_EQ(resizes, (std::vector<std::string>{"resize 3", "resize 6"}));
}

TEST(Parser, EmptyStateReportsCountZero) {
  static constexpr uint16_t states[] = {0, 0, 0, 0, 0};
  static constexpr uint16_t entries[] = {0};
  struct Empty : CalcParser {
    Empty() : CalcParser({{kNum, 1}}) {
      n_states_ = 1;
      n_rules_ = 0;
      n_entries_ = 1;
      n_sets_ = 0;
      states_table_ = states;
      entry_symbols_ = entries;
      entry_actions_ = entries;
    }
  } p;
  p.parse();
  EXPECT_TRUE(p.failed());
  EXPECT_EQ(p.events[p.events.size() - 2], "error 1 2 0 4");
}

TEST(Parser, SecondParseStartsAfresh) {
  CalcParser p({{kNum, 2}, {kStar, 0}, {kNum, 8}, {kEof, 0}, {kNum, 3}, {kEof, 0}});
  p.parse();
  EXPECT_EQ(p.result, 16);
  p.events.clear();
  p.parse();
  EXPECT_FALSE(p.failed());
  EXPECT_EQ(p.result, 3);
  EXPECT_EQ(p.events.front(), "resize 100");
}

TEST(Parser, RecoverResynchronises) {
  struct Case {
    std::vector<Token> input;
    std::vector<std::string> tail;  // events from the error report on
  };
  const Case cases[] = {
      // NUM NUM: the second NUM is not acceptable in state 2 but is in state 1 below it;
      // it replaces the term at position 1.
      {{{kNum, 1}, {kNum, 2}},
       {"error 2 2 1 4", "clear 1", "move 1 2", "recovered top 1 state 1 symbol 2", "release"}},
      // NUM STAR PLUS: PLUS is acceptable in state 2 (its default set) one position down.
      {{{kNum, 1}, {kStar, 0}, {kPlus, 0}},
       {"error 4 3 1 4", "clear 2", "move 2 3", "recovered top 2 state 2 symbol 3", "release"}},
      // STAR NUM: STAR fits nowhere and is discarded; NUM is read into its position.
      {{{kStar, 0}, {kNum, 7}},
       {"error 1 4 4 4", "clear 1", "lex 1 2", "recovered top 1 state 1 symbol 2", "release"}},
      // STAR <eof>: the end of input cannot be placed and is never discarded.
      {{{kStar, 0}},
       {"error 1 4 4 4", "clear 1", "lex 1 1", "recovered top 1 state 1 symbol 1", "release"}},
  };
  for (const Case& c : cases) {
    CalcParser p(c.input);
    p.recover_in_report = true;
    p.parse();
    EXPECT_TRUE(p.failed());
    size_t at = 0;
    while (at < p.events.size() && p.events[at].rfind("error", 0) != 0) ++at;
    std::vector<std::string> tail(p.events.begin() + at, p.events.end());
    EXPECT_EQ(tail, c.tail);
  }
}

TEST(Parser, InconsistentTablesAreRefused) {
  static constexpr uint16_t bad_states[] = {4, 2, 0, 0, 0,  1, 0, 1, 3, 4,  2, 1, 0, 0, 5,
                                            1, 1, 0, 0, 7,  2, 1, 0, 0, 8,  1, 0, 1, 2, 10};
  static constexpr uint16_t bad_actions[] = {5, 0, 3, 9, 4, 1, 5, 4, 5, 6, 4, 0};  // goto 9
  struct Bad : CalcParser {
    Bad() : CalcParser({}) {
      states_table_ = bad_states;
      entry_actions_ = bad_actions;
    }
  } p;
  LogCapture log;
  try {
    p.parse();
    FAIL() << "no error";
  } catch (const RTException& e) {
    EXPECT_STREQ(e.message(), "Parser tables: entry action out of range (1, 9)");
  }
}

}  // namespace
