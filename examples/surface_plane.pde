{ A plane domain lying on the flat surface z = 1, given by three of its points: the mesh is
  made on the surface, and u = x^2 + y^2 still solves div(grad(u)) = 4 there, reproduced by
  quadratic elements to round-off. The table surface_plane_output/surface_plane_01.tbl holds
  x^2 + y^2 on a 6 x 6 grid. }
TITLE 'Quadratic solution on a surface plane'
SELECT
  ORDER = 2
VARIABLES
  u
DEFINITIONS
  exact = x^2 + y^2
EQUATIONS
  u: div(grad(u)) = 4
SURFACE
  z = PLANE((0,0,1), (1,0,1), (0,1,1))
BOUNDARIES
  REGION 1
    START(0,0) VALUE(u) = exact
    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE
PLOTS
  CONTOUR(u - exact)
  TABLE(u) POINTS=6
END
