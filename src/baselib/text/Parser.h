// Table-driven LR parser driver shared by the script, preferences-file and table-file grammars.
// A derived parser supplies the generated tables, the symbol source (lex), the value stack and
// the semantic actions; this class keeps the symbol and state stacks and runs the tables.
#pragma once

#include <cstdint>
#include <memory>

// Table format (all entries little-endian, read in place on x86-64; the derived class points at
// constant arrays and owns them; the parser never frees or modifies them):
//
// Symbol codes: 0 the empty symbol "<empty>", 1 the end of input "<eof>", 2..T the other
// terminals, T+1..T+N the nonterminals; T+1 is the start symbol. States count from 1 (state 1
// is the initial state); rules count from 1, and rule 0 as an action means accept.
//
// symbol_names   (T+N+1) fixed fields of 41 bytes, NUL-padded, indexed by symbol code. Read
//                only by derived error reports and keyword look-ups.
// rules          R records of 3 uint16: action code (0 none, else 1..A), right-hand-side length
//                (>= 1: there are no empty rules), left-hand-side symbol. Rule k is record k-1.
// states         S records of 5 uint16: n (entries of the state), r (leading consume-and-reduce
//                entries), d (default lookahead set, 0 none), default rule, f (index from 0 of
//                the state's first entry). State s is record s-1.
// entry_symbols, entry_actions
//                two parallel arrays of E uint16 (the last entry is 0, 0). Entries f..f+n-1
//                belong to one state. For the first r, the action is a rule number: when that
//                symbol is on top of the stack, the rule is reduced with the symbol as the last
//                of its right-hand side (0: accept). For the other n-r the action is the next
//                state (a shift for a terminal, a goto for a nonterminal). Entries of consecutive
//                states follow each other; each symbol occurs at most once per state, and both
//                parts are sorted by ascending symbol (the driver still searches linearly).
// lookahead_sets L records of 8 uint32 (256 bits); set k is record k-1. Terminal t is in the set
//                when bit t is set (word t/32, mask 0x80000000 >> (t mod 32)). A state's default
//                set lists the lookaheads under which its default rule is reduced without
//                consuming the lookahead. Codes above 255 are in no set.
class Parser {
public:
  static constexpr int state_fields = 5;
  static constexpr int rule_fields = 3;
  static constexpr int set_words = 8;
  static constexpr int name_field = 41;

  Parser();
  virtual ~Parser();
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // Runs one parse over the symbols lex delivers. On return the stacks are freed and
  // release_values has been called; failed() tells a syntax error whose report returned.
  void parse();
  // Push step of the driver: moves a saved lookahead up, or reads the next symbol.
  void shift();
  // Resynchronisation after an error, for derived parsers that want to go on: reads symbols,
  // discarding them until one is acceptable in a state on the stack, and cuts the stack there.
  // Gives up (failure flag set) when the end of input cannot be placed.
  void recover();

  // Raises an internal error naming the first inconsistency of the tables (entries outside the
  // lists, actions outside the rules or states, rules with an empty or bad left-hand side).
  void check_tables() const;

  bool failed() const { return failed_ != 0; }
  const char* name() const { return name_; }
  int top() const { return top_; }
  int capacity() const { return capacity_; }
  int saved_lookahead() const { return saved_; }
  int current_state() const { return state_; }
  int lookahead() const { return lookahead_; }
  // Stack entries at a position 1..capacity.
  int symbol_at(int position) const { return symbols_[position]; }
  int state_at(int position) const { return states_[position]; }
  // The name field of a symbol code (up to 40 characters, NUL-terminated by the format).
  const char* symbol_name(int code) const;
  // True when terminal t is in lookahead set k (1-based).
  bool in_lookahead_set(int k, int t) const;

protected:
  virtual int lex(int position) = 0;
  virtual void rpterror(int state, int symbol, const uint16_t* acceptable, int count,
                        int terminals) = 0;
  virtual void resize_values(int capacity) = 0;
  virtual void release_values() = 0;
  virtual void move_value(int to, int from) = 0;
  virtual void clear_value(int position) = 0;
  virtual void copy_location(int action, int first, int last) = 0;
  virtual int stack_increment() { return 100; }
  virtual int reread(int position) { return (void)position, 0; }
  virtual void reduce(int action, int base, int count) = 0;
  virtual void load_tables() {}

  // Set by the derived constructor (or load_tables).
  const char* name_ = "empty";
  int n_states_ = 0;         // S
  int n_rules_ = 0;          // R
  int n_states_rules_ = 0;   // S + R (not read by the driver)
  int n_nonterminals_ = 0;   // N
  int n_entries_ = 0;        // E, the final 0,0 entry included
  int n_sets_ = 0;           // L
  int set_width_ = 0;        // words per set as generated; stored sets are always 8 words
  int n_actions_ = 0;        // A
  int n_terminals_ = 0;      // T, end of input included
  int n_symbols_ = 0;        // T + N
  const char* symbol_names_ = nullptr;  // (T+N+1) * 41 bytes
  const uint16_t* rules_ = nullptr;
  const uint16_t* states_table_ = nullptr;
  const uint16_t* entry_symbols_ = nullptr;
  const uint16_t* entry_actions_ = nullptr;
  const uint32_t* lookahead_sets_ = nullptr;

private:
  void grow_stacks();
  void free_stacks();
  // Reduces by rule g (1-based) with the right-hand side ending at the current top.
  void reduce_rule(int g);
  // Index (0-based within the state) of symbol x among state s's entries, -1 when absent.
  int find_entry(int s, int x) const;
  bool accepts(int s, int x) const;

  int top_ = 0;
  int saved_ = 0;
  std::unique_ptr<uint16_t[]> symbols_;
  std::unique_ptr<uint16_t[]> states_;
  int capacity_ = 0;
  int lookahead_ = 0;
  int state_ = 0;
  uint8_t failed_ = 0;
  const uint16_t* checked_tables_ = nullptr;
};
