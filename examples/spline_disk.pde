{ A disk bounded by a spline through twelve points of the unit circle. u = 1 - x^2 - y^2
  solves div(grad(u)) + 4 = 0 whatever the boundary's shape, and quadratic elements reproduce
  it to round-off: the table spline_disk_output/spline_disk_01.tbl holds 1 - x^2 - y^2 at its
  grid points inside the disk. }
TITLE 'Disk bounded by a spline'
SELECT
  ORDER = 2
VARIABLES
  u
DEFINITIONS
  exact = 1 - x^2 - y^2
  c = sqrt(3)/2
EQUATIONS
  u: div(grad(u)) + 4 = 0
BOUNDARIES
  REGION 1
    START(1,0) VALUE(u) = exact
    SPLINE TO (c,0.5) TO (0.5,c) TO (0,1) TO (-0.5,c) TO (-c,0.5) TO (-1,0)
           TO (-c,-0.5) TO (-0.5,-c) TO (0,-1) TO (0.5,-c) TO (c,-0.5) TO CLOSE
PLOTS
  CONTOUR(u - exact)
  TABLE(u) POINTS=7
END
