// The transfer file writer: the domain, the computational mesh with its coefficient
// numbering, the coefficients of the transferred fields per material and the border scales,
// as plain text a later run reads back for mesh import, restarts and transferred fields.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <charconv>
#include <exception>
#include <vector>

#include "base/GlobalData.h"
#include "base/RTException.h"
#include "base/ServiceThreadVector.h"
#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/Region.h"
#include "eval/CellElement.h"
#include "expr/Tree.h"
#include "mesh/CompMesh.h"
#include "plot/DataExport.h"
#include "plot/PlotBase.h"
#include "plot/TransferRows.h"
#include "plot/ReportedFile.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Classifier.h"
#include "symbolic/Modifier.h"
#include "vector/BitVector.h"
#include "vector/DVector2.h"

namespace {

// Number forms of the file: every text starts with a sign column (blank or '-').
struct Numbers {
  // One buffer serves the three forms, so a returned pointer holds only until the next call on the
  // same object. Two numbers therefore cannot be passed to one fprintf, which is why coordinates
  // are printed one call at a time.
  BString text;
  const char* twelve(double x) {  // 12 significant digits, trailing zeros kept
    format_significant(text, 12, false, false, x);
    return text.c_str();
  }
  const char* twelve_trimmed(double x) {
    format_significant(text, 12, true, false, x);
    return text.c_str();
  }
  const char* seven(double x) {
    format_significant(text, 7, true, false, x);
    return text.c_str();
  }
};


// A name the reader takes as one token: a plain identifier as it is, anything else quoted.
void put_name(FILE* f, const char* name) {
  // The cast to unsigned char is required: isalpha and isalnum are undefined for negative char
  // values, which accented letters can produce.
  bool plain = name && (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_');
  for (const char* c = name; plain && *c; ++c)
    plain = std::isalnum(static_cast<unsigned char>(*c)) || *c == '_';
  // u_2 is written bare, while 2u and "a b" get quotes. A null or empty name becomes a pair of
  // quotes, so the row still has its name token.
  std::fprintf(f, plain ? " %s" : " \"%s\"", name ? name : "");
}

// Ends the row as well as writing the list, so it must be the last item of a line. An empty vector
// still gives a pair of parentheses.
void put_spaces(FILE* f, const NVector& spaces) {
  std::fputs(" (", f);
  for (int i = 1; i <= spaces.length; ++i) DataExport::put_int(f, static_cast<int>(spaces[i]));
  std::fputs(")\n", f);
}

const char* version_word(int version) {
  switch (version) {
    case 6: return "v600";
    case 7: return "v700";
    default: return "v800";
  }
}

// The codes are the ASCII values of the letters x and y; any other axis gives 0.
int axis_code(char axis) { return axis == 'x' ? 120 : axis == 'y' ? 121 : 0; }

}  // namespace

// Prefers the expression given for the region and falls back to the general one when the row is
// too short, the entry is null or the region is out of range. If k = 2 has a row of length 3,
// region 5 gets exprs[2]. The result is null when k is outside both lists, and may be null when
// the general entry is.
const Tree* DataExport::value_tree(int k, int region) const {
  if (k >= 1 && k <= region_exprs.length) {
    const treeVECTOR& row = region_exprs[k];
    if (region >= 1 && region <= row.length && row[region]) return row[region];
  }
  return k >= 1 && k <= exprs.length ? exprs[k] : nullptr;
}

// Run-length form of a zero-based array, with one-based positions in the output. Values that
// condition leaves as 1, 1, 1, 2 become a line with -1, 3 and 1, then a line with 4 and 2: a
// negative first number marks a run and is followed by its last position. An empty array writes
// nothing and is not read, so its pointer may be null.
void DataExport::write_scale_runs(FILE* f, const double* scales, int count, double threshold) {
  if (count < 1) return;
  Numbers num;
  int first = 1;
  double value = condition(scales[0], threshold);
  auto put_run = [&](int last) {
    if (last > first)
      std::fprintf(f, " %d %d %s\n", -first, last, num.seven(value));
    else
      std::fprintf(f, " %d %s\n", first, num.seven(value));
  };
  // Runs are split by exact comparison of the conditioned values, not of the seven printed digits,
  // so neighbouring runs can show the same text. The finished run has to be written before first
  // and value move on, because put_run reads both.
  for (int i = 2; i <= count; ++i) {
    const double v = condition(scales[i - 1], threshold);
    if (v == value) continue;
    put_run(i - 1);
    first = i;
    value = v;
  }
  put_run(count);
}

// Chooses the name, opens the file, lets write_transfer_body fill it and commits it. A run error
// travels on to the caller, while another standard exception or a failed commit ends in discard
// and a dialog.
void DataExport::transfer_export(Evaluator* eval) {
  TraceGuard trace(find_thread_record(-1), "DataExport::transfer_export");
  PDEData& P = *problem;
  // Without a mesh there is nothing to transfer (a run that ended before its grid stage).
  if (!P.mesh) return;
  // An item on a plot domain works in its window (the mesh's box when that is empty).
  if (plotbase) export_window();
  const int64_t start = global_data().clock_ms();
  if (script_restart()) {
    // A restart item of the script: its FILE name, or the problem's name with the item's
    // place among the exports ("x_02_restart.xfr"), so that two items never share a file;
    // a series of writes (time steps, modes) numbers its files as the other exports do.
    print_file_name("_restart.xfr", 0, 2, sequence);
  } else {
    // Restart files, mesh dumps and transfers without a plot domain: file_spec is the name.
    print_file_name(".xfr", plotbase == nullptr, 2, sequence);
  }
  OutputFile out;
  // A failed open is handled before the ReportedFile exists, so that object never sees a file that
  // was not opened.
  if (!out.open(file_name.c_str())) {
    char message[BString::max_length / 8];
    std::snprintf(message, sizeof message, cant_open_transfer, file_name.c_str(), static_cast<void*>(nullptr));
    ThreadRecord* r = find_thread_record(-1);
    if (r->log_file) std::fputs(message, r->log_file);
    P.pause_quit(message, 0);
    return;
  }
  const ReportedFile reported(*this);
  out_file = out.stream();
  // out_file is only lent to the body writers. The guard clears it on each way out, including a
  // thrown RTException, and since it is declared after out it runs before out is destroyed, so the
  // member never outlives the stream.
  struct Release {
    FILE*& file;
    ~Release() { file = nullptr; }
  } release{out_file};
  bool written = true;
  try {
    print_header(out_file, 0);
    write_transfer_body(eval);
  } catch (const RTException&) {
    throw;  // a stop or run error: the unfinished file is removed on the way out
  } catch (const std::exception&) {
    written = false;
  }
  BString reason;
  // The commit is tried only for a complete body. Only a failed commit fills reason; after an
  // exception in the body it stays empty and the dialog shows the general text alone.
  if (written && !out.commit()) {
    ThreadRecord* r = find_thread_record(-1);
    if (r->log_file) std::fprintf(r->log_file, "%s: %s\n", file_name.c_str(), out.error_text());
    // The message says which file could not be finished and why (a full disk).
    reason.concat(" ", file_name.c_str(), ": ", out.error_text());
    written = false;
  }
  // A file that could not be written whole is not left behind, so the next run never reads
  // a truncated mesh.
  if (!written) {
    out.discard();
    BString text;
    text.concat(export_failed, reason.c_str());
    Dialog::askok(nullptr, nullptr, text.c_str(), 0, false);
  }
  log_timing("Timing: Total Export Time= %d ms\n", start);
}

// Writes the heading and the values, then the mesh controls, and hands over to the domain and mesh
// writers. It needs out_file set and a mesh present, both arranged by transfer_export. The blocks
// state their row count in the heading, so a change to a loop must keep the two equal.
void DataExport::write_transfer_body(Evaluator* eval) {
  PDEData& P = *problem;
  FILE* f = out_file;
  CompMesh& M = *P.mesh;
  const Domain* D = P.domain;
  Numbers num;
  const int dim = P.dimension;
  std::fprintf(f, " Varnoke %s Transfer File\n", version_word(transfer_version));
  std::fprintf(f, " %d DIMENSIONS\n", dim);
  for (int k = 1; k <= dim; ++k) {
    static const char* const fallback[4] = {"", "x", "y", "z"};
    const char* name = k <= P.coordinate_names.length() ? P.coordinate_names[k].c_str()
                       : D                              ? D->coordinate_name(k)
                                                        : fallback[k];
    std::fprintf(f, " %s\n", name);
  }
  const BasisDescriptor* basis = M.basis;
  // XBASIS describes the geometry: gbasis for a curved mesh that has one, otherwise lbasis.
  const BasisDescriptor* xbasis = M.curved && M.gbasis ? M.gbasis : M.lbasis;
  std::fprintf(f, " %d BASIS %s\n", basis ? basis->id : 0, basis ? basis->name : "no_basis");
  std::fprintf(f, " %d CELLDOF\n", basis ? basis->Ndof : 0);
  std::fprintf(f, " %d XBASIS %s\n", xbasis ? xbasis->id : 0, xbasis ? xbasis->name : "no_basis");
  std::fprintf(f, " %d MATERIALS\n", material_count());
  std::fprintf(f, " %d NGRID\n", P.settings.NGRID);
  // The growth factors are stored as whole 1024ths with the rest cut off, so 1.5 is written as
  // 1536.
  std::fprintf(f, " 5 FLAGS %d %d %d %d %d\n", P.settings.CURVEGRID ? 1 : 0, P.settings.CURVEALL ? 1 : 0,
               static_cast<int>(P.GROW2D * 1024), static_cast<int>(P.GROW3D * 1024), axis_code(P.cylinder_axis));
  std::fprintf(f, " %d MESHDOF\n", M.meshdof);
  if (P.time_dependent) {
    std::fprintf(f, " TIME =%s\n", num.twelve(P.current_time));
    std::fprintf(f, " DELTAT =%s\n", num.twelve(P.dt_try));
  }
  // The values: fields get coefficients below, constants their value here.
  const int nvalues = exprs.length;
  // One flag per expression, one-based. write_transfer uses the same flags to choose the
  // coefficient columns, so both must see the same exprs in the same order.
  BVector isfield;
  isfield.resize(nvalues, nvalues);
  std::fprintf(f, " %d VARIABLES\n", nvalues);
  {
    Modifier m(&P);
    for (int k = 1; k <= nvalues; ++k) {
      Tree* tree = exprs[k];
      if (tree) Classifier::classify_rhs(m, tree);
      isfield[k] = tree && Classifier::is_field_value(m, tree) ? 1 : 0;
      put_name(f, k <= expr_names.length() ? expr_names[k].c_str() : "");
      // A constant carries its value on the name line and a field has the bare name. A missing
      // expression counts as a constant and, like a constant without an evaluator, is written as
      // 0.
      if (!isfield[k]) std::fprintf(f, " =%s ", num.twelve_trimmed(eval && tree ? eval->eval_root(tree) : 0));
      std::fputc('\n', f);
    }
  }
  std::fprintf(f, " %d MESHCONTROLS 4 %g\n", static_cast<int>(P.mesh_controls.size()), P.settings.ZCURVATURE);
  for (const PDEData::MeshControl& c : P.mesh_controls)
    std::fprintf(f, " %d %d %d %d%s\n", static_cast<int16_t>(c.region), static_cast<int16_t>(c.loop),
                 static_cast<int16_t>(c.layer), static_cast<int16_t>(c.surface), num.twelve_trimmed(c.value));
  const int64_t start = global_data().clock_ms();
  write_domain_blocks();
  log_timing("Timing: Domain Data Time= %d ms\n", start);
  write_transfer(isfield, eval);
}

// Writes joints, edges, faces (3D only) and regions in that order. A missing domain or list still
// gives a heading, with count 0.
void DataExport::write_domain_blocks() {
  PDEData& P = *problem;
  FILE* f = out_file;
  const Domain* D = P.domain;
  const CompMesh& M = *P.mesh;
  const int njoints = D && D->joints ? D->joints->count : 0;
  std::fprintf(f, " %d JOINTS {#,image,node,sheet,alive,(spaces)}\n", njoints);
  for (int j = 1; j <= njoints; ++j) {
    const Joint& J = (*D->joints)[j];
    int node = 0;
    // Takes the lowest-numbered mesh node that sits on joint j, or 0 when there is none. The scan
    // restarts for each joint, so its cost grows with joints times nodes.
    for (int n = 1; n <= M.nnodes && !node; ++n)
      if (M.nodekind[n] == EntityKind::Joint && M.nbdid[n] == j) node = n;
    std::fprintf(f, " %d %d %d %d %d", j, J.pimage, node, J.sheets.length > 0 ? static_cast<int>(J.sheets[1]) : 0,
                 static_cast<int>(J.alive));
    put_spaces(f, J.spaces);
  }
  Numbers num;
  const int nedges = D && D->edges ? D->edges->count : 0;
  std::fprintf(f,
               " %d EDGES {#,base,j1,j2,image,sheet,layer,alive,feature,jump,[shape,[ctrx,ctry,rotx,roty]],names,"
               "(spaces)}\n",
               nedges);
  for (int e = 1; e <= nedges; ++e) {
    const Edge& E = (*D->edges)[e];
    // An edge without a base entry is written as its own base.
    std::fprintf(f, " %d %d %d %d %d %d %d %d %d %d ", e, E.base.length > 0 ? static_cast<int>(E.base[1]) : e,
                 E.start, E.end, E.pimage, E.sheet, E.layer, (E.flags & edge_alive) ? 1 : 0,
                 (E.flags & edge_feature) ? 1 : 0, (E.flags & edge_jump) ? 1 : 0);
    // The type goes first because it decides the length of the row: arc_edge and erc_edge are
    // followed by four more numbers, the others go straight on to the names.
    if (transfer_version >= 8) {
      std::fprintf(f, "%d ", E.type);
      if (E.type == arc_edge || E.type == erc_edge) {
        std::fprintf(f, "%s ", num.twelve(E.arc.centre.x));
        std::fprintf(f, "%s ", num.twelve(E.arc.centre.y));
        std::fprintf(f, "%s ", num.twelve(E.arc.tilt_cos));
        std::fprintf(f, "%s ", num.twelve(E.arc.tilt_sin));
      }
    }
    for (int k = 1; k <= E.names.length(); ++k) std::fprintf(f, "\"%s\" ", E.names[k].c_str());
    put_spaces(f, E.spaces);
  }
  if (P.dimension == 3) {
    const int nfaces = D && D->faces ? D->faces->count : 0;
    std::fprintf(f, " %d FACES {#,base,lreg,rreg,image,shape,layer,alive,jump,name,(spaces)}\n", nfaces);
    for (int k = 1; k <= nfaces; ++k) {
      const Face& F = (*D->faces)[k];
      std::fprintf(f, " %d %d %d %d %d %d %d %d %d \"%s\"", k, F.base, F.regions[0], F.regions[1], F.pimage, F.kind,
                   F.layer, static_cast<int>(F.alive), static_cast<int>(F.jump), F.name.c_str());
      put_spaces(f, F.fspaces);
    }
  }
  const int nregions = D && D->regions ? D->regions->count : 0;
  std::fprintf(f, " %d REGIONS {#,base,layer,mat,alive,name,(spaces)}\n", nregions);
  for (int r = 1; r <= nregions; ++r) {
    const Region& R = (*D->regions)[r];
    // The number is the tag if there is one, then the base region, then the list position. Region
    // 7 with tag 0 and base 3 is written as 3, so the first column need not be unique or in order.
    const int id = R.tag >= 1 ? R.tag : R.base_region > 0 ? R.base_region : r;
    const int alive = R.kind == includereg && !R.void_flag ? 1 : 0;
    std::fprintf(f, " %d %d %d %d %d \"%s\"", id, R.base_region, R.layer, R.material, alive, R.name.c_str());
    put_spaces(f, R.spaces);
  }
}

// Writes nodes, sides, legs and cells, then the field coefficients, histories and borders, and
// closes the file. SIDES and LEGS are left out when the mesh has no valid numbering for them,
// whereas the CELLS rows keep their columns and fill them with zeros.
void DataExport::write_transfer(const BVector& isfield, Evaluator* eval) {
  PDEData& P = *problem;
  FILE* f = out_file;
  CompMesh& M = *P.mesh;
  Numbers num;
  const int dim = M.dim > 0 ? M.dim : P.dimension;
  const BasisDescriptor* basis = M.basis;
  // Without a basis the slot counts are all 0, and the coefficient columns disappear from rows and
  // headings alike.
  const int nodec = basis ? basis->Nodec : 0, sidec = basis ? basis->Sidec : 0;
  const int legc = basis ? basis->Legc : 0, cellc = basis ? basis->Cellc : 0;
  // A slot or entity beyond the end of the list is written as 0, which keeps the number of columns
  // fixed.
  auto put_cofs = [&](const LVector2& list, int slots, int entity) {
    for (int slot = 1; slot <= slots; ++slot) {
      const int c = slot <= list.length && entity <= list[slot].length ? list[slot][entity] : 0;
      put_int(f, c);
    }
  };
  // The long blocks are formatted in chunks on the team and written in row order.
  ServiceThreadVector* team = P.service_team;
  // The same rule as put_cofs, for rows built by write_rows. Those callbacks may run on several
  // threads at once, so they must write only to their own RowText; num and put_cofs belong to the
  // serial parts.
  auto row_cofs = [](RowText& t, const LVector2& list, int slots, int entity) {
    for (int slot = 1; slot <= slots; ++slot)
      t.put_int(slot <= list.length && entity <= list[slot].length ? list[slot][entity] : 0);
  };
  int64_t start = global_data().clock_ms();
  std::fprintf(f, " %d NODES {#,%dpos,kind,nbdid,%dcofs}\n", M.nnodes, dim, nodec);
  write_rows(f, team, M.nnodes, [&](RowText& t, int n) {
    const DPoint3& p = M.pos[n];
    t.put_int(n);
    t.put(' ');
    for (int k = 1; k <= dim; ++k) t.put_word(t.twelve(k == 1 ? p.x : k == 2 ? p.y : p.z));
    t.put_int(M.nodekind[n]);
    t.put_int(M.nbdid[n]);
    row_cofs(t, M.nodecoflist, nodec, n);
    t.put('\n');
  });
  log_timing("Timing: Node Data Time= %d ms\n", start);
  const bool sides = dim >= 2 && M.validsides;
  if (sides) {
    start = global_data().clock_ms();
    const int refs = M.validsiderefs ? 1 : 0;
    const int images = M.imaging ? 1 : 0;
    const int bulges = dim == 2 ? 2 : 0;
    std::fprintf(f, " %d SIDES %d %d {#,flags(kind,jbc,pbc,warp),sbdid,[%dbulge],[sref],[image],%dcofs}\n",
                 M.nsides, refs, images, bulges, sidec);
    write_rows(f, team, M.nsides, [&](RowText& t, int s) {
      const int fl = M.sideflags[s];
      // Bits 1, 2 and 4 hold warped, PBC and JBC, and the kind starts at 16. A warped PBC side of
      // kind 3 gives 1 + 2 + 48 = 51.
      const int flags = ((fl & SideFlag::WARPED) ? 1 : 0) + ((fl & SideFlag::PBC) ? 2 : 0) +
                        ((fl & SideFlag::JBC) ? 4 : 0) + 16 * M.sidekind[s];
      t.put_int(s);
      t.put_int(flags);
      t.put_int(static_cast<int>(M.sbdid[s]));
      if (bulges && M.curved) {
        const DPoint3 b = s <= M.bulge.length ? M.bulge[s] : DPoint3{};
        t.put_word(t.twelve_trimmed(b.x));
        t.put_word(t.twelve_trimmed(b.y));
      }
      if (refs) t.put_int(s <= M.srefnode.length ? static_cast<int>(M.srefnode[s]) : 0);
      if (images) t.put_int(s <= M.sideimage.length ? static_cast<int>(M.sideimage[s]) : 0);
      row_cofs(t, M.sidecoflist, sidec, s);
      t.put('\n');
    });
    log_timing("Timing: Side Data Time= %d ms\n", start);
  }
  if (dim == 3 && M.validlegs) {
    start = global_data().clock_ms();
    const int refs = M.validlegrefs ? 1 : 0;
    std::fprintf(f, " %d LEGS %d {#,flags(kind,warp),lbdid,[3bulge],[lref],%dcofs}\n", M.nlegs, refs, legc);
    for (int g = 1; g <= M.nlegs; ++g) {
      // Packed like the side flags but without the two condition bits: a warped leg of kind 2
      // gives 33.
      const int flags = ((M.legflags[g] & LegFlag::WARPED) ? 1 : 0) + 16 * M.legkind[g];
      std::fprintf(f, " %d %d %d", g, flags, static_cast<int>(M.lbdid[g]));
      if (M.curved) {
        // The bulge array is indexed by leg here and by side in the 2D block above. An entry
        // beyond its end counts as no bulge.
        const DPoint3 b = g <= M.bulge.length ? M.bulge[g] : DPoint3{};
        std::fprintf(f, "%s ", num.twelve_trimmed(b.x));
        std::fprintf(f, "%s ", num.twelve_trimmed(b.y));
        std::fprintf(f, "%s ", num.twelve_trimmed(b.z));
      }
      if (refs) put_int(f, g <= M.lrefnode.length ? static_cast<int>(M.lrefnode[g]) : 0);
      put_cofs(M.legcoflist, legc, g);
      std::fputc('\n', f);
    }
    log_timing("Timing: Leg Data Time= %d ms\n", start);
  }
  start = global_data().clock_ms();
  // A triangle has 3 sides, a tetrahedron 4 sides and 6 legs. In 1D both counts are 0, so the cell
  // rows carry no side, leg or neighbour columns.
  const int per_cell_sides = dim >= 2 ? dim + 1 : 0;
  const int per_cell_legs = dim == 3 ? 6 : 0;
  std::fprintf(f, " %d CELLS {#,flags(warp,bound),%dnodes,%dsides,%dlegs,%dnabors,reg,mat,%dcof}\n", M.ncells,
               dim + 1, per_cell_sides, per_cell_legs, per_cell_sides, cellc);
  // Rows are not filtered by cell_live, so the numbers run from 1 to ncells as the heading says.
  write_rows(f, team, M.ncells, [&](RowText& t, int c) {
    const int fl = M.cellflags[c];
    t.put_int(c);
    // The bit order differs from sides and legs: here bounding is 1 and warped is 2.
    t.put_int(((fl & CellFlag::BOUNDING) ? 1 : 0) + ((fl & CellFlag::WARPED) ? 2 : 0));
    for (int v = 1; v <= dim + 1; ++v) t.put_int(static_cast<int>(M.nodix(c, v)));
    if (per_cell_sides && M.validsides)
      for (int k = 1; k <= per_cell_sides; ++k) t.put_int(static_cast<int>(M.sidix(c, k)));
    else
      for (int k = 1; k <= per_cell_sides; ++k) t.put(" 0");
    if (per_cell_legs && M.validlegs)
      for (int k = 1; k <= per_cell_legs; ++k) t.put_int(static_cast<int>(M.legix(c, k)));
    else
      for (int k = 1; k <= per_cell_legs; ++k) t.put(" 0");
    for (int k = 1; k <= per_cell_sides; ++k) t.put_int(static_cast<int>(M.nabor(c, k)));
    t.put_int(M.cellreg[c]);
    t.put_int(M.cellmat[c]);
    row_cofs(t, M.cellcoflist, cellc, c);
    t.put('\n');
  });
  log_timing("Timing: Cell Data Time= %d ms\n", start);
  P.tick();

  // Coefficients, material by material: a coefficient shared by two materials appears in
  // both blocks, each time with the values of that material's cells.
  bool any_field = false;
  for (int k = 1; k <= isfield.length; ++k) any_field = any_field || isfield[k];
  if (any_field && eval) {
    DVector2 tcof, tnodal;
    tcof.name = "tcof";
    tnodal.name = "tnodal";
    // Only the field columns are given meshdof entries, so code that indexes tnodal has to test
    // isfield first. These arrays and didcof are reused from one material to the next.
    tnodal.Resize(exprs.length, exprs.length);
    for (int k = 1; k <= exprs.length; ++k)
      if (isfield[k]) tnodal[k].resize(M.meshdof, M.meshdof);
    BitVector didcof;
    didcof.name = "didcof";
    didcof.resize(M.meshdof, M.meshdof);
    const int materials = material_count();
    for (int k = 1; k <= materials; ++k) {
      // The count is printed before the rows, so it must equal the number of bits set in didcof.
      // With coefficients 2 and 5 marked, the heading says 2 and the loop over meshdof writes just
      // those two rows. A material without coefficients gets no block.
      const int count = build_transfer_data(k, didcof, tcof, tnodal, isfield, eval);
      if (count <= 0) continue;
      std::fprintf(f, " %d COEFFICIENTS %d\n", count, k);
      write_rows(f, team, M.meshdof, [&](RowText& t, int l) {
        if (!didcof.test(l)) return;
        t.put_int(l);
        t.put(' ');
        for (int v = 1; v <= exprs.length; ++v)
          if (isfield[v]) t.put_word(t.twelve(tcof[v][l]));
        t.put('\n');
      });
    }
  }
  transfer_histories(P, f);
  // The border blocks belong to version 8 and later. The cutoff for the scales is relative to the
  // largest domain extent and becomes 0 when there is no domain.
  if (transfer_version >= 8) {
    const double size = P.domain ? P.domain->tolerances.bounds.largest : 0;
    const double threshold = size * cutoff_factor;
    std::fprintf(f, " %d BORDERS\n", M.borders.length);
    for (int b = 1; b <= M.borders.length; ++b) {
      const LDVector& border = M.borders[b];
      const int count = border.length;
      std::fprintf(f, " %d BNODES %d\n", count, b);
      for (int i = 1; i <= count; ++i) {
        put_int(f, static_cast<int>(border.keys[i]));
        // Breaks after 20 keys and after the last one, so 45 keys take lines of 20, 20 and 5.
        if (i % 20 == 0 || i == count) std::fputc('\n', f);
      }
      // An empty border never enters the loop, so its blank line is written here.
      if (count == 0) std::fputc('\n', f);
      std::fprintf(f, " %d BSCALE %d\n", count, b);
      std::vector<double> scales(static_cast<size_t>(count));
      // Shifts the one-based border values into the zero-based array write_scale_runs expects; the
      // order stays that of the keys, which ties each scale to its node.
      for (int i = 1; i <= count; ++i) scales[static_cast<size_t>(i - 1)] = border.values[i];
      write_scale_runs(f, scales.data(), count, threshold);
    }
  }
  // The end mark has to remain the last output, after the optional blocks.
  std::fputs("0 ENDFILE\n", f);
}

// Collects the field values of material k at the points of its coefficients, converts them to the
// power basis in tcof and returns how many coefficients were set. didcof is a result too: the
// caller uses it to pick the rows. The team version is tried first and a negative count selects
// the serial loop.
int DataExport::build_transfer_data(int k, BitVector& didcof, DVector2& tcof, DVector2& tnodal,
                                    const BVector& isfield, Evaluator* eval) {
  TraceGuard trace(find_thread_record(-1), "DataExport::build_transfer_data");
  CompMesh& M = *problem->mesh;
  didcof.clear();
  // Clears what the previous material left, which would otherwise enter this material's
  // conversion.
  for (int v = 1; v <= tnodal.length; ++v) tnodal[v].fill(0.0);
  eval->set_mesh(M);
  CellElement& e = *eval->cell;
  const BasisDescriptor* basis = M.basis;
  // Zero is a valid answer, meaning the material has no coefficients; only a negative count starts
  // the serial loop.
  int count = team_transfer_data(k, didcof, tnodal, isfield, eval);
  const bool serial = count < 0;
  if (serial) {
    // The serial loop from the start: it rewrites every entry the team may have reached.
    didcof.clear();
    count = 0;
  }
  for (int c = 1; serial && c <= M.ncells; ++c) {
    if (!M.cell_live(c) || M.cellmat[c] != k) continue;
    // The element has to be loaded before ecofix and region are read, since both describe the
    // current cell.
    M.load_element(e, c);
    for (int j = 1; j <= basis->Ndof; ++j) {
      const int l = e.ecofix[j];
      // The first live cell of the material that holds a coefficient supplies its value, and later
      // cells skip it. For an expression that jumps between cells the lowest cell number therefore
      // decides. Numbers outside 1 to meshdof are passed over.
      if (l < 1 || l > M.meshdof || didcof.test(l)) continue;
      // The table holds five entries per point and j starts at 1, so the first point is at offset
      // 5. The cut plane normal is set again after each move.
      eval->point->set_reference(basis->points + 5 * j);
      if (plotbase && plotbase->oncutplane) eval->point->set_normal(plotbase->cutplane.N);
      for (int v = 1; v <= exprs.length; ++v) {
        if (!isfield[v]) continue;
        double value = eval->eval_root(value_tree(v, e.region));
        // Tiny magnitudes become a true zero: 4e-310, which a double holds only with reduced
        // precision, is stored as 0.
        if (std::fabs(value) < 1e-300) value = 0;
        tnodal[v][l] = value;
      }
      didcof.set(l);
      ++count;
    }
  }
  // Runs after either path, because the conversion needs the complete nodal values of the
  // material.
  M.convert_to_power_basis(e, tcof, tnodal, k, problem->service_team);
  return count;
}
