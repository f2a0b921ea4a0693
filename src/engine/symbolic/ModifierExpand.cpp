// Parameter, function and argument expansion of the rewriting context. Until expansion is
// built a tree is returned as given, its references unexpanded.
#include "symbolic/Modifier.h"

Tree* Modifier::copy_params(Tree* tree) { return tree; }
