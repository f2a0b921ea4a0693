// Simplifier entry points. The rule families come with the simplifier itself; until then
// every tree is returned as it is, which is always a correct (if unsimplified) answer.
#include "symbolic/Simplifier.h"

namespace Simplifier {
Tree* simplify(Modifier&, Tree* tree) { return tree; }
Tree* complexify(Modifier&, Tree* tree) { return tree; }
}  // namespace Simplifier
