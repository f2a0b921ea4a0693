// The consistency check of a mesh and its trap reports: neighbour links, cell vertices against
// node cell lists, cell measures, neighbour geometry, duplicate nodes, the side table and the
// leg table, each failure reported with the rows of the entities concerned.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <functional>
#include <vector>

#include "base/GlobalData.h"
#include "base/ProgramLog.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "base/TraceStack.h"
#include "mesh/CoreMesh.h"

#include "eval/CellElement.h"
#include "geometry/DPoint.h"

using namespace mesh_tables;

namespace {

// The calling thread's log, or a sink when it has none.
FILE* trap_log() {
  // The record is looked up afresh at each call, so threads with logs of their own keep their
  // reports apart; the sink is opened once, at first need, and then shared.
  FILE* log = find_thread_record(-1)->log_file;
  if (log) return log;
  static FILE* sink = fopen("/dev/null", "w");
  return sink;
}

void chain(FILE* log) { trace_chain_print(find_thread_record(-1)->trace, log, 10); }

// A per-item trap message: at most 80 characters, however large the numbers.
std::string item_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string item_text(const char* format, ...) {
  char text[80];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts the text to 79 characters plus the terminator, so an overlong message loses its
  // tail instead of overrunning the buffer.
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

void extra_line(FILE* log, const char* extra) {
  if (extra) fprintf(log, "%s\n", extra);
}

// The cells two or three node cell lists share, as CoreMesh::common_cells and common_cells3
// give them (in the first list's order, each once), in time linear in the lists' lengths: the
// other lists' cells are stamped in tables indexed by cell number before the first list is
// walked. The check asks this for every leg of every cell and every face, where looking each
// cell up in the other lists made it the slowest step of a mesh import. A number outside the
// cell table, which only a broken list holds, is looked up in its list itself.
class CommonCells {
public:
  // The tables are made at the first question, so a check that asks none allocates nothing.
  explicit CommonCells(int ncells) : ncells_(ncells) {}

  // Stamps the cells of lb, then walks la and keeps the stamped ones, so the result follows la's
  // order. With la = {5, 9, 5, 2} and lb = {2, 5} the list becomes {5, 2}: 9 carries no stamp and
  // the second 5 is already there.
  void of(LVector& list, const LVector& la, const LVector& lb) {
    list.length = 0;
    const unsigned s = next();
    mark(in_b_, lb, s);
    for (int i = 1; i <= la.length; ++i)
      if (holds(in_b_, lb, la[i], s)) list.push_unique(la[i]);
  }

  // The same walk with two tables, one for lb and one for lc, since a cell must be in both. Both
  // take the same stamp, which is why they are sized and cleared together.
  int of(LVector& list, const LVector& la, const LVector& lb, const LVector& lc) {
    list.length = 0;
    const unsigned s = next();
    mark(in_b_, lb, s);
    mark(in_c_, lc, s);
    for (int i = 1; i <= la.length; ++i)
      if (holds(in_b_, lb, la[i], s) && holds(in_c_, lc, la[i], s)) list.push_unique(la[i]);
    return list.length;
  }

private:
  // Gives the stamp for one question. An entry counts as marked only when it equals the current
  // stamp, so marks left by earlier questions lapse without the tables being cleared.
  unsigned next() {
    if (in_b_.empty()) {
      // One entry more than the cell count lets a cell number index the table directly, entry 0
      // staying unused. It also keeps the table from being empty for a mesh without cells, so this
      // branch runs once.
      in_b_.assign(static_cast<size_t>(std::max(ncells_, 0)) + 1, 0u);
      in_c_.assign(in_b_.size(), 0u);
    }
    // After the largest unsigned value the stamp wraps to 0, the value of a cleared entry, which
    // would make unmarked cells look marked. The tables are then wiped and the count restarts at
    // 1.
    if (++stamp_ == 0) {
      std::fill(in_b_.begin(), in_b_.end(), 0u);
      std::fill(in_c_.begin(), in_c_.end(), 0u);
      stamp_ = 1;
    }
    return stamp_;
  }
  // Numbers that do not fit the table are passed over here; holds finds them by searching the
  // list, so both functions must keep the same range test.
  static void mark(std::vector<unsigned>& table, const LVector& l, unsigned s) {
    for (int i = 1; i <= l.length; ++i)
      if (l[i] >= 1 && l[i] < static_cast<int>(table.size())) table[l[i]] = s;
  }
  static bool holds(const std::vector<unsigned>& table, const LVector& l, int v, unsigned s) {
    return v >= 1 && v < static_cast<int>(table.size()) ? table[v] == s : l.find(v) > 0;
  }

  // The cell count at construction fixes the table size. Cells added later would still be answered
  // correctly, but through the slower list search.
  int ncells_;
  std::vector<unsigned> in_b_, in_c_;
  unsigned stamp_ = 0;
};

}  // namespace

// The last step of the traps that report a place in the mesh. It writes the message and trace
// chain, switches further traps off and hands the text to pause_quit; the returned text is what
// check_mesh passes on as its failure.
std::string CoreMesh::tangled_near(const char* text, const DPoint3& p) {
  char buffer[ThreadRecord::scratch_size];
  snprintf(buffer, sizeof buffer, "%s\nMesh is tangled near (%g,%g,%g)!", text ? text : "", p.x, p.y, p.z);
  FILE* log = trap_log();
  fprintf(log, "%s\n", buffer);
  chain(log);
  // The log is flushed before pause_quit is called, so the report has left the stream's buffer
  // whatever that call does.
  fflush(log);
  // The other traps test this flag first, so one tangle does not set off a run of reports. It
  // stays off until it is set again, as check_mesh does at its start.
  trapping = 0;
  pause_quit(buffer, 0);
  return buffer;
}

// Besides check_mesh, the restore steps call this when the cell across a restored face does not
// hold that face reversed. They ignore the returned text and carry on, so with trapping off the
// call costs them next to nothing.
std::string CoreMesh::trapnabor(int cell, int other, const char* extra) {
  if (!trapping) return {};
  const std::string text = item_text("Cell %d Nabor %d Nonreciprocal!", cell, other);
  FILE* log = trap_log();
  fprintf(log, "%s\n", text.c_str());
  chain(log);
  print_cell(log, cell);
  // A negative link still names a cell, as the 3D geometry test of check_mesh shows, so its sign
  // is dropped for printing: -7 prints the row of cell 7.
  print_cell(log, other < 0 ? -other : other);
  extra_line(log, extra);
  fflush(log);
  // The place reported is the mean of the cell's vertices. Vertices with numbers out of range are
  // left out of both the sum and the count, so a partly broken cell still gives a usable position.
  DPoint3 mean;
  if (cell >= 1 && cell <= ncells) {
    int n = 0;
    for (int k = 1; k <= nvert; ++k) {
      const int v = nodix(cell, k);
      if (v < 1 || v > nnodes) continue;
      mean.x += pos[v].x;
      mean.y += pos[v].y;
      mean.z += pos[v].z;
      ++n;
    }
    if (n) mean = {mean.x / n, mean.y / n, mean.z / n};
  }
  return tangled_near(text.c_str(), mean);
}

std::string CoreMesh::trapnodix(int cell, int node, bool dead, const char* extra) {
  if (!trapping) return {};
  const std::string text = dead ? item_text("Cell %d Live, Vertex %d Dead!", cell, node)
                                : item_text("Cell %d Vertex %d Nonreciprocal!", cell, node);
  FILE* log = trap_log();
  fprintf(log, "%s\n", text.c_str());
  chain(log);
  print_cell(log, cell);
  print_node(log, node);
  if (node < 1 || node > nnodes) fputc('\n', log);
  extra_line(log, extra);
  fflush(log);
  // The place reported is the node itself when its number is valid. check_mesh passes node 0 for a
  // vertex slot below 1, and then the first usable vertex of the cell stands in for it.
  int at = node >= 1 && node <= nnodes ? node : 0;
  if (node < 1 && cell >= 1 && cell <= ncells)
    for (int k = 1; k <= nvert && !at; ++k)
      if (nodix(cell, k) > 0 && nodix(cell, k) <= nnodes) at = nodix(cell, k);
  if (!at) return {};
  return tangled_near(text.c_str(), pos[at]);
}

namespace {
// The course of the node cell list traps: the text, the trace chain, the cell and node rows,
// the extra text, then the tangle report at the node.
std::string node_cell_trap(CoreMesh& m, const std::string& text, int node, int cell, const char* extra) {
  FILE* log = trap_log();
  // The texts passed to this function end in their own newline, unlike those of the other traps,
  // so none is added here.
  fputs(text.c_str(), log);
  chain(log);
  m.print_cell(log, cell);
  m.print_node(log, node);
  extra_line(log, extra);
  fflush(log);
  return m.tangled_near(text.c_str(), node >= 1 && node <= m.nnodes ? m.pos[node] : DPoint3{});
}
}  // namespace

std::string CoreMesh::trapnodecell(int node, int cell, const char* extra) {
  if (!trapping) return {};
  return node_cell_trap(*this, item_text("Node %d Cell %d Nonreciprocal!\n", node, cell), node, cell, extra);
}

std::string CoreMesh::trapdupnodecell(int node, int cell, const char* extra) {
  if (!trapping) return {};
  return node_cell_trap(*this, item_text("Node %d Cell %d Listed Twice!\n", node, cell), node, cell, extra);
}

std::string CoreMesh::trapmidnode(int node, int midnode, const char* extra) {
  // The low eight bits of midnode choose the wording: 0x101 gives the midnode message, while 0x100
  // gives the vertex message because its low byte is zero.
  if (!trapping) return {};
  const std::string text = (midnode & 0xff) ? item_text("Node %d is mislabeled as midnode!", node)
                                            : item_text("Node %d is mislabeled as vertex!", node);
  FILE* log = trap_log();
  fprintf(log, "%s\n", text.c_str());
  chain(log);
  print_node(log, node);
  extra_line(log, extra);
  fflush(log);
  return tangled_near(text.c_str(), node >= 1 && node <= nnodes ? pos[node] : DPoint3{});
}

std::string CoreMesh::trapskewnode(int cell, int node, int node2, const char* extra) {
  if (!trapping) return {};
  const std::string text = item_text("Cell %d Node (%d,%d) Segment is Unbalanced!", cell, node, node2);
  FILE* log = trap_log();
  fprintf(log, "%s\n", text.c_str());
  chain(log);
  extra_line(log, extra);
  print_cell_links(log, cell);
  fprintf(log, "%s\n", text.c_str());
  fflush(log);
  return tangled_near(text.c_str(), node >= 1 && node <= nnodes ? pos[node] : DPoint3{});
}

// check_mesh passes the smaller number of the pair first, so the place reported is that of the
// lower-numbered node.
std::string CoreMesh::trapdupnode(int node, int other) {
  if (!trapping) return {};
  const std::string text = item_text("Node %d Duplicates Node %d!", node, other);
  FILE* log = trap_log();
  fprintf(log, "%s\n", text.c_str());
  chain(log);
  print_mesh(log, "DUPLICATE NODE", 0);
  fprintf(log, "%s\n", text.c_str());
  fflush(log);
  return tangled_near(text.c_str(), node >= 1 && node <= nnodes ? pos[node] : DPoint3{});
}

namespace {
void print_list(FILE* log, const LVector& list) { list.print_labelled(log, "", 7, 20); }
}  // namespace

namespace {
// The common course of the list traps: the first line, the list, the trace chain, the line to
// the job log, the entities' rows (by the printer given), the extra text; returns the text.
std::string list_trap(const char* text, const LVector& list, const char* extra,
                      const std::function<void(FILE*)>& rows) {
  // Unlike the traps that end in tangled_near, this course neither clears trapping nor calls
  // pause_quit. It does not test trapping either; its callers do that before they build the text.
  FILE* log = trap_log();
  fprintf(log, "%s\n", text);
  print_list(log, list);
  chain(log);
  ::log_line("%s\n", text);
  rows(log);
  extra_line(log, extra);
  fflush(log);
  // The conversion to std::string copies the text, so the callers may pass a buffer on their own
  // stack.
  return text;
}
}  // namespace

std::string CoreMesh::trapbdid(const LVector& cells, const char* extra) {
  if (!trapping) return {};
  char text[ThreadRecord::scratch_size];
  snprintf(text, sizeof text, "%d Cells have Inconsistent Boundary Identifiers!\nBoundary Conditions may be mis-applied.",
           cells.length);
  // The printer captures the list by reference, which holds because list_trap runs it before
  // returning and does not keep it.
  return list_trap(text, cells, extra, [&](FILE* log) {
    for (int i = 1; i <= cells.length; ++i) print_cell_links(log, cells[i]);
  });
}

std::string CoreMesh::traparea(const LVector& cells, const char* extra) {
  FILE* log = trap_log();
  // This line is written before the flags are tested, so the count of inverted cells reaches the
  // log even when the full report is turned off.
  fprintf(log, " %d Cells Are Inverted! trapping=%d areatrap=%d\n", cells.length, trapping, areatrap);
  if (!trapping || !areatrap) return {};
  char text[ThreadRecord::scratch_size];
  snprintf(text, sizeof text, " %d Cells Are Inverted!\n", cells.length);
  fputs(text, log);
  print_list(log, cells);
  chain(log);
  for (int i = 1; i <= cells.length; ++i) print_cell_links(log, cells[i]);
  ::log_line("%s", text);
  extra_line(log, extra);
  fflush(log);
  // The flag is cleared here because this trap does not pass through tangled_near, which does it
  // for the node and neighbour traps.
  trapping = 0;
  return text;
}

std::string CoreMesh::trapbadside(const LVector& cells, const char* extra) {
  if (!trapping) return {};
  char text[ThreadRecord::scratch_size];
  snprintf(text, sizeof text, "%d Cells With Inconsistent Side Links!", cells.length);
  return list_trap(text, cells, extra, [&](FILE* log) {
    for (int i = 1; i <= cells.length; ++i) print_cell_links(log, cells[i]);
  });
}

std::string CoreMesh::trapbowtie(const LVector& cells, const char* extra) {
  if (!trapping) return {};
  char text[ThreadRecord::scratch_size];
  snprintf(text, sizeof text, "%d BOWTIE LEG LINK CELLS!", cells.length);
  return list_trap(text, cells, extra, [&](FILE* log) {
    for (int i = 1; i <= cells.length; ++i) print_cell_links(log, cells[i]);
  });
}

// The numbers in the list are cells when cell_list is true and legs otherwise, and this choice
// decides which rows are printed. check_mesh uses it both ways, once for each of its two leg
// passes.
std::string CoreMesh::trapbadleg(const LVector& list, const char* description, const char* extra, bool cell_list) {
  if (!trapping) return {};
  char text[ThreadRecord::scratch_size];
  snprintf(text, sizeof text, "%d %s!", list.length, description ? description : "");
  return list_trap(text, list, extra, [&](FILE* log) {
    if (cell_list)
      for (int i = 1; i <= list.length; ++i) print_cell_links(log, list[i]);
    else
      print_legs_of(log, list, 0);
  });
}

// ---- The check.

std::string CoreMesh::check_mesh(const char* label, int flags, int) {
  // Runs the tests in order and returns the report of the first group that fails, or an empty
  // string at the end. Flag bits choose the tests: 0x10 neighbours, 0x01 their shared vertices,
  // 0x08 inverted cells, 0x80 duplicate nodes, 0x02 sides, 0x04 legs, 0x20 warp flags. The vertex
  // and node list tests need no bit. They come before the geometry, side and leg tests, which read
  // those lists.
  TRACE_ROUTINE("CoreMesh::check_mesh");
  LVector bad, common;
  CommonCells shared(ncells);
  CellElement e;
  e.attach_mesh(*this);
  const bool timing = problem && problem->timing;
  const uint32_t start = GlobalData::clock_ms();
  FILE* log = trap_log();
  auto timing_line = [&](const char* what) {
    // The clock is not restarted between steps, so each figure is the time since the check began;
    // the cost of one step is the difference from the line before it.
    if (timing) fprintf(log, "Timing: %s ms=%d\n", what, static_cast<int>(GlobalData::clock_ms() - start));
  };
  // Arms the traps again, since an earlier report may have switched them off and the failures
  // found below would then come back as empty strings.
  trapping = 1;

  // Neighbour reciprocity.
  if ((flags & 0x10) && resolved)
    for (int c = 1; c <= ncells; ++c) {
      if (!cell_live(c)) continue;
      for (int k = 1; k <= nvert; ++k) {
        const int n = nabor(c, k);
        // Zero and negative links are not followed here; the geometry test further down judges
        // them.
        if (n <= 0) continue;
        if (!cell_live(n)) return trapnabor(c, n, nullptr);
        bool found = false;
        for (int j = 1; j <= nvert; ++j) {
          if (nabor(n, j) != c) continue;
          found = true;
          if (flags & 0x01) {
            // Counts equal vertex pairs of the two cells, which must come to dim. Triangles
            // (1,2,3) and (2,1,4) share 2, as dim 2 asks; a cell stored twice would share 3 and
            // fail. Inside this block the name hides the CommonCells object.
            int shared = 0;
            for (int a = 1; a <= nvert; ++a)
              for (int b = 1; b <= nvert; ++b) shared += nodix(c, a) == nodix(n, b);
            if (shared != dim) return trapnabor(c, n, nullptr);
          }
        }
        if (!found) return trapnabor(c, n, nullptr);
      }
    }
  timing_line("Nabor reciprocity");

  // Cell vertices against node cell lists.
  for (int c = 1; c <= ncells; ++c) {
    if (!cell_live(c)) continue;
    for (int i = 1; i <= nvert; ++i) {
      const int v = nodix(c, i);
      if (v < 1) return trapnodix(c, 0, false, nullptr);
      // Liveness is tested before the node's cell list is read, so a dead vertex is reported as
      // such and not as a missing back link.
      if (!node_live(v)) return trapnodix(c, v, true, nullptr);
      if (!nodecells[v].find(c)) return trapnodix(c, v, false, nullptr);
    }
  }
  timing_line("Nodix:Nodecell reciprocity");

  // Node cell lists against cell vertices, and no cell listed twice.
  for (int v = 1; v <= nnodes; ++v) {
    if (!node_live(v)) continue;
    const LVector& list = nodecells[v];
    const int m = list.length;
    for (int i = 1; i <= m; ++i) {
      if (vertex_index(list[i], v) == 0) return trapnodecell(v, list[i], nullptr);
      // Entry i + 1 is compared with the entries up to i, so each pair is looked at once. In {4,
      // 7, 4} the repeat is found at i = 2, when the third entry meets the first.
      if (i < m)
        for (int j = 1; j <= i; ++j)
          if (list[j] == list[i + 1]) return trapdupnodecell(v, list[i + 1], nullptr);
    }
  }
  timing_line("Nodecell:Nodix reciprocity");

  // Inverted cells.
  if (flags & 0x08) {
    for (int c = 1; c <= ncells; ++c) {
      if (!cell_live(c)) continue;
      load_element(e, c);
      // A measure of exactly zero counts as inverted too. The cells are gathered so that one
      // report covers them all.
      if (e.cell_area(maxdim) <= 0) bad.push_unique_nonzero(c);
    }
    if (bad.length > 0) return traparea(bad, nullptr);
  }

  // Neighbour geometry: the neighbour across each side is the other cell holding that side.
  if ((flags & 0x10) && resolved) {
    char where[40];
    for (int c = 1; c <= ncells && dim == 2; ++c) {
      if (!cell_live(c)) continue;
      for (int k = 1; k <= 3; ++k) {
        int a, b;
        side_nodes2(a, b, c, k);
        snprintf(where, sizeof where, "side %d", k);
        const int e2 = nabor(c, k);
        if (a < 1 || b < 1 || a > nnodes || b > nnodes) return trapnabor(c, e2, where);
        // These are the first and last cells found to hold both nodes. When both are c, the side
        // is an outer one and its link must not be positive. Otherwise the one that is not c is
        // the neighbour: with 3 and 8 found, cell 3 must link to 8 and cell 8 to 3.
        const int f = common_cell(a, b), g = last_common_cell(a, b);
        if (f == c && g == c) {
          if (e2 > 0) return trapnabor(c, e2, where);
        } else {
          const int n = f != c ? f : g;
          if (n < 1 || n > ncells || !nabor_index(n, c) || e2 != n) return trapnabor(c, e2, where);
        }
      }
    }
    for (int c = 1; c <= ncells && dim == 3; ++c) {
      if (!cell_live(c)) continue;
      for (int k = 1; k <= 4; ++k) {
        int p, q, r;
        face_nodes3(p, q, r, c, k);
        snprintf(where, sizeof where, "face %d", k);
        const int e3 = nabor(c, k);
        if (p < 1 || q < 1 || r < 1 || p > nnodes || q > nnodes || r > nnodes) return trapnabor(c, e3, where);
        const int count = shared.of(common, nodecells[p], nodecells[q], nodecells[r]);
        bool ok;
        if (count == 2) {
          const int o = common[1] == c ? common[2] : common[1];
          // Two cells share the face, and the sign of the link tells whether it is returned. For c
          // = 12 and o = 30 the link must be 30 when cell 30 links back to 12, and -30 when it
          // does not.
          ok = o >= 1 && nabor_index(o, c) ? e3 == o : e3 == -o;
        } else {
          // With any count other than two there is no single cell across the face, so a positive
          // link is an error.
          ok = e3 <= 0;
        }
        if (!ok) return trapnabor(c, e3, where);
      }
    }
  }

  // Duplicate nodes: live nodes closer than 1e-6 of the diagonal of their box, image pairs
  // (the two faces of a contact boundary) excepted. Sorting by x keeps the test near linear;
  // the pair reported is the first (i, j > i) in increasing order.
  if (flags & 0x80) {
    trapping = 1;
    std::vector<int> order;
    DPoint3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    for (int i = 1; i <= nnodes; ++i) {
      if (!node_live(i)) continue;
      order.push_back(i);
      const DPoint3& p = pos[i];
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    if (!order.empty()) {
      const double dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
      // The tolerance scales with the model: a flat box of 3 by 4 has diagonal 5 and tolerance
      // 5e-6.
      const double tolerance = 1e-6 * std::sqrt(dx * dx + dy * dy + dz * dz);
      // Nodes with equal x may come out of the sort in any order. Ordering each pair by number and
      // keeping the smallest pair below makes the report independent of that.
      std::sort(order.begin(), order.end(), [&](int a, int b) { return pos[a].x < pos[b].x; });
      int best_i = 0, best_j = 0;
      for (size_t s = 0; s < order.size(); ++s)
        for (size_t t = s + 1; t < order.size() && pos[order[t]].x - pos[order[s]].x < tolerance; ++t) {
          const int i = std::min(order[s], order[t]), j = std::max(order[s], order[t]);
          const DPoint3 &a = pos[i], &b = pos[j];
          const double d = DPoint::distance(a, b);
          if (d < tolerance && !is_image_pair(i, j) && (best_i == 0 || i < best_i || (i == best_i && j < best_j))) {
            best_i = i;
            best_j = j;
          }
        }
      if (best_i) return trapdupnode(best_i, best_j);
    }
  }

  // Side table.
  if ((flags & 0x02) && validsides) {
    bad.length = 0;
    if (sidecells.I > 0 && ncells > 0)
      for (int c = 1; c <= ncells; ++c) {
        if (!cell_live(c)) continue;
        for (int i = 1; i <= nvert; ++i) {
          const int s = sidix(c, i);
          // The range test comes first so that sidecells is not read past its last side. Sides
          // numbered 0 or less are passed over.
          if (s > 0 && (s > nsides || (sidecells(s, 1) != c && sidecells(s, 2) != c))) bad.push_unique_nonzero(c);
        }
      }
    for (int s = 1; s <= nsides; ++s) {
      if (!side_live(s)) continue;
      // Remembers where the first cell holds the side; the reference node test below needs it to
      // fetch the side's nodes, and 0 makes that test skip the side.
      int slot1 = 0;
      for (int col = 1; col <= 2; ++col) {
        const int c = sidecells(s, col);
        if (c <= 0) continue;
        if (c > ncells) {
          bad.push_unique_nonzero(c);
          continue;
        }
        int matches = 0, slot = 0;
        for (int i = 1; i <= nvert; ++i)
          if (sidix(c, i) == s) {
            ++matches;
            slot = i;
          }
        if (col == 1) slot1 = slot;
        // No match means the link from side to cell is not returned; two or more mean the cell
        // holds the same side in several slots.
        if (matches != 1) bad.push_unique_nonzero(c);
        // The warp flag is required upwards only: a warped side needs a warped cell, but a warped
        // cell may have sides that are not warped.
        if ((flags & 0x20) && (sideflags[s] & SideFlag::WARPED) && !(cellflags[c] & CellFlag::WARPED)) {
          bad.push_unique_nonzero(c);
          fprintf(log, "SIDE %d CELL %d WARP FLAGS DISAGREE\n", s, c);
        }
        // Comparing with 0x24 asks for both the leg bit and the warp bit. The slot must be nonzero
        // because it picks the row of face_legs.
        if ((flags & 0x24) == 0x24 && validlegs && dim == 3 && slot)
          for (int t = 0; t < 3; ++t) {
            const int l = legix(c, mesh_tables::face_legs[slot - 1][t]);
            if (l >= 1 && l <= nlegs && (legflags[l] & LegFlag::WARPED) && !(sideflags[s] & SideFlag::WARPED)) {
              bad.push_unique_nonzero(c);
              fprintf(log, "LEG %d SIDE %d CELL %d WARP FLAGS DISAGREE\n", l, s, c);
            }
          }
      }
      if (validsiderefs && dim == 2 && s <= srefnode.length) {
        const int c1 = sidecells(s, 1), r = srefnode[s];
        if (c1 < 1 || c1 > ncells || !slot1) continue;  // listed by the link tests
        int a, b;
        side_nodes2(a, b, c1, slot1);
        const bool first_ok = r == a || r == b;
        if (!first_ok) {
          fprintf(log, "BAD SIDE REFNODES SIDE %d REF %d CELLS %d NODES(%d,%d)\n", s, r, c1, a, b);
          chain(log);
          bad.push_unique_nonzero(c1);
        }
        const int c2 = sidecells(s, 2);
        if (c2 > 0 && c2 <= ncells) {
          int slot2 = 0;
          for (int i = 1; i <= 3; ++i)
            if (sidix(c2, i) == s) slot2 = i;
          int a2 = 0, b2 = 0;
          if (slot2) side_nodes2(a2, b2, c2, slot2);
          // Neighbouring cells run along their common side in opposite directions. If the first
          // gives (5,9), the second must give (9,5), and the reference node must be 5 or 9. A
          // second cell that does not hold the side leaves a2 and b2 at 0 and fails here as well.
          if (!(b == a2 && b2 == a && (r == b || r == b2) && first_ok)) {
            fprintf(log, "BAD SIDE REFNODES SIDE %d REF %d CELLS(%d,%d) NODES(%d,%d)(%d,%d)\n", s, r, c1, c2, a, b,
                    a2, b2);
            chain(log);
            bad.push_unique_nonzero(c1);
          }
        }
      }
    }
    if (bad.length > 0) return trapbadside(bad, nullptr);
  }

  // Leg table.
  if ((flags & 0x04) && validlegs) {
    bad.length = 0;
    // Holds 1 for a leg whose own tests have passed. A faulty leg stays at 0 and is tested again
    // from its other cells, which puts those cells into the report too.
    std::vector<char> leg_sound(static_cast<size_t>(std::max(nlegs, 0)) + 1, 0);
    if (legcells.length > 0 && ncells > 0)
      for (int c = 1; c <= ncells; ++c) {
        if (!cell_live(c)) continue;
        for (int k = 1; k <= 6; ++k) {
          const int l = legix(c, k);
          // The leg must be live before its number is used to index legcells and leg_sound.
          if (!leg_live(l)) {
            bad.push_unique_nonzero(c);
            fprintf(log, "CELL %d LEG %d(%d) IS EMPTY\n", c, k, l);
            continue;
          }
          const LVector& cells = legcells[l];
          if (!cells.find(c)) {
            bad.push_unique_nonzero(c);
            continue;
          }
          // What depends on the leg alone (its cell list against its ends' cells, its edge or
          // face tags) is checked when the leg is first met from one of its cells and, when
          // sound, not again from the others.
          const bool first = !leg_sound[l];
          bool fault = false;
          int a = 0, b = 0;
          if (first) {
            leg_endpoints(a, b, l);
            // The comma expression fills common before its length is read. Without two valid ends
            // common is emptied, or the comparison below would run on the cells of the previous
            // leg.
            const int count = a > 0 && b > 0 ? (shared.of(common, nodecells[a], nodecells[b]), common.length)
                                             : (common.length = 0);
            if (count != cells.length) {
              fault = true;
              bad.push_unique_nonzero(c);
              fprintf(log, "CELL %d LEG %d CELL COUNTS DON'T MATCH (Common=%d, Legcells=%d)\n", c, l, count,
                      cells.length);
            }
            // Equal counts do not prove equal lists: {3, 8} and {3, 9} both hold two cells, and
            // only this search finds that 8 is missing.
            for (int t = 1; t <= common.length; ++t)
              if (!cells.find(common[t])) {
                fault = true;
                bad.push_unique_nonzero(c);
                fprintf(log, "CELL %d LEG %d CELL LISTS DON'T MATCH\n", c, l);
                common.print_labelled(log, "KCELLS", 7, 20);
                cells.print_labelled(log, "LEGCELLS", 7, 20);
                break;
              }
          }
          // This test depends on the cell as well as the leg, so it is made for each cell that
          // reaches it and not just at the first meeting.
          if ((flags & 0x20) && (legflags[l] & LegFlag::WARPED) && !(cellflags[c] & CellFlag::WARPED)) {
            bad.push_unique_nonzero(c);
            fprintf(log, "CELL %d LEG %d WARP FLAGS DISAGREE\n", c, l);
            print_leg(log, l, c);
            print_cell(log, c);
          }
          if (first && meshkind == 1 && a > 0 && b > 0) {
            // The computational mesh's legs carry the domain edge their ends share; a face leg
            // carries a face both ends lie on (two ends on one face may also be joined across
            // the inside, where the face has several planes).
            const int e = common_edge(a, b);
            const char* text = nullptr;
            // An edge shared by the ends takes precedence and must be the leg's tag. Without one,
            // only legs tagged with a face are tested, and only if common_face finds a face for
            // the ends; with no domain it returns 0 and the face test drops out.
            if (e >= 1 && (legkind[l] != EntityKind::Edge || lbdid[l] != e))
              text = "CELL %d LEG %d EDGE TAGS DISAGREE (%s)\n";
            else if (e < 1 && legkind[l] == EntityKind::Face && common_face(a, b) >= 1 &&
                     !(node_on_face(a, lbdid[l]) && node_on_face(b, lbdid[l])))
              text = "CELL %d LEG %d FACE TAGS DISAGREE (%s)\n";
            if (text) {
              fault = true;
              // Both format strings take the same cell, leg and label arguments; a change to one
              // has to keep them matching, as the format is chosen at run time.
              fprintf(log, text, c, l, label ? label : "");
              bad.push_unique_nonzero(c);
              chain(log);
              print_cell(log, c);
              print_leg(log, l, c);
              print_node_list(log, {a, b});
            }
          }
          if (first) leg_sound[l] = !fault;
        }
      }
    if (bad.length > 0) return trapbadleg(bad, "BAD CELL/LEG LINKS", nullptr, true);
    // From here on the list holds leg numbers instead of cell numbers, which is why the trap at
    // the end of this pass is called without the cell list argument.
    bad.length = 0;
    for (int l = 1; l <= nlegs; ++l) {
      if (!leg_live(l)) continue;
      const LVector& cells = legcells[l];
      // A live leg must belong to at least one cell.
      if (cells.length == 0) bad.push_unique_nonzero(l);
      for (int t = 1; t <= cells.length; ++t) {
        const int c = cells[t];
        if (c <= 0) continue;
        if (c > ncells) {
          bad.push_unique_nonzero(l);
          continue;
        }
        int matches = 0;
        // Counts the slots of the cell that hold this leg. Zero is a link that is not returned;
        // two or more mean that different slots of one cell name the same leg.
        for (int k = 1; k <= 6; ++k) matches += legix(c, k) == l;
        if (matches == 0) bad.push_unique_nonzero(l);
        if (matches >= 2) {
          bad.push_unique_nonzero(l);
          fprintf(log, "CELL %d LEG %d DUPLICATED\n", c, l);
          print_cell(log, c);
        }
      }
      if (validlegrefs && cells.length > 0 && l <= lrefnode.length) {
        const int c1 = cells[1];
        int slot = 0;
        if (c1 >= 1 && c1 <= ncells)
          for (int k = 1; k <= 6; ++k)
            if (legix(c1, k) == l) slot = k;
        if (!slot) continue;  // listed above
        int a, b;
        // The leg's ends are read through the first cell in its list, and the reference node must
        // be one of them.
        leg_nodes(a, b, c1, slot);
        const int r = lrefnode[l];
        if (r != a && r != b) {
          fprintf(log, "BAD LEG REFNODES LEG %d REF %d CELL %d NODES(%d,%d)\n", l, r, c1, a, b);
          chain(log);
          bad.push_unique_nonzero(l);
        }
      }
    }
    if (bad.length > 0) return trapbadleg(bad, "LEGS WITH BAD DATA", nullptr);
  }
  if (timing) fprintf(log, "Timing: Check Coremesh ms=%d\n", static_cast<int>(GlobalData::clock_ms() - start));
  // An empty string is the sign that no test reported a failure.
  return {};
}
