{ u = x^3 solves div(grad(u)) = 6x on [0, 2] with u(0) = 0 and u(2) = 8, and cubic elements
  hold it exactly. The elevation of u along the whole line integrates to 4 (on the lineout's
  90000 segments the trapezoid error of x^3 is h^2, below 1e-9) and is exported at the
  lineout's points; the grid plot places every mesh node at its x (from 0 to 2) against its
  node number 1 .. N. }
TITLE 'Cubic on a line'
COORDINATES
  CARTESIAN1
SELECT
  ORDER = 3
VARIABLES
  u
EQUATIONS
  u: div(grad(u)) = 6*x
BOUNDARIES
  REGION 1
    START(0) POINT VALUE(u) = 0
    LINE TO (2) POINT VALUE(u) = 8
PLOTS
  ELEVATION(u) POINTS=30000 LINE_INTEGRATE EXPORT SVG
  GRID(x) SVG
END
