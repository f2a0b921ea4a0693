{ Adaptive refinement on an L-shaped domain: -div(grad(u)) = 1 with u = 0 on the
  boundary; the re-entrant corner at the origin makes the mesh refine there. }
TITLE 'Adaptive refinement on an L-shaped domain'
SELECT
  ERRLIM = 1e-4
  ORDER = 2
VARIABLES
  u
EQUATIONS
  u: div(grad(u)) + 1 = 0
BOUNDARIES
  REGION 1
    START(0,0) VALUE(u) = 0
    LINE TO (1,0) TO (1,1) TO (-1,1) TO (-1,-1) TO (0,-1) TO CLOSE
PLOTS
  GRID(x, y)
  CONTOUR(u)
END
