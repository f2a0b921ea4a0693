{ u = x^2 solves div(grad(u)) = 2 and quadratic elements hold it exactly. The unit square
  is split at x = 0.5 into two regions, so the line y = 0.5 from x = 0 to x = 1 meets one
  region border: its elevation plot carries the marks 1 (start), 2 (border), 3 (end) and
  draws u = x^2 and dx(u) = 2x against x. Along the line the integral of u is 1/3 and that
  of dx(u) is 1 (the curves are integrated on the lineout's points, 20000 segments here,
  where the trapezoid error of x^2 is h^2/6, below 1e-9); EXPORT(5) writes u and dx(u) at
  x = 0, 0.25, 0.5, 0.75, 1 (linear between the lineout's points), the FORMAT copy one line
  per point. }
TITLE 'Elevation across two regions'
SELECT
  ORDER = 2
VARIABLES
  u
EQUATIONS
  u: div(grad(u)) = 2
BOUNDARIES
  REGION 'left'
    START(0,0) VALUE(u) = x^2
    LINE TO (0.5,0) TO (0.5,1) TO (0,1) TO CLOSE
  REGION 'right'
    START(0.5,0) VALUE(u) = x^2
    LINE TO (1,0) TO (1,1) TO (0.5,1) TO CLOSE
PLOTS
  ELEVATION(u, dx(u)) FROM (0,0.5) TO (1,0.5) POINTS=10000 LINE_INTEGRATE EXPORT(5) EPS SVG
  ELEVATION(u, dx(u)) FROM (0,0.5) TO (1,0.5) POINTS=10000 EXPORT(5) FORMAT "#x#b#y#b#1"
END
