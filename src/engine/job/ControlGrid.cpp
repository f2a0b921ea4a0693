// The grid stage: settles the stage's controls and curved-cell switches, sizes the solution
// storage, re-reads the saved initial mesh of an earlier run or builds the domain and meshes
// it, then builds the point finder, the mesh's solution lists and the coefficient numbering.
#include <algorithm>
#include <cstdio>
#include <memory>

#include <unistd.h>

#include "base/RTException.h"
#include "base/ServiceThreadVector.h"
#include "base/ProgramLog.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/DomainSpec.h"
#include "domain/Region.h"
#include "eval/SolutionSet.h"
#include "job/Control.h"
#include "job/JobState.h"
#include "job/MeshSignature.h"
#include "job/PDEThread.h"
#include "mesh/CompMesh.h"
#include "meshgen/MeshGeneration.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "problem/Transfer.h"
#include "script/PDEParserData.h"
#include "solve/CGSolve.h"
#include "solve/StageTiming.h"
#include "script/ParseValue.h"
#include "symbolic/Formulas.h"
#include "symbolic/Modifier.h"

namespace {

// Mesh-control defaults for values the script left at 0.
constexpr double default_aspect = 2.0;
constexpr double default_grow = 0.25;
constexpr double default_gridarc = 25;
constexpr int default_ngrid[4] = {20, 100, 20, 12};  // by dimension
constexpr double default_mergerr = 0.01;
constexpr double default_overshoot = 1e-4, default_eigen_overshoot = 1e-6;
constexpr double default_degradecg = 100;
constexpr double changelim_time = 0.5, changelim_steady = 2.0;
constexpr int base_status_bits = 15, time_status_bit = 16;

// The reference cell's centre by dimension, barycentric: a line, a triangle (the third
// coordinate 1 - 1/3 - 1/3 as the other two leave it), a tetrahedron for every other dimension.
struct CellCentres {
  double line[5] = {0.5, 0.5, 0, 0, 0};
  double triangle[5] = {1.0 / 3, 1.0 / 3, 1.0 - 1.0 / 3 - 1.0 / 3, 0, 0};
  double tetrahedron[5] = {0.25, 0.25, 0.25, 0.25, 0};
};
const CellCentres cell_centres;

// The labels of a time-dependent variable's six entries: current, three earlier levels, and
// the time derivatives of the current and previous levels.
constexpr const char* time_entry_suffix[6] = {".P", ".N", ".M", ".L", ".T", ".TN"};

// Field variables (the variable list holds the globals too).
int field_count(const PDEData& p) {
  int n = 0;
  for (int i = 1; i <= p.variables.count(); ++i)
    if (p.variables[i].type != 2) ++n;
  return n;
}

// The record's mesh, made on the first grid stage of the record.
CompMesh& record_mesh(PDEData* p) {
  if (!p->own_mesh) p->own_mesh.reset(new CompMesh(p));
  p->mesh = p->own_mesh.get();
  p->mesh->domain = p->domain;
  return *p->mesh;
}

// A solution set of the problem's layout, made when absent and sized (contents kept).
SolutionSet& solution_set(std::unique_ptr<SolutionSet, StageRelease>& slot, PDEData* p, int fields,
                          int globals, bool rates, const char* name) {
  if (!slot) slot.reset(new SolutionSet());
  slot->setup_named(fields, globals, rates, &p->vcofnum, name);
  return *slot;
}

constexpr const char no_region_text[] = "No REGION in BOUNDARIES: the domain holds nothing to mesh";

// A domain without a single REGION (only features, exclusions or nothing at all) would mesh
// to no cells and "solve" nothing; unless a mesh is read from a transfer file that is a
// script error at its BOUNDARIES.
void require_region(PDEData* p, const Domain& domain) {
  if (p->transfer_mesh) return;
  if (domain.regions)
    for (int r = 1; r <= domain.regions->count; ++r)
      if ((*domain.regions)[r].kind == includereg) return;
  if (p->parser_data && p->parser_data->has_boundaries) Parse_Error(p->parser_data->boundaries_where, no_region_text);
  Exec_Error(no_region_text);
}

// Meshing by dimension; the mesher's result.
int generate(PDEData* p, CompMesh& mesh) {
  Domain* domain = p->domain;
  switch (p->dimension) {
    case 1: {
      if (!domain) Exec_Error("No domain to mesh");
      require_region(p, *domain);
      Modifier context(p, 0);
      domain->phoney_sheets(context);
      domain->build_1d_domain();
      return MeshGeneration::grid1d(mesh);
    }
    case 2: {
      if (!domain) Exec_Error("No domain to mesh");
      require_region(p, *domain);
      Modifier context(p, 0);
      domain->phoney_sheets(context);
      domain->build_2d_domain();
      const int result = MeshGeneration::grid2d(mesh);
      mesh.build_jnodelist();
      mesh.build_enodelist();
      return result;
    }
    case 3: {
      // An imported OBJ surface is its own 3D domain.
      if (p->obj_mesh_import && p->obj_data) {
        const int result = MeshGeneration::build_obj_mesh(mesh);
        mesh.build_jnodelist();
        mesh.build_enodelist();
        return result;
      }
      // The layered record becomes the 3D domain: sheet and layer domains, the
      // surface step of every sheet, the continuity check, then D3 (held by the record;
      // the layered record stays the problem's layered domain).
      if (DomainSpec* spec = p->layered_domain) {
        if (!p->evaluator) Exec_Error("No evaluator for the 3D domain build");
        require_region(p, *spec);
        Modifier context(p, 0);
        spec->prepare_sheets(context, *p->evaluator);
        for (int s = 1; s <= spec->sheetdomains.count; ++s) spec->domain_surface(s, *p->evaluator);
        spec->tolerances.bounds.update();
        spec->sheet_continuity(*p->evaluator);
        domain = &spec->build_3d_domain(*p->evaluator);
        mesh.domain = domain;
      }
      const int result = MeshGeneration::grid3d(mesh);
      if (domain && domain->regions) p->region_count = domain->regions->count;
      mesh.build_jnodelist();
      mesh.build_enodelist();
      return result;
    }
    default:
      Exec_Error("ILLEGAL DIMENSION");  // refused before any work (do_gridgen)
  }
}

// The saved initial mesh of an earlier run, taken as the problem's transfer mesh when it is
// there and was saved for the same domain and mesh controls.
void read_saved_mesh(PDEData* p) {
  PDEThread* job = p->thread;
  FILE* debug = job ? job->debug_file() : nullptr;
  if (!p->AUTOMESH || p->STAGEGRID) {
    if (debug) fputs(Control::no_autoread, debug);
    return;
  }
  const BString path = Control::output_path(p, Control::initial_mesh_suffix);
  BString found;
  if (job) {
    if (!job->find_file(path, found)) return;
  } else {
    if (access(path.c_str(), R_OK) != 0) return;
    found = path;
  }
  // A mesh saved for other geometry or other mesh controls would be silently wrong here.
  if (!MeshSignature::matches(*p, found)) {
    if (p->job_log) p->job_log(Control::saved_mesh_changed);
    return;
  }
  // Read as a mesh transfer that may fail: a damaged or unreadable file is logged and the
  // mesh is generated. It goes into the auto-read slot, which the mesh drivers try on a
  // scratch mesh and drop when the file does not fit the domain.
  if (!p->parser_data || p->auto_mesh) return;
  ParseValue item;
  if (p->parser_data->transferer(item, found, &p->auto_mesh, 0, true)) {
    if (Transfer* t = p->transfers.at(item.integer)) t->automatic = 1;
  } else if (debug) {
    fprintf(debug, "%s%s\n", Control::saved_mesh_unread, found.c_str());
  }
}

}  // namespace

namespace Control {

BString output_path(PDEData* p, const char* suffix) {
  BString path;
  path.concat(p->outdir.c_str(), p->problem_name, suffix);
  return path;
}

void bind_evaluator(PDEData* p) {
  if (p->evaluator) return;
  if (!p->handle && p->thread) p->handle = &p->thread->problem;
  p->own_evaluator.reset(new Evaluator());
  p->own_evaluator->bind(p->handle);
  p->evaluator = p->own_evaluator.get();
}

int do_gridgen(PDEData* p) {
  TraceGuard trace(find_thread_record(-1), "Control::do_gridgen");
  if (p->dimension < 1 || p->dimension > 3) {
    char text[64];
    snprintf(text, sizeof text, illegal_dimension, p->dimension);
    Exec_Error(text);
  }
  bind_evaluator(p);
  CompMesh& mesh = record_mesh(p);
  const int stage = p->stage;
  mesh.debug_refine = static_cast<uint8_t>(p->settings.getdbflag("REFINE", stage));
  mesh.debug_compmesh = static_cast<uint8_t>(p->settings.getdbflag("COMPMESH", stage));
  mesh.debug_coefficients = static_cast<uint8_t>(p->settings.getdbflag("COEFFICIENTS", stage));
  mesh.set_basis(p->dimension, 1, 1);
  apply_loads(p, base_loads);
  apply_loads(p, select_loads);
  check_select_override(p);
  p->working_order = order_selection(p);
  // Curved cells need a basis of order 2 or more.
  uint8_t& curvegrid = p->settings.CURVEGRID;
  uint8_t& curveall = p->settings.CURVEALL;
  if (curvegrid && p->working_order < 2) {
    curvegrid = 0;
    mesh.curvegrid = 0;
    curveall = 0;
  } else if (curvegrid) {
    mesh.curvegrid = 1;
  } else {
    mesh.curvegrid = 0;
    if (p->working_order <= 1) curveall = 0;
  }
  mesh.curveall = curveall;
  if (p->settings.adjustments_given) p->reconnect = 1;
  mesh.reconnect = p->reconnect;
  sizes(p);
  read_saved_mesh(p);
  p->mesh_imported = 0;
  int result;
  try {
    const StageTiming timing(*p, "Mesh Generation");
    result = generate(p, mesh);
  } catch (const RTException& e) {
    PDEThread* job = p->thread;
    log_line(gridgen_catch, e.category(), static_cast<const void*>(e.message()),
             static_cast<const void*>(e.traceback()),
             static_cast<const void*>(job ? job->debug_file() : nullptr));
    p->AUTOTRANSFER = 0;
    throw;
  } catch (...) {
    p->AUTOTRANSFER = 0;
    throw;
  }
  if (p->job_log) p->job_log(p->mesh_imported ? mesh_imported : mesh_generated);
  mesh.bounding_box();
  {
    const StageTiming timing(*p, "Mesh Finder");
    mesh.finder.build_finder(mesh, "Initial");
  }
  ulinks(p);
  {
    const StageTiming timing(*p, "Mesh Coefficients");
    mesh.build_coefficients();
  }
  // A parse-only run writes no files.
  const bool parse_only = p->thread && p->thread->options.parse_only;
  // An imported mesh is the saved one already: the dump of the earlier run stays as it is.
  if (!p->transfer_mesh && !p->transfer_values && !p->mesh_imported && !parse_only) {
    const StageTiming timing(*p, "Mesh Dump");
    mesh_dump(p);
  }
  return result;
}

bool sizes(PDEData* p) {
  TraceGuard trace(find_thread_record(-1), "Control::sizes");
  check_select_override(p);
  SelectorSettings& s = p->settings;
  const int d = p->dimension;
  if (s.ASPECT == 0) s.ASPECT = default_aspect;
  if (p->GROW3D == 0) p->GROW3D = default_grow;
  if (p->GROW2D == 0) p->GROW2D = d == 3 ? p->GROW3D : default_grow;
  if (s.GRIDARC == 0) s.GRIDARC = default_gridarc;
  if (s.NGRID == 0) s.NGRID = default_ngrid[d >= 1 && d <= 3 ? d : 0];
  if (s.MERGERR < 0) s.MERGERR = default_mergerr;
  if (p->domain && p->domain->regions) p->region_count = std::max(1, p->domain->regions->count);
  p->param_count = p->formulas ? p->formulas->params.count : 0;
  // Curved cells follow curved boundaries, or every boundary with CURVEALL.
  p->geometric_order = 1;
  if (s.CURVEGRID) {
    const bool curved = (p->domain && p->domain->curved) || (p->mesh && p->mesh->curveall);
    p->geometric_order = curved ? 2 : 1;
  }
  if (p->mesh) p->mesh->set_basis(d, p->working_order, p->geometric_order);
  p->working_gridlimit = s.GRIDLIMIT;
  p->variable_count = field_count(*p);
  p->global_count = p->variables.count() - p->variable_count;
  p->var_global_count = p->variable_count + p->global_count;
  p->kval_count = p->constraint_count;
  // One class per field variable, per global and per constraint value.
  p->class_count = p->var_global_count + p->kval_count;
  const double* centre = d == 1 ? cell_centres.line : d == 2 ? cell_centres.triangle : cell_centres.tetrahedron;
  std::copy(centre, centre + 5, p->cell_centre);
  // Grown, contents kept.
  p->bige.resize(std::max<size_t>(p->bige.size(), p->class_count + 1), 0.0);
  p->rnorm.resize(std::max<size_t>(p->rnorm.size(), p->class_count + 1), 0.0);
  p->kval.resize(std::max<size_t>(p->kval.size(), p->kval_count + 1), 0.0);
  p->status_bits = base_status_bits;
  const int fields = p->variable_count, globals = p->global_count;
  p->CHANGELIM = p->settings.loaded(SelectorSettings::changelim_setting, p->CHANGELIM);
  if (p->time_dependent) {
    solution_set(p->usetl, p, fields, globals, true, "usetl");
    solution_set(p->usetm, p, fields, globals, true, "usetm");
    solution_set(p->usetn, p, fields, globals, true, "usetn");
    solution_set(p->uset, p, fields, globals, true, "uset");
    p->older_solutions[0] = p->usetn.get();
    p->older_solutions[1] = p->usetm.get();
    p->older_solutions[2] = p->usetl.get();
    if (p->CHANGELIM < 0) p->CHANGELIM = changelim_time;
    p->status_bits |= time_status_bit;
  } else if (s.MODES > 0) {
    p->working_subspace = s.SUBSPACE > 0 ? s.SUBSPACE : std::min(2 * s.MODES, s.MODES + 8);
    p->eigen_real.assign(p->working_subspace + 1, 0.0);
    p->eigen_imag.assign(p->working_subspace + 1, 0.0);
    if (!p->eigu) p->eigu.reset(new SolutionSetList());
    if (p->eigu->count != p->working_subspace) {
      p->eigu->destroy();
      p->eigu->create(p->working_subspace);
    }
    p->eigu->setup_all_named(fields, globals, false, &p->vcofnum, "eigu");
    solution_set(p->uset, p, fields, globals, false, "uset");
    if (p->CHANGELIM < 0) p->CHANGELIM = changelim_steady;
  } else {
    solution_set(p->uset, p, fields, globals, false, "uset");
    // An iterated block keeps the values of its variables between passes.
    if (!p->iteration_groups.empty()) CGSolve::analyze_iterations(*p);
    if (p->CHANGELIM < 0) p->CHANGELIM = changelim_steady;
  }
  p->current_solution = p->uset.get();
  if (p->end_time == 0) p->end_time = p->largest_plot_time;
  if (s.OVERSHOOT <= 0) s.OVERSHOOT = s.MODES > 0 ? default_eigen_overshoot : default_overshoot;
  if (s.DEGRADECG < 0) s.DEGRADECG = default_degradecg;
  // The desktop's side panel shows the widgets of this kind of run and the worker count.
  if (!p->console && p->side_panel)
    SidePanel::resizesidepanel(p->side_panel, p->status_bits, p->service_team ? p->service_team->count() : 0);
  return true;
}

void ulinks(PDEData* p) {
  TraceGuard trace(find_thread_record(-1), "Control::ulinks");
  CompMesh& mesh = *p->mesh;
  const int n = p->variable_count;
  mesh.firstu.resize(n, 0);
  for (int i = 1; i <= n; ++i) mesh.firstu[i] = 0;
  int entries = 0;
  mesh.ucoflist.resize(0, 0);
  mesh.ucofid.resize(0);
  mesh.ucofnum.resize(0, 0);
  mesh.varno.resize(0, 0);
  // One entry: label, coefficient vector, node count and variable.
  auto add = [&](const BString& label, DVector* coefficients, int variable) {
    ++entries;
    mesh.ucoflist.push(coefficients);
    mesh.ucofid.push(label);
    mesh.ucofnum.push(variable < p->vcofnum.length + 1 ? p->vcofnum[variable] : 0);
    mesh.varno.push(variable);
  };
  if (p->time_dependent) {
    SolutionSet* levels[4] = {p->uset.get(), p->usetn.get(), p->usetm.get(), p->usetl.get()};
    for (int i = 1; i <= n; ++i) {
      mesh.firstu[i] = entries + 1;
      const BString& name = p->variables[i].name;
      DVector* slots[6] = {&levels[0]->nodal[i], &levels[1]->nodal[i], &levels[2]->nodal[i],
                           &levels[3]->nodal[i], &levels[0]->nodal_rates[i],
                           &levels[1]->nodal_rates[i]};
      for (int k = 0; k < 6; ++k) {
        BString label;
        label.concat(name.c_str(), time_entry_suffix[k]);
        add(label, slots[k], i);
      }
    }
    mesh.uav.resize(n, 0);
    for (int i = 1; i <= n; ++i) mesh.uav[i] = 0;
  } else if (p->settings.MODES > 0 && p->eigu) {
    for (int j = 1; j <= p->working_subspace; ++j)
      for (int k = 1; k <= n; ++k) {
        char suffix[16];
        snprintf(suffix, sizeof suffix, "#%d", j);
        BString label;
        label.concat(p->variables[k].name.c_str(), suffix);
        if (j == 1) mesh.firstu[k] = entries + 1;
        add(label, &(*p->eigu)[j].nodal[k], k);
      }
  } else {
    for (int i = 1; i <= n; ++i) {
      mesh.firstu[i] = entries + 1;
      add(p->variables[i].name, &p->uset->nodal[i], i);
    }
  }
}

}  // namespace Control
