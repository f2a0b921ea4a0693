// What the four classifications share: the parameter table of the context's problem, the
// user-function call rule with its argument frames, and the guard that turns a recursive
// definition met while classifying into a parse error instead of an endless descent.
#pragma once

#include <functional>

#include "expr/Tree.h"

class Modifier;
class Parameter;

namespace Classifier {
// The parameter table of the context's problem ("UNDEFINED PARAM" when there is none).
Parameter& params(Modifier& m);
// Classifies the definition body of parameter p (or, with function set, of user function p)
// by classify; a definition already being classified is a recursive definition.
int classify_body(Modifier& m, Tree* body, int p, bool function,
                  const std::function<int(Tree*)>& classify);
// The user-function call rule: frame of argument classes, the body classified in it.
int call_rule(Modifier& m, Tree* call, const std::function<int(Tree*)>& classify);
// The class stored for a Function arg leaf in the innermost frame of its function, 0 when none.
int argument_class(Modifier& m, const Tree* leaf);
// "Expression Classifier" as the illegal operator's caller.
[[noreturn]] void illegal(const Tree* node);
}  // namespace Classifier
