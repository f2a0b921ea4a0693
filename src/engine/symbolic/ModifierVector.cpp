// Vector operators of explicit vectors and tensors expanded by the coordinate metric. The
// expansions come with the metric; until then each returns its node unchanged, which the
// simplifier reads as "nothing expanded".
#include "symbolic/Modifier.h"

Tree* Modifier::dervec(Tree* node) { return node; }
Tree* Modifier::expand_vdiv(Tree* node) { return node; }
Tree* Modifier::expand_grad(Tree* node) { return node; }
Tree* Modifier::expand_vcurl(Tree* node) { return node; }
Tree* Modifier::del2vec(Tree* node) { return node; }
Tree* Modifier::expand_vecops(Tree* node) { return node; }
