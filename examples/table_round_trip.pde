{ Reads the table quadratic_exact.pde exports (x^2 + y^2 on a 6 x 6 grid of the unit square)
  and exports it again on the same grid: table_round_trip_output/table_round_trip_01.tbl
  holds x^2 + y^2 at every point. }
TITLE 'A table export read back'
VARIABLES
  u
DEFINITIONS
  w = TABLE('quadratic_exact_output/quadratic_exact_01.tbl')
EQUATIONS
  u: div(grad(u)) = 0
BOUNDARIES
  REGION 1
    START(0,0) VALUE(u) = 0
    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE
PLOTS
  TABLE(w) POINTS=6
END
