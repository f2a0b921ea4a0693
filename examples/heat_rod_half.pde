{ The first half of a run of the heat rod (see heat_rod.pde): u_t = u_xx from the mode
  u = sin(3 pi x / 2), held at u = 0 at x = 0 and insulated at x = 1, stepped to t = 0.05.
  Its restart file heat_rod_half_output/heat_rod_half_restart.xfr holds the values, the time
  and the next step, from which heat_rod_continued.pde carries the run on to t = 0.1. }
TITLE 'Heat rod, first half'
COORDINATES
  CARTESIAN1
VARIABLES
  u
EQUATIONS
  u: dt(u) = div(grad(u))
INITIAL VALUES
  u = sin(3*pi*x/2)
BOUNDARIES
  REGION 1
    START(0) POINT VALUE(u) = 0
    LINE TO (1)
TIME 0 TO 0.05
PLOTS
  FOR T = 0.05
  TABLE(u, -exp(-9*pi^2*t/4)) POINTS=(3) EXPORT
  HISTORY(u) AT (1) EXPORT FORMAT '#t#b#1'
END
