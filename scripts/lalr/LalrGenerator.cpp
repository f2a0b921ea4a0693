// LALR(1) table generator for the grammars that text/Parser.h drives: reads a grammar file
// (numbered symbols and numbered productions with action codes) and writes the C++ tables in
// the driver's layout, with a report of every conflict and how it was resolved.
//
// Usage: lalrgen GRAMMAR TABLES.cpp REPORT PREFIX HEADER (the include naming the tables header)
//
// Grammar file lines (blank lines and lines starting with '#' are skipped):
//   %name TEXT             grammar name stored with the tables
//   %symbols               followed by "NUMBER NAME" lines, symbols 0..last in order; the
//                          first nonterminal (the left side of production 1) is the start
//   %start-follow any      the start symbol may be followed by any terminal: its reduction is
//                          decided without reading beyond it (default: only <eof>, symbol 1)
//   %productions           followed by "NUMBER [ACTION] LEFT : RIGHT..." lines in number order;
//                          "NUMBER inert LEFT" keeps a numbered record that no state uses
//
// Tables: LR(0) states by breadth-first construction (transitions by ascending symbol), LALR(1)
// lookaheads by propagation to a fixed point. A transition into a state whose only item is
// complete becomes a consume-and-reduce entry and that state is dropped; the start state's
// transition on the start symbol is the accept (rule 0). Each remaining state has at most one
// reduction, its default rule, with the lookahead set under which it is taken. Shift/reduce
// conflicts are resolved as shift (the driver tries explicit entries first); a reduce/reduce
// conflict, or a state with two reductions, fails the run.
#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int max_terminals = 256;  // eight 32-bit words per lookahead set
using TermSet = std::bitset<max_terminals>;

struct Production {
  int number = 0;
  int action = 0;
  int lhs = 0;
  std::vector<int> rhs;
  bool inert = false;
};

struct Grammar {
  std::string name = "grammar";
  std::vector<std::string> symbols;
  std::map<std::string, int> by_name;
  std::vector<Production> productions;  // index = production number; 0 is the augmented start
  int start = 0;
  int last_terminal = 0;
  bool follow_any = false;
};

[[noreturn]] void fail(const std::string& text) {
  fprintf(stderr, "lalrgen: %s\n", text.c_str());
  exit(1);
}

int symbol_of(const Grammar& g, const std::string& name, int line) {
  auto it = g.by_name.find(name);
  if (it == g.by_name.end()) fail("line " + std::to_string(line) + ": unknown symbol " + name);
  return it->second;
}

Grammar read_grammar(const char* path) {
  std::ifstream in(path);
  if (!in) fail(std::string("cannot open ") + path);
  Grammar g;
  g.productions.resize(1);
  std::string line, section;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "%name") {
      words >> g.name;
    } else if (first == "%start-follow") {
      std::string what;
      words >> what;
      g.follow_any = what == "any";
    } else if (first == "%symbols" || first == "%productions") {
      section = first;
    } else if (section == "%symbols") {
      std::string name;
      words >> name;
      if (std::stoi(first) != static_cast<int>(g.symbols.size()) || name.empty())
        fail("line " + std::to_string(number) + ": symbols must be numbered from 0 in order");
      if (name.size() > 40) fail("line " + std::to_string(number) + ": name longer than 40");
      if (!g.by_name.emplace(name, static_cast<int>(g.symbols.size())).second)
        fail("line " + std::to_string(number) + ": duplicate symbol " + name);
      g.symbols.push_back(name);
    } else if (section == "%productions") {
      Production p;
      p.number = std::stoi(first);
      if (p.number != static_cast<int>(g.productions.size()))
        fail("line " + std::to_string(number) + ": productions must be numbered from 1 in order");
      std::string word;
      words >> word;
      if (word == "inert") {
        p.inert = true;
        words >> word;
        p.lhs = symbol_of(g, word, number);
        p.rhs.push_back(1);  // a record of length 1 that no state reduces
      } else {
        if (word.size() < 3 || word.front() != '[' || word.back() != ']')
          fail("line " + std::to_string(number) + ": action code expected as [N]");
        p.action = std::stoi(word.substr(1, word.size() - 2));
        words >> word;
        p.lhs = symbol_of(g, word, number);
        words >> word;
        if (word != ":") fail("line " + std::to_string(number) + ": ':' expected");
        while (words >> word) p.rhs.push_back(symbol_of(g, word, number));
        if (p.rhs.empty()) fail("line " + std::to_string(number) + ": empty right side");
      }
      g.productions.push_back(p);
    } else {
      fail("line " + std::to_string(number) + ": unexpected text");
    }
  }
  if (g.productions.size() < 2) fail("no productions");
  g.start = g.productions[1].lhs;
  g.last_terminal = g.start - 1;
  if (g.last_terminal >= max_terminals) fail("more than 256 terminals");
  for (const Production& p : g.productions) {
    if (p.number == 0) continue;
    if (p.lhs <= g.last_terminal) fail("production " + std::to_string(p.number) + ": left side is a terminal");
  }
  Production& augmented = g.productions[0];
  augmented.lhs = -1;
  augmented.rhs = {g.start};
  return g;
}

struct Item {
  int production;
  int dot;
  bool operator<(const Item& o) const {
    return production != o.production ? production < o.production : dot < o.dot;
  }
  bool operator==(const Item& o) const = default;
};

struct State {
  std::vector<Item> kernel;
  std::vector<Item> closure;            // kernel first, then the added items
  std::vector<std::pair<int, int>> go;  // (symbol, target) by ascending symbol
  std::vector<TermSet> lookahead;       // per closure item
};

class Generator {
public:
  explicit Generator(Grammar g) : g_(std::move(g)) {
    n_symbols_ = static_cast<int>(g_.symbols.size());
    by_lhs_.resize(n_symbols_);
    for (const Production& p : g_.productions)
      if (p.number > 0 && !p.inert) by_lhs_[p.lhs].push_back(p.number);
    compute_first();
    build_lr0();
    compute_lookaheads();
  }

  void write(const char* tables_path, const char* report_path, const std::string& prefix,
             const std::string& header);

private:
  int next_symbol(const Item& it) const {
    const Production& p = g_.productions[it.production];
    return it.dot < static_cast<int>(p.rhs.size()) ? p.rhs[it.dot] : -1;
  }
  bool complete(const Item& it) const { return next_symbol(it) < 0; }

  void compute_first() {
    first_.assign(n_symbols_, TermSet());
    for (int t = 0; t <= g_.last_terminal; ++t) first_[t].set(t);
    for (bool changed = true; changed;) {
      changed = false;
      for (const Production& p : g_.productions) {
        if (p.number == 0 || p.inert) continue;
        TermSet merged = first_[p.lhs] | first_[p.rhs[0]];  // no production is empty
        if (merged != first_[p.lhs]) first_[p.lhs] = merged, changed = true;
      }
    }
  }

  std::vector<Item> close(const std::vector<Item>& kernel) const {
    std::vector<Item> items = kernel;
    std::vector<char> added(n_symbols_, 0);
    for (size_t i = 0; i < items.size(); ++i) {
      int x = next_symbol(items[i]);
      if (x <= g_.last_terminal || added[x]) continue;
      added[x] = 1;
      for (int p : by_lhs_[x]) items.push_back({p, 0});
    }
    return items;
  }

  void build_lr0() {
    std::map<std::vector<Item>, int> index;
    states_.push_back({{{0, 0}}, {}, {}, {}});
    index[states_[0].kernel] = 0;
    for (size_t s = 0; s < states_.size(); ++s) {
      states_[s].closure = close(states_[s].kernel);
      std::map<int, std::vector<Item>> moves;
      for (const Item& it : states_[s].closure) {
        int x = next_symbol(it);
        if (x >= 0) moves[x].push_back({it.production, it.dot + 1});
      }
      for (auto& [x, kernel] : moves) {
        std::sort(kernel.begin(), kernel.end());
        auto [pos, fresh] = index.emplace(kernel, static_cast<int>(states_.size()));
        if (fresh) states_.push_back({kernel, {}, {}, {}});
        states_[s].go.push_back({x, pos->second});
      }
    }
  }

  int target(int s, int x) const {
    for (const auto& [sym, t] : states_[s].go)
      if (sym == x) return t;
    return -1;
  }

  // Lookaheads of the closure items of state s from those of its kernel items, then the
  // kernel lookaheads of its successors; returns the successors whose kernels grew.
  std::vector<int> propagate(int s) {
    State& st = states_[s];
    std::vector<TermSet>& la = st.lookahead;
    std::map<Item, int> at;
    for (size_t i = 0; i < st.closure.size(); ++i) at[st.closure[i]] = static_cast<int>(i);
    // Dot-0 items of a nonterminal all take the same contributions: iterate to a fixed point.
    for (size_t i = st.kernel.size(); i < st.closure.size(); ++i) la[i].reset();
    for (bool changed = true; changed;) {
      changed = false;
      for (size_t i = 0; i < st.closure.size(); ++i) {
        const Item& it = st.closure[i];
        int x = next_symbol(it);
        if (x <= g_.last_terminal) continue;
        const Production& p = g_.productions[it.production];
        TermSet add = it.dot + 1 < static_cast<int>(p.rhs.size()) ? first_[p.rhs[it.dot + 1]] : la[i];
        for (int q : by_lhs_[x]) {
          TermSet& dest = la[at[Item{q, 0}]];
          if ((dest | add) != dest) dest |= add, changed = true;
        }
      }
    }
    std::vector<int> grown;
    for (size_t i = 0; i < st.closure.size(); ++i) {
      int x = next_symbol(st.closure[i]);
      if (x < 0) continue;
      State& next = states_[target(s, x)];
      Item moved{st.closure[i].production, st.closure[i].dot + 1};
      size_t k = std::lower_bound(next.kernel.begin(), next.kernel.end(), moved) - next.kernel.begin();
      if ((next.lookahead[k] | la[i]) != next.lookahead[k]) {
        next.lookahead[k] |= la[i];
        grown.push_back(target(s, x));
      }
    }
    return grown;
  }

  void compute_lookaheads() {
    for (State& st : states_) st.lookahead.assign(st.closure.size(), TermSet());
    TermSet& start = states_[0].lookahead[0];
    if (g_.follow_any)
      for (int t = 1; t <= g_.last_terminal; ++t) start.set(t);
    else
      start.set(1);
    std::vector<int> work{0};
    std::vector<char> queued(states_.size(), 0);
    queued[0] = 1;
    while (!work.empty()) {
      int s = work.back();
      work.pop_back();
      queued[s] = 0;
      for (int t : propagate(s))
        if (!queued[t]) queued[t] = 1, work.push_back(t);
    }
    // One final pass so every closure holds the lookaheads of its final kernels.
    for (size_t s = 0; s < states_.size(); ++s) propagate(static_cast<int>(s));
  }

  // The production of a state's only item when it is complete, else -1.
  int folded(int s) const {
    const State& st = states_[s];
    return st.closure.size() == 1 && complete(st.closure[0]) ? st.closure[0].production : -1;
  }

  std::string name(int sym) const { return sym < 0 ? "$accept" : g_.symbols[sym]; }

  Grammar g_;
  int n_symbols_ = 0;
  std::vector<std::vector<int>> by_lhs_;
  std::vector<TermSet> first_;
  std::vector<State> states_;
};

// One constant array definition, per_line numbers a line.
void emit_array(std::ostream& out, const char* type, const std::string& name,
                const std::vector<unsigned long>& values, int per_line, const char* suffix) {
  out << "const " << type << " " << name << "[" << values.size() << "] = {\n";
  for (size_t i = 0; i < values.size(); ++i) {
    out << (i % per_line == 0 ? "  " : " ") << values[i] << suffix << ",";
    if (i % per_line == static_cast<size_t>(per_line - 1) || i + 1 == values.size()) out << "\n";
  }
  out << "};\n\n";
}

void Generator::write(const char* tables_path, const char* report_path, const std::string& prefix,
                      const std::string& header) {
  // Kept states in construction order, numbered from 1.
  std::vector<int> number(states_.size(), 0);
  int kept = 0;
  for (size_t s = 0; s < states_.size(); ++s)
    if (folded(static_cast<int>(s)) < 0) number[s] = ++kept;

  std::ostringstream report;
  std::vector<unsigned long> state_rows, entry_syms, entry_targets, set_words;
  std::map<TermSet, int, bool (*)(const TermSet&, const TermSet&)> sets(
      [](const TermSet& a, const TermSet& b) { return a.to_string() < b.to_string(); });
  std::vector<TermSet> set_list;
  int conflicts = 0, conflict_states = 0, defaults = 0, errors = 0;

  for (size_t s = 0; s < states_.size(); ++s) {
    if (!number[s]) continue;
    const State& st = states_[s];
    std::vector<std::pair<int, int>> reduces, shifts;  // (symbol, rule or state)
    for (const auto& [x, t] : st.go) {
      int p = folded(t);
      if (p >= 0)
        reduces.push_back({x, p});
      else
        shifts.push_back({x, number[t]});
    }
    std::vector<int> complete_items;
    for (size_t i = 0; i < st.closure.size(); ++i)
      if (complete(st.closure[i])) complete_items.push_back(static_cast<int>(i));
    int default_rule = 0, set_index = 0;
    if (complete_items.size() > 1) {
      ++errors;
      report << "state " << number[s] << ": reduce/reduce: more than one reduction (";
      for (int i : complete_items) report << " " << st.closure[i].production;
      report << " ): not allowed by the table format\n";
    } else if (complete_items.size() == 1) {
      int i = complete_items[0];
      default_rule = st.closure[i].production;
      const TermSet& la = st.lookahead[i];
      int here = 0;
      for (const auto& [x, t] : st.go) {
        if (x > g_.last_terminal || !la.test(x)) continue;
        ++here;
        int p = folded(t);
        report << "state " << number[s] << ": shift/reduce conflict on " << name(x)
               << " between reduce by production " << default_rule << " ("
               << name(g_.productions[default_rule].lhs) << ") and "
               << (p >= 0 ? "consume-and-reduce by production " + std::to_string(p)
                          : "shift to state " + std::to_string(number[t]))
               << ": resolved as shift\n";
      }
      conflicts += here;
      conflict_states += here > 0;
      TermSet taken = la;
      for (const auto& [x, t] : st.go)
        if (x <= g_.last_terminal) taken.reset(x);
      if (taken.none()) {
        // Every lookahead shifts: the reduction can never be taken and the state keeps none.
        report << "state " << number[s] << ": production " << default_rule
               << " is never reduced (every lookahead shifts)\n";
        default_rule = 0;
      } else {
        auto [pos, fresh] = sets.emplace(la, static_cast<int>(set_list.size()) + 1);
        if (fresh) set_list.push_back(la);
        set_index = pos->second;
        ++defaults;
      }
    }
    std::sort(reduces.begin(), reduces.end());
    std::sort(shifts.begin(), shifts.end());
    state_rows.insert(state_rows.end(),
                      {reduces.size() + shifts.size(), reduces.size(),
                       static_cast<unsigned long>(set_index), static_cast<unsigned long>(default_rule),
                       entry_syms.size()});
    for (const auto* part : {&reduces, &shifts})
      for (const auto& [x, a] : *part) {
        entry_syms.push_back(x);
        entry_targets.push_back(a);
      }
  }
  size_t used_entries = entry_syms.size();
  entry_syms.push_back(0);
  entry_targets.push_back(0);
  for (const TermSet& set : set_list)
    for (int w = 0; w < 8; ++w) {
      unsigned long word = 0;
      for (int b = 0; b < 32; ++b)
        if (set.test(32 * w + b)) word |= 0x80000000ul >> b;
      set_words.push_back(word);
    }

  int n_actions = 0, n_rules = static_cast<int>(g_.productions.size()) - 1;
  std::vector<unsigned long> rule_rows;
  for (int p = 1; p <= n_rules; ++p) {
    const Production& pr = g_.productions[p];
    n_actions = std::max(n_actions, pr.action);
    rule_rows.insert(rule_rows.end(), {static_cast<unsigned long>(pr.action), pr.rhs.size(),
                                       static_cast<unsigned long>(pr.lhs)});
  }

  std::ostringstream summary;
  summary << "grammar " << g_.name << ": " << n_rules << " productions, "
          << g_.last_terminal + 1 << " terminals, " << n_symbols_ - g_.last_terminal - 1
          << " nonterminals\n"
          << states_.size() << " LR(0) states, " << states_.size() - kept
          << " folded into consume-and-reduce entries, " << kept << " states\n"
          << defaults << " default productions, " << set_list.size() << " lookahead sets, "
          << used_entries << " entries (and the closing zero entry)\n"
          << conflicts << " shift/reduce conflicts in " << conflict_states << " states, "
          << errors << " errors\n";
  std::ofstream rep(report_path);
  rep << "# Generated by lalrgen from the grammar file; do not edit.\n" << summary.str() << "\n"
      << report.str();
  if (!rep) fail(std::string("cannot write ") + report_path);
  if (errors) {
    fputs(summary.str().c_str(), stderr);
    fail("the grammar is not LALR(1) in the table format; see the report");
  }

  std::ofstream out(tables_path);
  out << "// Generated by lalrgen from the grammar file; do not edit (regenerate instead).\n"
      << "// " << g_.name << " grammar tables in the layout the LR driver (text/Parser.h) reads.\n"
      << "#include \"" << header << "\"\n\n";
  out << "const char " << prefix << "_name[] = \"" << g_.name << "\";\n\n";
  out << "const char " << prefix << "_symbol_names[" << n_symbols_ << "][41] = {\n";
  for (int i = 0; i < n_symbols_; ++i) out << "  \"" << g_.symbols[i] << "\",\n";
  out << "};\n\n";
  emit_array(out, "uint16_t", prefix + "_rules", rule_rows, 12, "");
  emit_array(out, "uint16_t", prefix + "_states", state_rows, 10, "");
  emit_array(out, "uint16_t", prefix + "_entry_symbols", entry_syms, 12, "");
  emit_array(out, "uint16_t", prefix + "_entry_actions", entry_targets, 12, "");
  emit_array(out, "uint32_t", prefix + "_lookahead_sets", set_words, 6, "u");
  out << "const GrammarCounts " << prefix << "_counts = {" << kept << ", " << n_rules << ", "
      << n_symbols_ - g_.last_terminal - 1 << ", " << entry_syms.size() << ", " << set_list.size()
      << ", " << n_actions << ", " << g_.last_terminal << ", " << n_symbols_ - 1 << "};\n";
  if (!out) fail(std::string("cannot write ") + tables_path);
  fputs(summary.str().c_str(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) fail("usage: lalrgen GRAMMAR TABLES.cpp REPORT PREFIX HEADER");
  Generator gen(read_grammar(argv[1]));
  gen.write(argv[2], argv[3], argv[4], argv[5]);
  return 0;
}
