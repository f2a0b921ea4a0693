// REPEAT name = start TO end [BY step] ... ENDREPEAT. The body is not copied: at each
// ENDREPEAT the lexer is moved back to the character after the header's last expression, so
// the parser reads the body again with the loop variable at its next value.
#include "script/PDERepeatActions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "problem/FrontEnd.h"
#include "problem/IDRecord.h"
#include "problem/PDEData.h"
#include "problem/RepeatList.h"
#include "script/PDEParserData.h"
#include "symbolic/Formulas.h"
#include "text/SymTable.h"
#include "text/TextFile.h"
#include "text/symtab.h"

namespace {

using PDEParserActions::Routine;

constexpr const char already_defined_text[] = "Name has already been defined";
constexpr const char zero_step_text[] = "Loop Increment is ZERO";
constexpr const char no_repeat_text[] = "ENDREPEAT has no matching REPEAT";
constexpr const char unclosed_text[] = "Unclosed REPEAT loop";
constexpr const char seek_text[] = "SEEK outside buffer.";
constexpr const char too_many_format[] = "A REPEAT loop may run at most %d passes";
// More passes than this (counting the passes of the enclosing loops too) would keep the
// parser reading one body practically for ever.
constexpr int max_passes = 100000;
constexpr const char too_long_format[] = "REPEAT loops may read at most %d characters again";
// Reading more text again than this would keep the parser busy practically for ever.
constexpr int max_reread = 20000000;
// The last value is still used when the running value passes it by less than this fraction
// of the step (0.1 steps do not add up exactly in binary).
constexpr double end_tolerance = 1e-5;

// The passes a loop makes (at least one); NaN or infinite for bounds that never end.
double passes_of(double start, double step, double end) {
  const double passes = std::floor((end - start) / step + end_tolerance) + 1;
  return std::isnan(passes) ? passes : std::max(1.0, passes);
}

// The constant value of an item's expression (the tree is consumed).
double constant_of(PDEParserData& d, ParseValue& item) {
  Tree* tree = item.tree;
  item.tree = nullptr;
  return d.constize(tree, item.location, false);
}

// The header with its start, step (0: none given) and end items.
void open_loop(PDEParserData& d, int base, int start_at, int step_at, int end_at, int last_at) {
  ParseValue& name = d.values[base + 1];
  IDRecord* r = name.record;
  if (!r || r->kind != Nullid) Parse_Error(name.location, already_defined_text);
  double start = constant_of(d, d.values[start_at]);
  double step = 1;
  if (step_at > 0) {
    step = constant_of(d, d.values[step_at]);
    if (step == 0) Parse_Error(d.values[step_at].location, zero_step_text);
  }
  double end = constant_of(d, d.values[end_at]);
  RepeatList& loops = d.formulas().repeats;
  double passes = passes_of(start, step, end);
  for (int k = 1; k <= loops.count(); ++k)
    passes *= passes_of(loops[k].start, loops[k].step, loops[k].end);
  if (!(passes <= max_passes)) {
    char text[80];
    snprintf(text, sizeof text, too_many_format, max_passes);
    Parse_Error(d.values[end_at].location, text);
  }

  SymTable* scope = d.scopes->nest();
  scope->insert(r);
  d.adopt(r);
  int number = loops.push(r->name, d.values[last_at].location, start, step, end);
  RepeatEntry& entry = loops.last();
  entry.keyword = d.values[base].location;
  entry.scope = d.scopes->top();
  entry.kept_name = d.keep_text(r->name);
  r->kind = RepeatVariableId;
  r->index = static_cast<int32_t>(number);
  name.record = nullptr;
}

// REPEAT name = s TO s
void repeat_to(PDEParserData& d, int base, int) {
  open_loop(d, base, base + 3, 0, base + 5, base + 5);
}

// REPEAT name = s BY s TO s
void repeat_by_to(PDEParserData& d, int base, int) {
  open_loop(d, base, base + 3, base + 5, base + 7, base + 7);
}

// REPEAT name = s TO s BY s
void repeat_to_by(PDEParserData& d, int base, int) {
  open_loop(d, base, base + 3, base + 7, base + 5, base + 7);
}

void end_repeat(PDEParserData& d, int base, int) {
  const TextLoc& at = d.values[base].location;
  RepeatList& loops = d.formulas().repeats;
  if (loops.count() == 0) Parse_Error(at, no_repeat_text);
  RepeatEntry& entry = loops.last();
  entry.current += entry.step;
  const double limit = entry.end + end_tolerance * entry.step;
  bool finished = entry.step > 0 ? entry.current > limit : entry.current < limit;
  if (finished) {
    // The scope holds only the loop variable: the body's names went to the scope outside.
    if (d.scopes->top() == entry.scope) d.scopes->unnest();
    loops.pop();
    return;
  }
  // The body must still be held by the file being read: a loop begun in an included file
  // that has ended, or a body longer than the held window, cannot be read again.
  TextFile* file = entry.location.file;
  const int line = entry.location.end_line;
  if (file != d.sources.current() || line <= file->window_offset() || line > file->lines_read())
    Parse_Error(at, seek_text);
  // The text read again per pass counts against one budget for the whole parse.
  int64_t body = 0;
  const int last = std::min(file->current_line(), file->window_offset() + file->lines().length());
  for (int k = line; k <= last; ++k)
    body += file->lines()[k - file->window_offset()].length() + 1;
  d.repeat_reread += body;
  if (d.repeat_reread > max_reread) {
    char text[80];
    snprintf(text, sizeof text, too_long_format, max_reread);
    Parse_Error(at, text);
  }
  // Characters the lexer gave back belong to the text after ENDREPEAT.
  while (file->pushed_back() > 0) file->get_char();
  d.pushback_pending = 0;
  file->seek(line, entry.location.end_column + 1);
}

constexpr std::pair<int, Routine> table[] = {
    {479, &repeat_to},
    {480, &repeat_by_to},
    {481, &repeat_to_by},
    {482, &end_repeat},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDERepeatActions::routines() { return table; }

void PDERepeatActions::check_closed(PDEParserData& d) {
  RepeatList& loops = d.formulas().repeats;
  if (loops.count() > 0) Parse_Error(loops.last().keyword, unclosed_text);
}
