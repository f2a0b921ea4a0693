// The answers of the reconnection evaluators and operations: 0 when a candidate was accepted
// or an operation carried out, otherwise the reason it was refused; and the names of the five
// operations by their codes (1 swap, 2 split, 3 insert, 4 purge, 5 recenter).
#pragma once

namespace reconnect {

enum Tag : int {
  RECONNECTOK = 0, FLAGOFF = 1, NOTINTERIOR = 2, MATERIALBOUNDARY = 3, BUSYCELL = 4, BUSYLEG = 5,
  DEADCELL = 6, DEADNODE = 7, DEADSIDE = 8, DEADLEG = 9, NOTFLAT = 10, BCBOUNDARY = 11, CONCAVE = 12,
  WORSERATIO = 13, WORSELENGTH = 14, INVERTED = 15, BADCUTUP = 16, BADRECONNECT = 17, BADBOUNDARY = 18,
  BADDIVV = 19, LOOPING = 20, BLOCKED = 21
};

enum Code : int { SWAP = 1, SPLIT = 2, INSERT = 3, PURGE = 4, RECENTER = 5 };

// The name of a rejection tag ("ILLEGAL RejectionTag" above 21).
const char* tag_name(int tag);
// The name of an operation code ("BLOCKED" for 0, "ILLEGAL" above 5).
const char* code_name(int code);

}  // namespace reconnect
