{ u = x*y is harmonic. Its boundary values g are read from table_boundary.tbl, which holds
  x*y on a 3 x 2 grid over [0, 2] x [0, 1]; bilinear interpolation reproduces x*y, and so do
  quadratic cells: the table table_boundary_output/table_boundary_01.tbl holds x*y. }
TITLE 'Boundary values from a table file'
SELECT
  ORDER = 2
VARIABLES
  u
DEFINITIONS
  g = TABLE('table_boundary.tbl')
EQUATIONS
  u: div(grad(u)) = 0
BOUNDARIES
  REGION 1
    START(0,0) VALUE(u) = g
    LINE TO (2,0) TO (2,1) TO (0,1) TO CLOSE
PLOTS
  TABLE(u) POINTS=5
END
