{ Heat flow on the rectangle [0,2] x [0,1], held at u = 0 on x = 0, y = 0 and y = 1 and
  insulated on x = 2: u_t = div(grad(u)) from two of its modes,
  u0 = sin(pi x / 4) sin(pi y) + sin(7 pi x / 4) sin(3 pi y), decaying at the rates
  17 pi^2 / 16 and 193 pi^2 / 16, so that u(2, 0.5, t) = exp(-10.486455 t) + exp(-119.05210 t).
  The fast mode dies first and the steps grow as it does; the mesh follows the spatial error. }
TITLE 'Heat rectangle'
SELECT
  REGRID = ON
VARIABLES
  u
DEFINITIONS
  k1 = 17*pi^2/16
  k2 = 193*pi^2/16
  exact = exp(-k1*t)*sin(pi*x/4)*sin(pi*y) + exp(-k2*t)*sin(7*pi*x/4)*sin(3*pi*y)
EQUATIONS
  u: dt(u) = div(grad(u))
INITIAL VALUES
  u = sin(pi*x/4)*sin(pi*y) + sin(7*pi*x/4)*sin(3*pi*y)
BOUNDARIES
  REGION 1
    START(0,0) VALUE(u) = 0 LINE TO (2,0)
    NATURAL(u) = 0 LINE TO (2,1)
    VALUE(u) = 0 LINE TO (0,1) TO CLOSE
TIME 0 TO 0.3
PLOTS
  FOR T = 0.01 0.1 0.3
  TABLE(u, exact) POINTS=(5,3) EXPORT
END
