{ The heat rod carried on from the restart file of heat_rod_half.pde (run that first): the
  values, the mesh, the time 0.05 and the history points come from the file, whose variable
  list must be this script's; the run steps on to t = 0.1, where u(1, t) = -exp(-9 pi^2 t / 4),
  and its history of u(1) covers the whole run from t = 0. The INITIAL VALUES are not used. }
TITLE 'Heat rod, continued'
COORDINATES
  CARTESIAN1
VARIABLES
  u
DEFINITIONS
  RESTART('heat_rod_half_output/heat_rod_half_restart.xfr')
EQUATIONS
  u: dt(u) = div(grad(u))
INITIAL VALUES
  u = 0
BOUNDARIES
  REGION 1
    START(0) POINT VALUE(u) = 0
    LINE TO (1)
TIME 0 TO 0.1
PLOTS
  FOR T = 0.1
  TABLE(u, -exp(-9*pi^2*t/4)) POINTS=(3) EXPORT
  HISTORY(u) AT (1) EXPORT FORMAT '#t#b#1'
END
