// The computational mesh's consistency check (the core checks, then the periodic maps and the
// coefficient numbering) and its trap reports.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <vector>

#include "base/GlobalData.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "base/TraceStack.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

// Null when the thread has no log file, so each caller tests the result before writing to it.
FILE* thread_log() { return find_thread_record(-1)->log_file; }

void chain() {
  if (FILE* log = thread_log()) trace_chain_print(find_thread_record(-1)->trace, log, 10);
}

void flush_log() {
  if (FILE* log = thread_log()) fflush(log);
}

std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format_text(const char* format, ...) {
  // Longer text is cut to 255 characters, since vsnprintf keeps within the buffer and ends it with
  // a zero.
  char text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// The kind words of the coefficient reference trap, by kind 1..4.
const char* reference_word(int kind) {
  static constexpr const char* words[] = {"", "Node", "Side", "Leg", "Cell"};
  return kind >= 1 && kind <= 4 ? words[kind] : words[0];
}

}  // namespace

// ---- Traps. The message is shown with a nonzero code: a quiet run logs it and the check
// returns it to its caller, which decides.

std::string CompMesh::shown_trap(const std::string& text) {
  // The chain is written and flushed before the dialog, so the log already holds it whatever
  // pause_quit does.
  chain();
  flush_log();
  // Callers read an empty result as leave to carry on: with trapping clear, a check logs the trap
  // and continues past it.
  if (!trapping) return {};
  pause_quit(text.c_str(), 1);
  return text;
}

std::string CompMesh::trapnodeimage(int node, int image) {
  log_line("BAD PERIODIC IMAGE FOR NODE %d(%d)!\n", node, image);
  // The node number may itself be the garbled value, so its range is tested before it indexes pos.
  const DPoint3 p = node >= 1 && node <= nnodes ? pos[node] : DPoint3{};
  const std::string text =
      format_text("Garbled Periodic Image at Node %d\n(%g,%g,%g)\nThe Mesh Generator is confused.", node, p.x, p.y, p.z);
  return shown_trap(text);
}

std::string CompMesh::trapcellimage(int cell, int image) {
  log_line("BAD PERIODIC IMAGE FOR CELL %d(%d)!\n", cell, image);
  if (FILE* log = thread_log()) {
    if (cell >= 1 && cell <= ncells) print_cell_links(log, cell);
    // The sign is dropped to get a cell number: image -12 prints the links of cell 12.
    const int other = image < 0 ? -image : image;
    if (other >= 1 && other <= ncells) print_cell_links(log, other);
  }
  DPoint3 c;
  // The place shown is the mean of the corners with usable numbers. With one of four corners out
  // of range the other three are averaged; with none left, the test of n avoids a division by
  // zero.
  if (cell >= 1 && cell <= ncells) {
    int n = 0;
    for (int k = 1; k <= nvert; ++k) {
      const int node = nodix(cell, k);
      if (node < 1 || node > nnodes) continue;
      c.x += pos[node].x;
      c.y += pos[node].y;
      c.z += pos[node].z;
      ++n;
    }
    if (n) c = DPoint3{c.x / n, c.y / n, c.z / n};
  }
  const std::string text = format_text("Garbled Periodic Image %d at Cell %d\n(%g,%g,%g)\nThe Mesh Generator is confused.",
                                       image, cell, c.x, c.y, c.z);
  return shown_trap(text);
}

std::string CompMesh::trapsideimage(int side, int image) {
  log_line("BAD PERIODIC IMAGE FOR SIDE %d(%d)!\n", side, image);
  DPoint3 p;
  const int cell = side >= 1 && side <= nsides ? sidecells(side, 1) : 0;
  // The element is loaded only to place the side in the message, so the work is skipped when
  // shown_trap would drop the text anyway.
  if (trapping && cell >= 1 && cell <= ncells) {
    CellElement e;
    load_element(e, cell);
    p = cell_point(cell, e);
  }
  const std::string text = format_text("Garbled Periodic Image %d at Side %d (%g,%g,%g)\nThe Mesh Generator is confused.",
                                       image, side, p.x, p.y, p.z);
  return shown_trap(text);
}

std::string CompMesh::trapulist(int k) {
  const DVector* v = k >= 1 && k <= ucoflist.length ? static_cast<const DVector*>(ucoflist[k]) : nullptr;
  const std::string text = format_text("ULIST MISMATCH (%d,%p) %d::%d!", k, static_cast<const void*>(v),
                                       v ? v->length : 0, meshdof);
  log_line("%s\n", text.c_str());
  return shown_trap(text);
}

std::string CompMesh::trapcoefref(int kind, int slot, int entity, int coefficient) {
  // Kind 2, slot 1, entity 7 and coefficient 0 give "BAD Side[1][7] COEFFICIENT REFERENCE 0!".
  const std::string text =
      format_text("BAD %s[%d][%d] COEFFICIENT REFERENCE %d!", reference_word(kind), slot, entity, coefficient);
  log_line("%s\n", text.c_str());
  return shown_trap(text);
}

std::string CompMesh::trapmeshdof(int live, int dead) {
  const std::string text = format_text("MESHDOF MISMATCH (%d+%d)%d:%d!", live, dead, live + dead, meshdof);
  log_line("%s\n", text.c_str());
  return shown_trap(text);
}

// Unlike the other traps, this one ignores trapping and returns no text: it logs, then hands the
// message to Exec_Error.
void CompMesh::trapdeadcell(const char* label, int entity, int cell) {
  const std::string text = format_text("%s %d References DEAD Cell %d", label ? label : "", entity, cell);
  log_line("%s\n", text.c_str());
  chain();
  flush_log();
  Exec_Error(text.c_str());
}

// ---- The check.

std::string CompMesh::check_mesh(const char* label, int flags, int level) {
  TRACE_ROUTINE("CompMesh::check_mesh");
  try {
    const bool timing = problem && problem->timing;
    const uint32_t start = GlobalData::clock_ms();
    const int periodics = problem ? problem->getdbflag("PERIODICS") : 0;
    // The highest of the three levels wins, so each source can raise the reporting but none can
    // lower it.
    const int report = std::max({level, periodics, static_cast<int>(debug_compmesh)});
    std::string text = CoreMesh::check_mesh(label, flags, report);
    if (!text.empty()) {
      if (FILE* log = thread_log()) print_mesh(log, text.c_str(), 0);
      if (problem && !problem->quiet) Dialog::pause_quit(nullptr, problem->problem_name, text.c_str());
      return text;
    }
    // Duplicate nodes (0x80) are the core check's: it reports every coincident pair that is
    // not the two faces of a contact boundary.
    trapping = 1;
    const bool periodic_skip = (flags & 0x200) && imaging && !validsides;
    if ((flags & 0x200) && imaging && validsides) {
      text = check_periodics();
      if (!text.empty()) return text;
    }
    // Both this test and the periodic one need valid sides. Without them neither runs and the
    // result is still empty, so an empty text does not prove that the numbering was examined.
    if (!periodic_skip && (flags & 0x100) && validsides) {
      text = check_coefficients();
      if (!text.empty()) return text;
    }
    if (report) log_line("DEAD(Cells %d, Nodes %d, Sides %d, Legs %d)\n", deadcells, deadnodes, deadsides, deadlegs);
    if (timing) log_line("Timing: Check Compmesh ms=%d\n", static_cast<int>(GlobalData::clock_ms() - start));
    return {};
  } catch (...) {
    // The exception is only noted here; the bare throw passes it on unchanged to the caller.
    log_line("CHECK_MESH CATCHES EXCEPTION\n");
    flush_log();
    throw;
  }
}

// Balances the numbering: references from live entities plus dead coefficients must equal meshdof.
// With meshdof 10 and 2 dead, 8 references are expected. One coefficient referenced twice and
// another not at all cancel out in that sum, so they show only in the log lines of the last loop.
std::string CompMesh::check_coefficients() {
  for (int k = 1; k <= ucoflist.length; ++k) {
    const DVector* v = static_cast<const DVector*>(ucoflist[k]);
    if (!v || v->length != meshdof) {
      std::string text = trapulist(k);
      if (!text.empty()) return text;
    }
  }
  int dead = 0;
  // A word of zero, as kill_coeff leaves it, one with the top bit set, or one missing from a short
  // vector counts as dead.
  for (int c = 1; c <= meshdof; ++c)
    if (c > ucofflags.length || static_cast<int16_t>(ucofflags[c]) <= 0) ++dead;
  std::vector<uint8_t> refs(static_cast<size_t>(std::max(meshdof, 0)) + 1, 0);
  int live = 0;
  auto scan = [&](LVector2& list, int kind, int count, auto is_live) -> std::string {
    for (int e = 1; e <= count; ++e) {
      if (!is_live(e)) continue;
      for (int s = 1; s <= list.length; ++s) {
        // A list too short for a live entity reads as 0 and so ends in the trap like any other bad
        // number.
        const int c = e <= list[s].length ? list[s][e] : 0;
        if (c < 1 || c > meshdof) {
          std::string text = trapcoefref(kind, s, e, c);
          if (!text.empty()) return text;
          continue;
        }
        // The count stops at 255, because a byte that wrapped to 0 would make the coefficient look
        // unreferenced.
        if (refs[c] < 255) ++refs[c];
        ++live;
      }
    }
    return {};
  };
  std::string text = scan(cellcoflist, basis_cell, ncells, [&](int e) { return cell_live(e); });
  // Each later scan runs only while no text has come back, so the first reported trap is the one
  // returned.
  if (text.empty()) text = scan(nodecoflist, basis_node, nnodes, [&](int e) { return node_live(e); });
  if (text.empty()) text = scan(sidecoflist, basis_side, nsides, [&](int e) { return side_live(e); });
  if (text.empty()) text = scan(legcoflist, basis_leg, nlegs, [&](int e) { return leg_live(e); });
  if (!text.empty()) return text;
  for (int c = 1; c <= meshdof; ++c) {
    const bool alive = c <= ucofflags.length && static_cast<int16_t>(ucofflags[c]) > 0;
    if (alive && refs[c] == 0) log_line("UNREFERENCED LIVE COEFFICIENT %d\n", c);
    if (alive && refs[c] > 1) log_line("MULTIPLE REFERENCES TO COEFFICIENT %d\n", c);
    if (!alive && refs[c] > 0) log_line("DEAD COEFFICIENT %d REFERENCED \n", c);
  }
  if (live + dead != meshdof) {
    const std::string title =
        format_text("MISMATCH: Live coefficients(%d) + dead coefficients(%d) != meshdof(%d)\n", live, dead, meshdof);
    log_line("%s", title.c_str());
    if (FILE* log = thread_log()) print_mesh(log, title.c_str(), 0);
    return trapmeshdof(live, dead);
  }
  return {};
}
