// ASK USER ( prompt [, default] ): the parse hands the question to the program's main thread
// (task 48) and waits for it; the answer, or the default (0 without one) when the program asks
// nothing, becomes a constant at the closing parenthesis.
#include "script/PDEAskActions.h"

#include "base/BString.h"
#include "expr/Tree.h"
#include "problem/TaskList.h"
#include "script/PDEParserData.h"

namespace {

using PDEParserActions::Routine;

constexpr const char caption[] = "Enter a numeric value";

void ask(PDEParserData& d, int base, double value, int close) {
  ParseValue& head = d.values[base];
  BString prompt;
  prompt.assign(d.values[base + 3].text);
  task_list().call("askuser", task_get_double, &value, const_cast<char*>(caption),
                   const_cast<char*>(prompt.c_str()), d.thread_index);
  head.tree = Tree::make(d.values[base + close].location, value);
  head.real = value;
}

// ASK USER ( prompt ).
void ask_user(PDEParserData& d, int base, int) { ask(d, base, 0, 4); }

// ASK USER ( prompt , default ).
void ask_user_default(PDEParserData& d, int base, int) {
  ParseValue& given = d.values[base + 5];
  ask(d, base, d.constize(given.take_tree(), given.location, false), 6);
}

constexpr std::pair<int, Routine> table[] = {{454, &ask_user}, {455, &ask_user_default}};

}  // namespace

std::span<const std::pair<int, Routine>> PDEAskActions::routines() { return table; }
