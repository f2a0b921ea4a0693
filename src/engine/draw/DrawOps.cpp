// Operation names and argument-count rules of the display-list stream.
#include "draw/DrawOps.h"

namespace {

constexpr const char* names[DLlast + 1] = {
    "DLend", "DLpenwidthop", "DLpenstyleop", "DLpencolorop", "DLbrushcolorop", "DLcolorop",
    "DLcolorop6", "DLdot", "DLdotp", "DLmove", "DLmovep", "DLdraw", "DLdrawp", "DLline",
    "DLlinep", "DLrect", "DLrectp", "DLrectfill", "DLrectfillp", "DLellipse", "DLellipsep",
    "DLellipsefill", "DLellipsefillp", "DLarc", "DLarcp", "DLarcfill", "DLarcfillp", "DLpoly",
    "DLpolyp", "DLpolyfill", "DLpolyfillp", "DLflood", "DLfloodp", "DLgetimage", "DLputimage",
    "DLprint", "DLclipwin", "DLclipwinp", "DLunclip", "DLtxfont", "DLtxcenter", "DLtxcolor",
    "DLstartplot", "DLsetplotmap", "DLglBegin", "DLglEnd", "DLglLineWidth", "DLglColor4",
    "DLglLineList", "DLglBoundBox", "DLglColorIndexedVerts", "DLglVertIndexedCells",
    "DLglVertIndexedLines", "DLlast"};

// Argument words of each op: a fixed count, or -k for whole records of k words (-1: any).
constexpr int counts[draw_op_max + 1] = {
    0, 1, 1, 1, 1, 1, 1,       // end, pens and colours
    -1, -1,                    // dots: never produced, skipped by readers
    2, 2, 2, 2, 4, 4,          // move, draw, line
    4, 4, 4, 4, 4, 4, 4, 4,    // rectangles and ellipses
    6, 6, 6, 6,                // arcs
    -2, -2, -2, -2,            // polylines and polygons
    3, 3, -1, -1,              // floods, images
    -64, 4, 4, 0, 1, 2, 1, 1,  // print (at most 64 words), clip, unclip, text, startplot
    5, 1, 0, 1, 4, -3, 6, -4, -3, -2};  // plot map and GL

}  // namespace

const char* draw_op_name(int op) { return op >= 0 && op <= DLlast ? names[op] : nullptr; }

bool draw_op_count_valid(int op, uint32_t count) {
  if (op < 0 || op > draw_op_max) return false;
  const int c = counts[op];
  if (c >= 0) return count == uint32_t(c);
  if (c == -1) return true;
  if (c == -64) return count >= 1 && count <= 64;
  return count % uint32_t(-c) == 0;
}
