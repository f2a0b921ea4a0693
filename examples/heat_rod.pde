{ Heat flow in a rod held at u = 0 at x = 0 and insulated at x = 1: u_t = u_xx from
  u = sin(3 pi x / 2) is the decaying mode u = exp(-9 pi^2 t / 4) sin(3 pi x / 2), so that
  u(1, t) = -exp(-9 pi^2 t / 4). The steps are controlled by the time error; they land on
  the plot times 0.01 and 0.05 and on the critical time 0.0123. }
TITLE 'Heat rod'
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
TIME 0 TO 0.05 CRITICAL 0.0123
PLOTS
  FOR T = 0.01 0.05
  TABLE(u, -exp(-9*pi^2*t/4)) POINTS=(3) EXPORT
END
