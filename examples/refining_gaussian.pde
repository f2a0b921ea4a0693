{ A narrow Gaussian carried along a line at unit speed while it spreads with diffusivity
  0.001: u_t + u_x = 0.001 u_xx from u = exp(-(x - x0)^2 / (0.004 t0)) has the solution
  sqrt(t0 / (t0 + t)) exp(-(x - x0 - t)^2 / (0.004 (t0 + t))). The first mesh is refined only
  around the start; as the peak travels from x = 0.3 to 1.5 the regrid after each step splits
  the cells it reaches and merges those it has left, so the fine cells follow the exact peak
  path x0 + t. }
TITLE 'Refining Gaussian'
COORDINATES cartesian1
SELECT
  ERRLIM = 1e-5
  TERRLIM = 1e-5
  REGRID = ON
  CELLMERGE = ON
VARIABLES
  u
DEFINITIONS
  D = 0.001
  t0 = 0.1
  x0 = 0.3
  exact = sqrt(t0/(t0 + t))*exp(-(x - x0 - t)^2/(4*D*(t0 + t)))
EQUATIONS
  u: dt(u) + dx(u) = D*dxx(u)
INITIAL VALUES
  u = exact
BOUNDARIES
  REGION 1
    START(0) POINT VALUE(u) = exact LINE TO (2) POINT VALUE(u) = exact
TIME 0 TO 1.2
PLOTS
  FOR T = 0.3 0.6 0.9 1.2
  TABLE(u, exact, cell_size) POINTS=(201) EXPORT
END
