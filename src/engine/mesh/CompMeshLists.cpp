// The lists that tie the computational mesh to the domain: the nodes of every joint, the node
// and side chains along every edge, the nodes, sides and legs of every face; the placement of
// joint nodes, the driver that lays out all edges, and the edge node report.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "base/BString.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/Loop.h"
#include "eval/BasisPoint.h"
#include "geometry/DPoint.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "vector/BitVector.h"
#include "vector/DVector.h"

namespace {

constexpr double two_pi = 6.283185307179586;
// Indexed by nodekind, so the order here has to follow the EntityKind values; print_edgenodes
// checks for 0 to 5 before it reads a name.
constexpr const char* kind_names[] = {"Interior", "Joint", "Edge", "Face", "Exterior", "Pboundary"};

int joint_count(const Domain* d) { return d && d->joints ? d->joints->count : 0; }
int edge_count(const Domain* d) { return d && d->edges ? d->edges->count : 0; }
int face_count(const Domain* d) { return d && d->faces ? d->faces->count : 0; }

// Every entry of a list of lists emptied, n entries.
void reset_lists(LVector2& lists, int n, const char* name) {
  lists.name = name;
  if (lists.length != n) lists.Resize(n, std::max(n, 1));
  for (int i = 1; i <= n; ++i) lists[i].length = 0;
}

// The list has to be ascending already. The push only makes room: 4 into 2, 5, 9 moves 9 and 5 up
// one place and lands in slot 2. An equal value goes after those present.
void insert_ascending(LVector& list, int value) {
  int k = list.length;
  list.push(value);
  while (k >= 1 && list[k] > value) {
    list[k + 1] = list[k];
    --k;
  }
  list[k + 1] = value;
}

// The flat-plane sheet S = z + S_c(x, y, 0) of the domain's sheet function, Sz = 1.
void plain_sheet(const Domain* d, int region, const DPoint3& p, double& S, double& Sz) {
  // One Newton step with this S and Sz gives z = p.z - S, minus the sheet value whatever p.z was:
  // with p.z 3 and a sheet value of -5, S is -2 and z becomes 5.
  S = p.z + (d ? d->sheet_value(region, p.x, p.y) : 0.0);
  Sz = 1;
}

// The closest point of a line or circle arc edge; other curves leave the point.
void project_plain(const Edge& e, DPoint3& p) {
  if (!e.joints) return;
  const DPoint3& a = (*e.joints)[e.start].position;
  if (e.type == line_edge) {
    const DPoint3& b = (*e.joints)[e.end].position;
    const double dx = b.x - a.x, dy = b.y - a.y, d2 = dx * dx + dy * dy;
    // The clamp keeps the point between the joints: from (0,0) to (4,0), the point (5,1) has t
    // 1.25, cut to 1, and lands on (4,0). An edge of no length gives its start.
    const double t = d2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / d2, 0.0, 1.0) : 0;
    p.x = a.x + t * dx;
    p.y = a.y + t * dy;
  } else if (e.type == arc_edge && !e.arc.tilted && e.arc.radii.x == e.arc.radii.y) {
    // The point moves along the ray from the centre: with radius 2 about the origin, (3,4) has r 5
    // and goes to (1.2,1.6). At the centre no direction exists and the point stays.
    const double dx = p.x - e.arc.centre.x, dy = p.y - e.arc.centre.y, r = std::hypot(dx, dy);
    if (r > 0) {
      p.x = e.arc.centre.x + e.arc.radii.x * dx / r;
      p.y = e.arc.centre.y + e.arc.radii.x * dy / r;
    }
  }
}

}  // namespace

// Gives live joints one node apiece and lists it under the joint and in free_joint_nodes. A dead
// joint keeps an empty list, and copy_enodelist raises an error for an edge that ends on one.
void CompMesh::assign_joint_nodes() {
  TRACE_ROUTINE("CompMesh::assign_joint_nodes");
  const int nj = joint_count(domain);
  reset_lists(jnodelist, nj, "jnodelist");
  if (!domain) return;
  domain->free_joint_nodes.length = 0;
  for (int j = 1; j <= nj; ++j) {
    Joint& joint = (*domain->joints)[j];
    if (!joint.alive) continue;
    const int n = new_node(joint.position, j);
    jnodelist[j].push(n);
    nodekind[n] = EntityKind::Joint;
    nbdid[n] = j;
    nodescale[n] = joint.spacing;
    insert_ascending(domain->free_joint_nodes, n);
  }
}

// Gathers the lists afresh from the kind and id of live nodes, so a joint split into several nodes
// lists them in ascending order.
void CompMesh::build_jnodelist() {
  TRACE_ROUTINE("CompMesh::build_jnodelist");
  const int nj = joint_count(domain);
  reset_lists(jnodelist, nj, "jnodelist");
  for (int n = 1; n <= nnodes; ++n)
    if (node_live(n) && nodekind[n] == EntityKind::Joint && nbdid[n] >= 1 && nbdid[n] <= nj)
      jnodelist[nbdid[n]].push(n);
}

// Needs jnodelist to be current, since the chains run between joint nodes. Dead edges keep the
// empty list set here.
void CompMesh::build_enodelist() {
  TRACE_ROUTINE("CompMesh::build_enodelist");
  const int ne = edge_count(domain);
  reset_lists(enodelist, ne, "enodelist");
  for (int e = 1; e <= ne; ++e)
    if ((*domain->edges)[e].alive()) one_enodelist(e);
}

// Walks from a node of the start joint over neighbouring nodes, taking links that belong to edge
// e, until it stands on a node of the end joint. The list then runs from start to end with both
// joint nodes in it. If no start node leads through, the failure is logged.
void CompMesh::one_enodelist(int e) {
  TRACE_ROUTINE("CompMesh::one_enodelist");
  if (jnodelist.length == 0 || e < 1 || e > edge_count(domain)) return;
  const Edge& edge = (*domain->edges)[e];
  const int j1 = edge.start, j2 = edge.end;
  if (j1 < 1 || j1 > jnodelist.length || j2 < 1 || j2 > jnodelist.length) return;
  if (enodelist.length < e) enodelist.Resize(e, e);
  LVector& list = enodelist[e];
  const LVector& starts = jnodelist[j1];
  const LVector& ends = jnodelist[j2];
  LVector around;
  std::unordered_set<int> visited;
  // A split joint has several nodes, and perhaps only one leads along this edge, so they are tried
  // in turn with an emptied list.
  for (int t = 1; t <= starts.length; ++t) {
    const int s = starts[t];
    list.length = 0;
    list.push(s);
    visited.clear();
    visited.insert(s);
    int current = s;
    // A chain never revisits a node, so it ends within the node count.
    for (int step = 0; step <= nnodes; ++step) {
      if (ends.find(current)) return;
      node_nabors(around, current);
      int next = 0;
      for (int i = 1; i <= around.length && !next; ++i) {
        const int m = around[i];
        if (m < 1 || m > nnodes || visited.count(m)) continue;
        bool along;
        if (dim == 2) {
          // In 2D the link must be a side that runs along edge e (not a chord of it).
          const int c = common_cell(current, m);
          const int k = c ? side_of_pair(c, current, m) : 0;
          along = k && side_on_edge(c, k, current, m, e);
        } else {
          along = common_edge(current, m) == e;
        }
        if (along) next = m;
      }
      if (!next) break;
      list.push(next);
      visited.insert(next);
      current = next;
    }
  }
  log_line("Failed to connect Edge Nodes on Edge %d Joints (%d,%d)!\n", e, j1, j2);
}

// An e of 0 rebuilds every edge's list, another value just that edge's. Sides follow the order of
// enodelist, which must be built: nodes 4, 9, 6 give the side of 4 and 9, then that of 9 and 6. A
// pair without a common cell adds nothing.
void CompMesh::build_esidelist(int e) {
  TRACE_ROUTINE("CompMesh::build_esidelist");
  const int ne = edge_count(domain);
  esidelist.name = "esidelist";
  if (esidelist.length != ne) esidelist.Resize(ne, std::max(ne, 1));
  const int first = e == 0 ? 1 : e, last = e == 0 ? ne : std::min(e, ne);
  for (int i = first; i <= last; ++i) {
    LVector& sides = esidelist[i];
    sides.length = 0;
    if (i > enodelist.length) continue;
    const LVector& nodes = enodelist[i];
    for (int k = 2; k <= nodes.length; ++k) {
      const int c = common_cell(nodes[k - 1], nodes[k]);
      const int j = c ? side_of_pair(c, nodes[k - 1], nodes[k]) : 0;
      if (j && validsides) sides.push(sidix(c, j));
    }
  }
}

// Boundary nodes come first in a face's list, taken from the edge chains of its loops, followed by
// interior nodes found by spreading inward from them.
void CompMesh::build_fnodelist() {
  TRACE_ROUTINE("CompMesh::build_fnodelist");
  if (enodelist.length == 0) build_enodelist();
  const int nf = face_count(domain);
  reset_lists(fnodelist, nf, "fnodelist");
  BitVector seen;
  LVector around;
  for (int f = 1; f <= nf; ++f) {
    const Face& face = (*domain->faces)[f];
    if (face.merge >= 1) continue;
    seen.resize(nnodes + 1, nnodes + 1);
    seen.clear_all();
    LVector& list = fnodelist[f];
    auto take = [&](int n) {
      // Two edges that meet share a joint node and both chains hold it; seen lets it in once.
      if (n < 1 || n > nnodes || seen.test(n)) return;
      seen.set(n);
      list.push(n);
    };
    for (int l = 1; l <= face.loops.length; ++l) {
      // The sign of a loop or edge number plays no part in which nodes belong to the face.
      const int loop = std::abs(face.loops[l]);
      if (!domain->loops || loop < 1 || loop > domain->loops->count) continue;
      const LVector& edges = (*domain->loops)[loop].edges;
      for (int i = 1; i <= edges.length; ++i) {
        const int e = std::abs(edges[i]);
        if (e < 1 || e > enodelist.length) continue;
        for (int k = 1; k <= enodelist[e].length; ++k) take(enodelist[e][k]);
      }
    }
    // Breadth-first growth over the face's own nodes; the list grows while it is read.
    for (int k = 1; k <= list.length; ++k) {
      node_nabors(around, list[k]);
      for (int i = 1; i <= around.length; ++i) {
        const int m = around[i];
        // Only nodes owned by face f pass, which keeps the growth from spilling over the boundary
        // onto other faces or into the volume.
        if (m >= 1 && m <= nnodes && nodekind[m] == EntityKind::Face && nbdid[m] == f) take(m);
      }
    }
  }
}

void CompMesh::build_fsidelist() {
  TRACE_ROUTINE("CompMesh::build_fsidelist");
  const int nf = face_count(domain);
  reset_lists(fsidelist, nf, "fsidelist");
  for (int s = 1; s <= nsides; ++s)
    if (sidekind[s] == EntityKind::Face && sbdid[s] >= 1 && sbdid[s] <= nf) fsidelist[sbdid[s]].push(s);
}

// A leg on a face is listed under that face; a leg on an edge is listed under the faces recorded
// for the edge, so it can appear in several lists.
void CompMesh::build_fleglist() {
  TRACE_ROUTINE("CompMesh::build_fleglist");
  const int nf = face_count(domain), ne = edge_count(domain);
  reset_lists(fleglist, nf, "fleglist");
  for (int l = 1; l <= nlegs; ++l) {
    const int id = lbdid[l];
    if (legkind[l] == EntityKind::Face && id >= 1 && id <= nf) {
      fleglist[id].push(l);
    } else if (legkind[l] == EntityKind::Edge && id >= 1 && id <= ne) {
      const LVector& faces = (*domain->edges)[id].faces;
      for (int i = 1; i <= faces.length; ++i)
        if (faces[i] >= 1 && faces[i] <= nf) fleglist[faces[i]].push(l);
    }
  }
}

// Puts nodes on live edges in one of three ways: copied from the surface below, taken from the
// table, or laid out by spacing. Edges with a pimage are passed over, and copy_periodics runs
// last, once the others have their nodes.
void CompMesh::grid_edges(int surface, Evaluator* evaluator) {
  TRACE_ROUTINE("CompMesh::grid_edges");
  const int ne = edge_count(domain);
  enodelist.name = "enodelist";
  if (enodelist.length != ne) enodelist.Resize(ne, std::max(ne, 1));
  for (int e = 1; e <= ne; ++e) {
    const Edge& edge = (*domain->edges)[e];
    if (!edge.alive()) continue;
    if (edge.unified > 0) {
      // The source is the mesh of surface - 1, so surface 1 has none to copy from.
      if (surface < 2) Exec_Error(illegal_unification);
      const CompMesh* source = surface_mesh ? surface_mesh(surface - 1) : nullptr;
      if (!source) Exec_Error(illegal_unification);
      copy_enodelist(e, *source, edge.unified, evaluator);
    } else if (edge.pimage == 0) {
      if (domain->reads_table())
        edge_table(e);
      else
        edge_layout(e, evaluator);
    }
  }
  copy_periodics();
}

// Only inner nodes are copied; the ends are this mesh's own joint nodes. A source chain of five
// nodes gives three new ones, from entries 2 to 4.
void CompMesh::copy_enodelist(int e, const CompMesh& source, int source_edge, Evaluator*) {
  TRACE_ROUTINE("CompMesh::copy_enodelist");
  const Edge& edge = (*domain->edges)[e];
  // With a region on one side only, say 0 and 3, the larger number picks the real one.
  const int a = std::max(edge.left_region, edge.right_region);
  for (const int j : {edge.start, edge.end})
    if (j < 1 || j > jnodelist.length || jnodelist[j].length < 1) {
      char text[96];
      snprintf(text, sizeof text, no_joint_node, e);
      Exec_Error(text);
    }
  if (enodelist.length < e) enodelist.Resize(e, e);
  LVector& list = enodelist[e];
  list.length = 0;
  list.push(jnodelist[edge.start][1]);
  if (source_edge >= 1 && source_edge <= source.enodelist.length) {
    const LVector& from = source.enodelist[source_edge];
    for (int k = 2; k < from.length; ++k) {
      const int m = from[k];
      DPoint3 p = source.pos[m];
      const int n = new_node(p, e);
      list.push(n);
      nodekind[n] = EntityKind::Edge;
      nodescale[n] = source.nodescale.length >= m ? source.nodescale[m] : 0;
      // One Newton step onto this surface; a flat derivative leaves the height alone.
      double S, Sz;
      if (sheet_root)
        sheet_root(a, p, S, Sz);
      else
        plain_sheet(domain, a, p, S, Sz);
      if (Sz != 0 && std::isfinite(S / Sz)) pos[n].z = p.z - S / Sz;
    }
  }
  list.push(jnodelist[edge.end][1]);
}

// Sorts nodes along the edge by a key that is 0 at the start joint. Numbers out of range keep key
// 0 and gather at the front.
void CompMesh::order_bnodes(int e, LVector& nodes) {
  TRACE_ROUTINE("CompMesh::order_bnodes");
  if (e < 1 || e > edge_count(domain) || nodes.length == 0) return;
  const Edge& edge = (*domain->edges)[e];
  if (!edge.alive()) return;
  const JointList& joints = *domain->joints;
  const DPoint3& P1 = joints[edge.start].position;
  DVector key;
  key.name = "ud1";
  key.resize(nodes.length, nodes.length);
  for (int i = 1; i <= nodes.length; ++i) {
    const int n = nodes[i];
    key[i] = 0;
    if (n < 1 || n > nnodes) continue;
    const DPoint3& p = pos[n];
    if (edge.type == vline_edge) {
      key[i] = DPoint::distance(p, P1);
    } else if (edge.type == arc3_edge) {
      if (nodekind[n] != EntityKind::Joint) {
        double rp[2];
        cylinder_coords(rp, p, cylaxis == 1 ? 'x' : 'y');
        key[i] = rp[1];
      } else if (nbdid[n] == edge.end) {
        // An end angle of 0 is read as a full turn, about 6.283; otherwise the end joint would
        // sort level with the start joint.
        const double angle = joints[edge.end].angle;
        key[i] = angle == 0 ? two_pi : angle;
      }
    } else {
      key[i] = std::hypot(p.x - P1.x, p.y - P1.y);
    }
  }
  for (int p = 1; p <= nodes.length; ++p)
    for (int q = p + 1; q <= nodes.length; ++q)
      if (key[p] > key[q]) {
        std::swap(key[p], key[q]);
        std::swap(nodes[p], nodes[q]);
      }
}

void CompMesh::order_bnodes(LVector2& lists) {
  const int ne = std::min(edge_count(domain), lists.length);
  for (int e = 1; e <= ne; ++e) order_bnodes(e, lists[e]);
}

// Turns the edge chains into a one-dimensional mesh: a chain of n nodes gives n - 1 segments in
// the edge's left region, and a chain of fewer than two nodes gives none. Neighbours are resolved
// after the last segment is made and before the side lists.
void CompMesh::oned_cells() {
  TRACE_ROUTINE("CompMesh::oned_cells");
  set_dim_order(1, order > 0 ? order : 1, gorder);
  const int ne = std::min(edge_count(domain), enodelist.length);
  for (int e = 1; e <= ne; ++e) {
    const Edge& edge = (*domain->edges)[e];
    const LVector& nodes = enodelist[e];
    for (int k = 2; k <= nodes.length; ++k) make_segment(nodes[k - 1], nodes[k], edge.left_region);
  }
  resolve_nabors1();
  build_side_lists(false);
  if (problem && problem->has_contact) {
    split_jumps();
    // A split joint has a second node: the joint and edge lists take it in.
    if (jumpclone.length > 0) {
      build_jnodelist();
      build_enodelist();
    }
  }
}

// Puts edge nodes numbered above first back on their curve in x and y, then on the sheet in z.
// Height goes last because the sheet is read at the corrected x and y. Joint nodes are left alone.
void CompMesh::fix_boundaries(int first, Evaluator*) {
  TRACE_ROUTINE("CompMesh::fix_boundaries");
  const int ne = edge_count(domain);
  for (int n = std::max(first + 1, 1); n <= nnodes; ++n) {
    if (nodekind[n] != EntityKind::Edge || nbdid[n] < 1 || nbdid[n] > ne) continue;
    const Edge& edge = (*domain->edges)[nbdid[n]];
    DPoint3& p = pos[n];
    if (project_to_curve)
      project_to_curve(nbdid[n], p);
    else
      project_plain(edge, p);
    const int r = edge.regions.length >= 1 ? edge.regions[1] : 0;
    double S, Sz;
    // The Newton step starts from height 0, so the old z has no influence and z becomes -S / Sz: S
    // -2 and Sz 1 give 2.
    const DPoint3 flat{p.x, p.y, 0};
    if (sheet_root)
      sheet_root(r, flat, S, Sz);
    else
      plain_sheet(domain, r, flat, S, Sz);
    // A flat derivative leaves the height alone rather than dividing by zero.
    if (Sz != 0 && std::isfinite(S / Sz)) p.z = -S / Sz;
  }
}

void CompMesh::print_edgenodes(FILE* file, int e, const char* title) {
  if (e < 1 || e > edge_count(domain)) return;
  const Edge& edge = (*domain->edges)[e];
  fprintf(file, "\n%s Edge%5d joints(%d,%d)", title ? title : "", e, edge.start, edge.end);
  for (int i = 1; i <= edge.names.length(); ++i) fprintf(file, "'%s' ", edge.names[i].c_str());
  if (!edge.alive()) {
    fprintf(file, "DEAD)\n");
    return;
  }
  const LVector empty;
  const LVector& nodes = e <= enodelist.length ? enodelist[e] : empty;
  fprintf(file, ", %d Boundary Nodes\n", nodes.length);
  auto name = [this](int k, const char* fallback) {
    return problem && problem->coordinate_names.length() >= k ? problem->coordinate_names[k].c_str() : fallback;
  };
  BString x, y, z;
  for (int j = 1; j <= nodes.length; ++j) {
    const int n = nodes[j];
    if (n == 0) {
      fprintf(file, "%6d | %7d | <<<<<<<<<<<<<<<< BAD ENTRY! n == 0\n", j, 0);
      continue;
    }
    fprintf(file, "%6d | %7d | ", j, n);
    const DPoint3 p = n >= 1 && n <= nnodes ? pos[n] : DPoint3{};
    x.set_real(p.x);
    y.set_real(p.y);
    z.set_real(p.z);
    fprintf(file, "(%s,%s,%s)=", name(1, "x"), name(2, "y"), name(3, "z"));
    fprintf(file, "(%s,%s,%s) ", x.c_str(), y.c_str(), z.c_str());
    if (cylaxis) {
      double rp[2];
      cylinder_coords(rp, p, cylaxis == 1 ? 'x' : 'y');
      // x and y are reused for r and phi; their first texts are already printed.
      x.set_real(rp[0]);
      y.set_real(rp[1]);
      fprintf(file, "(%s,%s)", name(4, "r"), name(5, "phi"));
      fprintf(file, "=(%s,%s) ", x.c_str(), y.c_str());
    }
    const int kind = n >= 1 && n <= nnodes ? nodekind[n] : 0;
    const int id = n >= 1 && n <= nnodes ? nbdid[n] : 0;
    // Joint nodes show the joint's own set, not the edge's, and 0 if the id names no joint.
    int bcset = edge.bcset;
    if (kind == EntityKind::Joint) bcset = id >= 1 && id <= joint_count(domain) ? (*domain->joints)[id].bcset : 0;
    fprintf(file, " | %6s%4d | BCSET%3d", kind >= 0 && kind <= 5 ? kind_names[kind] : "?", id, bcset);
    if (keepscale && n <= nodescale.length) fprintf(file, " | Scale %g", nodescale[n]);
    fputc('\n', file);
  }
}
