// Operation codes and names of the display-list word stream, and the argument counts that
// readers of untrusted streams check against.
#pragma once

#include <cstdint>

enum DrawOp : int {
  DLend = 0, DLpenwidthop, DLpenstyleop, DLpencolorop, DLbrushcolorop, DLcolorop, DLcolorop6,
  DLdot, DLdotp, DLmove, DLmovep, DLdraw, DLdrawp, DLline, DLlinep, DLrect, DLrectp,
  DLrectfill, DLrectfillp, DLellipse, DLellipsep, DLellipsefill, DLellipsefillp, DLarc, DLarcp,
  DLarcfill, DLarcfillp, DLpoly, DLpolyp, DLpolyfill, DLpolyfillp, DLflood, DLfloodp,
  DLgetimage, DLputimage, DLprint, DLclipwin, DLclipwinp, DLunclip, DLtxfont, DLtxcenter,
  DLtxcolor, DLstartplot, DLsetplotmap, DLglBegin, DLglEnd, DLglLineWidth, DLglColor4,
  DLglLineList, DLglBoundBox, DLglColorIndexedVerts, DLglVertIndexedCells, DLglVertIndexedLines,
  DLlast
};

// The highest operation a list may hold.
inline constexpr int draw_op_max = DLglVertIndexedLines;

// Name of op 0..53 ("DLlast" for 53); nullptr beyond.
const char* draw_op_name(int op);

// Whether count argument words are a well-formed operation op: fixed counts match, point and
// vertex lists hold whole records, texts fit the 255-character limit.
bool draw_op_count_valid(int op, uint32_t count);
