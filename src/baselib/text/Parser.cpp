// The LR driver: push step, table search, consume-and-reduce and default-set reductions,
// accept, error report and the resynchronisation step offered to derived parsers.
#include "text/Parser.h"

#include <cstdio>
#include <cstring>

#include "math/BitHelpers.h"
#include "base/RTException.h"

Parser::Parser() = default;

Parser::~Parser() = default;

const char* Parser::symbol_name(int code) const {
  if (!symbol_names_ || code < 0 || code > n_symbols_) return "";
  return symbol_names_ + static_cast<size_t>(code) * name_field;
}

bool Parser::in_lookahead_set(int k, int t) const {
  // A code above 255 lies beyond the set's eight words and is never a member.
  if (k < 1 || k > n_sets_ || t < 0 || t >= 32 * set_words || !lookahead_sets_) return false;
  return bit_test(lookahead_sets_ + static_cast<size_t>(k - 1) * set_words, t);
}

// parse and its helpers index states, entries and rules without range checks, so the ranges are
// checked here before the first symbol is read.
void Parser::check_tables() const {
  char text[200];
  auto fail = [&text](const char* what, int a, int b) {
    snprintf(text, sizeof text, "Parser tables: %s (%d, %d)", what, a, b);
    uncle(text);
  };
  if (n_states_ < 1 || !states_table_ || !entry_symbols_ || !entry_actions_)
    fail("no states or entries", n_states_, n_entries_);
  if (n_rules_ > 0 && !rules_) fail("no rule table", n_rules_, 0);
  if (n_sets_ > 0 && !lookahead_sets_) fail("no lookahead sets", n_sets_, 0);
  if (n_terminals_ < 1 || n_symbols_ < n_terminals_ || n_symbols_ > 0xFFFF)
    fail("bad symbol counts", n_terminals_, n_symbols_);
  for (int s = 1; s <= n_states_; ++s) {
    const uint16_t* st = states_table_ + static_cast<size_t>(s - 1) * state_fields;
    // A state row holds the entry count n, the number r of consume-and-reduce entries (which come
    // first), the default lookahead set d, the default rule and the offset f of its entries.
    // Entries below r carry rule numbers, 0 meaning accept; the others carry the next state.
    int n = st[0], r = st[1], d = st[2], rule = st[3], f = st[4];
    if (r > n || f + n > n_entries_) fail("state entries outside the lists", s, f + n);
    if (d > n_sets_) fail("default set out of range", s, d);
    if (rule > n_rules_) fail("default rule out of range", s, rule);
    for (int k = 0; k < n; ++k) {
      int sym = entry_symbols_[f + k], act = entry_actions_[f + k];
      if (sym > n_symbols_) fail("entry symbol out of range", s, sym);
      if (k < r ? act > n_rules_ : (act < 1 || act > n_states_))
        fail("entry action out of range", s, act);
    }
  }
  for (int g = 1; g <= n_rules_; ++g) {
    const uint16_t* rl = rules_ + static_cast<size_t>(g - 1) * rule_fields;
    if (rl[0] > n_actions_) fail("rule action out of range", g, rl[0]);
    // reduce_rule pops m - 1 positions and reuses the remaining one for the left side, which needs
    // a right side of at least one symbol.
    if (rl[1] < 1) fail("empty rule", g, rl[1]);
    if (rl[2] <= n_terminals_ || rl[2] > n_symbols_) fail("rule left side not a nonterminal", g, rl[2]);
  }
}

void Parser::grow_stacks() {
  int step = stack_increment();
  if (step < 1) step = 1;
  if (capacity_ > 0x3FFFFFFF - step) uncle("Parser stack overflow");
  int grown = capacity_ + step;
  // One slot more than the capacity, because positions run from 1 and slot 0 is spare.
  std::unique_ptr<uint16_t[]> symbols(new uint16_t[grown + 1]());
  std::unique_ptr<uint16_t[]> states(new uint16_t[grown + 1]());
  if (capacity_ > 0) {
    memcpy(symbols.get(), symbols_.get(), (capacity_ + 1) * sizeof(uint16_t));
    memcpy(states.get(), states_.get(), (capacity_ + 1) * sizeof(uint16_t));
  }
  symbols_ = std::move(symbols);
  states_ = std::move(states);
  capacity_ = grown;
  resize_values(capacity_);
}

void Parser::free_stacks() {
  symbols_.reset();
  states_.reset();
  release_values();
  capacity_ = 0;
}

void Parser::shift() {
  ++top_;
  // A symbol set aside by a default reduction is pushed again instead of reading a new one. With x
  // saved at position 5 and a three-symbol rule reduced, the left side stands at 2 and x moves
  // down from 5 to 3.
  if (saved_ != 0) {
    int p = saved_;
    saved_ = 0;
    if (p != top_) {
      symbols_[top_] = symbols_[p];
      states_[top_] = states_[p];
      move_value(top_, p);
      reread(top_);
    }
    return;
  }
  if (top_ > capacity_) grow_stacks();
  states_[top_] = static_cast<uint16_t>(state_);
  int code = lex(top_);
  if (code < 0 || code > 0xFFFF) {
    char text[80];
    snprintf(text, sizeof text, "Parser %s: illegal symbol code %d", name_, code);
    uncle(text);
  }
  symbols_[top_] = static_cast<uint16_t>(code);
}

// Returns the index relative to the state's first entry, so that parse can compare it with r; -1
// when x has no entry.
int Parser::find_entry(int s, int x) const {
  const uint16_t* st = states_table_ + static_cast<size_t>(s - 1) * state_fields;
  int n = st[0], f = st[4];
  for (int k = 0; k < n; ++k)
    if (entry_symbols_[f + k] == x) return k;
  return -1;
}

bool Parser::accepts(int s, int x) const {
  if (find_entry(s, x) >= 0) return true;
  int d = states_table_[static_cast<size_t>(s - 1) * state_fields + 2];
  return d != 0 && in_lookahead_set(d, x);
}

void Parser::reduce_rule(int g) {
  const uint16_t* rl = rules_ + static_cast<size_t>(g - 1) * rule_fields;
  int action = rl[0], m = rl[1], lhs = rl[2];
  if (top_ - (m - 1) < 1) uncle("Parser stack underflow");
  // For m = 3 and top_ = 5 the right side occupies 3..5; top_ becomes 3 and reduce is told of 2
  // further positions. states_[3] is the state in which the first symbol was met, and parse looks
  // up the left side there.
  top_ -= m - 1;
  reduce(action, top_, m - 1);
  state_ = states_[top_];
  symbols_[top_] = static_cast<uint16_t>(lhs);
}

void Parser::parse() {
  // Stacks left by a parse that ended in an exception are dropped first.
  if (capacity_ > 0) free_stacks();
  failed_ = 0;
  state_ = 1;
  top_ = 0;
  saved_ = 0;
  if (!states_table_) load_tables();
  if (checked_tables_ != states_table_) {
    check_tables();
    checked_tables_ = states_table_;
  }
  shift();
  for (;;) {
    states_[top_] = static_cast<uint16_t>(state_);
    int x = symbols_[top_];
    lookahead_ = x;
    const uint16_t* st = states_table_ + static_cast<size_t>(state_ - 1) * state_fields;
    int n = st[0], r = st[1], d = st[2], default_rule = st[3], f = st[4];
    int k = find_entry(state_, x);
    if (k >= r) {  // shift of a terminal or goto on a nonterminal
      state_ = entry_actions_[f + k];
      shift();
      continue;
    }
    if (k >= 0) {  // consume-and-reduce: x is the last symbol of the right-hand side
      int g = entry_actions_[f + k];
      if (g == 0) break;
      reduce_rule(g);
      continue;
    }
    // x leaves the stack before the reduction, as reduce_rule expects top_ on the last symbol of
    // the right side. On the error path saved_ stays set, so a shift, such as the one recover
    // starts with, puts x back.
    saved_ = top_;
    --top_;
    if (d != 0 && in_lookahead_set(d, x)) {  // x stays saved for the next push step
      if (default_rule == 0) break;
      reduce_rule(default_rule);
      continue;
    }
    rpterror(state_, x, entry_symbols_ + f, n, n_terminals_);
    failed_ = 1;
    break;
  }
  free_stacks();
}

void Parser::recover() {
  for (;;) {
    shift();
    int i = top_;
    int s = state_;
    int x = symbols_[i];
    for (;;) {
      // Searches down the stack for a state that accepts x. With top_ = 5 and a match at i = 3,
      // the values at 3 and 4 are cleared before x moves from 5 to 3.
      if (accepts(s, x)) {
        if (i != top_) {
          // x moves down to position i; the abandoned positions give up their values.
          for (int p = i; p < top_; ++p) clear_value(p);
          symbols_[i] = static_cast<uint16_t>(x);
          states_[i] = static_cast<uint16_t>(s);
          move_value(i, top_);
          top_ = i;
        }
        state_ = s;
        return;
      }
      if (s == 1 || i <= 1) break;
      s = states_[i - 1];
      --i;
      // State numbers start at 1; accepts with 0 would index before the table.
      if (s == 0) break;
    }
    if (failed_) return;
    // The end of input can never be discarded: reading on would only deliver it again.
    if (x == 1) {
      failed_ = 1;
      return;
    }
    // Discard the symbol: its position is freed for the next one.
    clear_value(top_);
    // state_ is unchanged, so the next round reads a new symbol into the same position and
    // searches from the same state.
    --top_;
  }
}
