// The cut plane of a 3D plot: its unit normal and offset from the plot's expressions, and the
// two in-plane axes (with their inverse) that map space points to plot coordinates and back.
#include <cmath>

#include "base/TraceGuard.h"
#include "eval/BasisPoint.h"
#include "plot/PlotBase.h"
#include "plot/PlotTexts.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"

void PlotBase::infer_cutplane(Evaluator* eval) {
  TRACE_ROUTINE("PlotBase::infer_cutplane");
  double* p = pcoef;  // p[1..4]
  eval->point->point = DPoint3{0, 0, 0};
  p[1] = p[2] = p[3] = p[4] = 0;
  DPoint3 g{0, 0, 0};
  if (cutplanenormal) eval->eval_vec_root(g, cutplanenormal);
  p[1] = g.x, p[2] = g.y, p[3] = g.z;
  p[4] = cutplanetree ? eval->eval(cutplanetree) : 0;
  const double m = std::sqrt(p[1] * p[1] + p[2] * p[2] + p[3] * p[3]);
  if (m == 0) {
    const Tree* at = cutplanetree ? cutplanetree : cutplanenormal;
    if (at) Parse_Error(at, plot_texts::zero_gradient);
    Parse_Error(plotwhere, plot_texts::zero_gradient);
  }
  for (int k = 1; k <= 4; ++k) p[k] /= m;
  const DPoint3 n{p[1], p[2], p[3]};
  cutplane.N = n;
  p[4] *= n.x * n.x + n.y * n.y + n.z * n.z;
  cutplane.D0 = -p[4];
  cutplane.valid = 1;
  // The first in-plane axis: y projected into the plane for planes across x, else x
  // projected; a gradient along -y uses the reversed normal, so that the axes keep their
  // handedness on the screen.
  DPoint3 u, nn = n;
  if (std::fabs(n.x) >= std::fabs(n.y) && std::fabs(n.x) >= std::fabs(n.z)) {
    normaltag = 1;
    u = DPoint3{-n.x * n.y, 1 - n.y * n.y, -n.y * n.z};
  } else {
    if (std::fabs(n.y) > std::fabs(n.z)) {
      normaltag = 2;
      for (int k = 1; k <= 4; ++k) p[k] = -p[k];
      nn = DPoint3{-n.x, -n.y, -n.z};
    } else {
      normaltag = 3;
    }
    u = DPoint3{1 - nn.x * nn.x, -nn.x * nn.y, -nn.x * nn.z};
  }
  const double lu = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
  u = DPoint3{u.x / lu, u.y / lu, u.z / lu};
  const DPoint3 v{nn.y * u.z - nn.z * u.y, nn.z * u.x - nn.x * u.z, nn.x * u.y - nn.y * u.x};
  pmatrix[1] = u.x, pmatrix[2] = u.y, pmatrix[3] = u.z;
  pmatrix[4] = v.x, pmatrix[5] = v.y, pmatrix[6] = v.z;
  // First two columns of the inverse of the rows (u, v, n'), by cofactors.
  const double det = u.x * (v.y * nn.z - v.z * nn.y) - u.y * (v.x * nn.z - v.z * nn.x) +
                     u.z * (v.x * nn.y - v.y * nn.x);
  bmatrix[1] = (v.y * nn.z - v.z * nn.y) / det;
  bmatrix[3] = -(v.x * nn.z - v.z * nn.x) / det;
  bmatrix[5] = (v.x * nn.y - v.y * nn.x) / det;
  bmatrix[2] = -(u.y * nn.z - u.z * nn.y) / det;
  bmatrix[4] = (u.x * nn.z - u.z * nn.x) / det;
  bmatrix[6] = -(u.x * nn.y - u.y * nn.x) / det;
}
