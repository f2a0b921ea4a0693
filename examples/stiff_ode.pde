{ A stiff ordinary equation in a global variable: y' = -10^4 (y - cos t) - sin t with
  y(0) = 2 has the solution y = cos t + exp(-10^4 t), whose fast transient lasts about
  10^-4 while the slow part runs to t = 1. The field u is a bystander (u = 0). }
TITLE 'Stiff ODE'
COORDINATES
  CARTESIAN1
SELECT
  TERRLIM = 1e-4
VARIABLES
  u
GLOBAL VARIABLES
  y
EQUATIONS
  u: div(grad(u)) = 0
  y: dt(y) = -1e4*(y - cos(t)) - sin(t)
INITIAL VALUES
  y = 2
BOUNDARIES
  REGION 1
    START(0) POINT VALUE(u) = 0
    LINE TO (1) POINT VALUE(u) = 0
TIME 0 TO 1
PLOTS
  FOR T = 2e-4 1
  TABLE(y, cos(t) + exp(-1e4*t)) POINTS=(2) EXPORT
END
