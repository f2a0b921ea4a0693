// The generated script-grammar tables: their figures, the accepting entry, the entry order
// the error report relies on, the production records and their action codes.
#include "script/PDEGrammarTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

namespace {

const GrammarCounts& counts = PDEGrammarTables_counts;

const uint16_t* state_row(int s) { return PDEGrammarTables_states + 5 * (s - 1); }
const uint16_t* rule_row(int g) { return PDEGrammarTables_rules + 3 * (g - 1); }

TEST(PDEGrammarTables, Figures) {
  EXPECT_STREQ(PDEGrammarTables_name, "PDE");
  EXPECT_EQ(counts.states, 971);
  EXPECT_EQ(counts.rules, 836);
  EXPECT_EQ(counts.nonterminals, 226);
  EXPECT_EQ(counts.entries, 14253);
  EXPECT_EQ(counts.sets, 80);
  EXPECT_EQ(counts.actions, 486);
  EXPECT_EQ(counts.last_terminal, 236);
  EXPECT_EQ(counts.last_symbol, 462);
  int defaults = 0;
  for (int s = 1; s <= counts.states; ++s) defaults += state_row(s)[3] != 0;
  EXPECT_EQ(defaults, 212);
  EXPECT_EQ(PDEGrammarTables_entry_symbols[counts.entries - 1], 0);
  EXPECT_EQ(PDEGrammarTables_entry_actions[counts.entries - 1], 0);
}

TEST(PDEGrammarTables, SymbolNamesFitTheirField) {
  EXPECT_STREQ(PDEGrammarTables_symbol_names[25], "<question>");
  EXPECT_STREQ(PDEGrammarTables_symbol_names[28], "<back>");
  EXPECT_STREQ(PDEGrammarTables_symbol_names[33], "<power>");
  EXPECT_STREQ(PDEGrammarTables_symbol_names[236], "TODEGREES");
  EXPECT_STREQ(PDEGrammarTables_symbol_names[292], "<parameter.definition");
  for (int i = 0; i <= counts.last_symbol; ++i)
    EXPECT_LE(strlen(PDEGrammarTables_symbol_names[i]), 21u) << i;
}

TEST(PDEGrammarTables, TheStartStateAcceptsADescriptor) {
  const uint16_t* st = state_row(1);
  int accept = -1;
  for (int k = 0; k < st[1]; ++k)
    if (PDEGrammarTables_entry_symbols[st[4] + k] == 237) accept = PDEGrammarTables_entry_actions[st[4] + k];
  EXPECT_EQ(accept, 0);
}

TEST(PDEGrammarTables, EntriesAreReducesThenShiftsEachByAscendingSymbol) {
  int next = 0;
  for (int s = 1; s <= counts.states; ++s) {
    const uint16_t* st = state_row(s);
    int n = st[0], r = st[1], set = st[2], rule = st[3], f = st[4];
    ASSERT_EQ(f, next) << s;  // states follow each other
    ASSERT_GE(n, 1) << s;
    next = f + n;
    EXPECT_EQ(set != 0, rule != 0) << s;  // a default production always has its set
    for (int k = 1; k < n; ++k) {
      if (k == r) continue;  // the shifts start afresh
      EXPECT_LT(PDEGrammarTables_entry_symbols[f + k - 1], PDEGrammarTables_entry_symbols[f + k]) << s;
    }
  }
  EXPECT_EQ(next, counts.entries - 1);
}

TEST(PDEGrammarTables, ProductionsKeepTheirNumbersAndActionCodes) {
  // Spot checks across the listing: (production, action, length, left side).
  const int rows[][4] = {{1, 1, 2, 237}, {3, 3, 2, 237}, {6, 5, 1, 239}, {7, 6, 2, 239},
                         {9, 0, 1, 240}, {45, 19, 2, 250}, {402, 231, 4, 371},
                         {601, 349, 9, 420}, {827, 485, 10, 462},
                         // EXPORT RESTART after another item: <export.plot> (414).
                         {828, 333, 3, 414}, {835, 333, 3, 414},
                         // RADIANS ( e ): a <primary> (429).
                         {836, 486, 4, 429}};
  for (const auto& row : rows) {
    const uint16_t* rl = rule_row(row[0]);
    EXPECT_EQ(rl[0], row[1]) << row[0];
    EXPECT_EQ(rl[1], row[2]) << row[0];
    EXPECT_EQ(rl[2], row[3]) << row[0];
  }
  // Production 8 is an inert record of <end_key> that no state reduces.
  EXPECT_EQ(rule_row(8)[0], 0);
  EXPECT_EQ(rule_row(8)[1], 1);
  EXPECT_EQ(rule_row(8)[2], 239);
  for (int s = 1; s <= counts.states; ++s) {
    const uint16_t* st = state_row(s);
    EXPECT_NE(st[3], 8) << s;
    for (int k = 0; k < st[1]; ++k) EXPECT_NE(PDEGrammarTables_entry_actions[st[4] + k], 8) << s;
  }
  // Every code 1..486 but 7 is named; 44 codes serve more than one production (333 serves
  // EXPORT RESTART alone and after each kind of item).
  std::map<int, int> uses;
  for (int g = 1; g <= counts.rules; ++g)
    if (rule_row(g)[0] != 0) ++uses[rule_row(g)[0]];
  EXPECT_EQ(uses.size(), 485u);
  EXPECT_EQ(uses.count(7), 0u);
  int shared = 0;
  for (const auto& [code, n] : uses) shared += n > 1;
  EXPECT_EQ(shared, 44);
  EXPECT_EQ(uses[333], 9);
}

}  // namespace
