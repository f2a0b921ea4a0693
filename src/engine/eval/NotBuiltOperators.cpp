// Script names of the operators whose evaluation is not built. Several spellings of one
// operator (GLOBALMAX_X, GLOBALMAX_Y; BINTEGRAL, LINE_INTEGRAL) share its name here.
#include "eval/NotBuiltOperators.h"

#include "expr/Tree.h"
#include "problem/NotBuilt.h"

namespace NotBuiltOperators {

// Maps an operator code to the phrase that opens the stop message. The cases group codes that
// share one script name, so globalmin and gminspot both give "The GLOBALMIN function".
std::string feature(int op) {
  using namespace treeop;
  switch (op) {
    case valop: return "The VAL function";
    case globalmin: case gminspot: return "The GLOBALMIN function";
    case globalmax: case gmaxspot: return "The GLOBALMAX function";
    case timemin: case tminspot: return "The TIMEMIN function";
    case timemax: case tmaxspot: return "The TIMEMAX function";
    case timeint: return "The TIME_INTEGRAL function";
    case surfint: return "The surface integral (SINTEGRAL)";
    case bdryint: return "The boundary integral (BINTEGRAL)";
    case volint: return "The volume integral (INTEGRAL) of this form";
    case Edgedistop: return "The EDGE_DISTANCE function";
    case fitfun: return "The FIT function";
    case SAVE: return "The SAVE function";
    case LUMP: return "The LUMP function";
    case jelem: return "The JACOBIAN function";
    case errorval: return "The SPACE_ERROR function";
    case tableval: case tablentry: return "The table lookup (TABLE)";
    case bxposop: return "The XBOUNDARY function";
    case byposop: return "The YBOUNDARY function";
    case bzposop: return "The ZBOUNDARY function";
    // Any code without a case falls back to its operator name. The std::string on the left makes
    // the + signs join text into a new string.
    default: return std::string("The ") + Tree::op_name(op) + " operator";
  }
}

// The temporary string from feature lives until the full call expression ends, so the pointer from
// c_str stays valid while NotBuilt::stop reads it.
void stop(int op) { NotBuilt::stop(feature(op).c_str()); }

}  // namespace NotBuiltOperators
