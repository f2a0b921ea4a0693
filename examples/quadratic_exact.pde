{ u = x^2 + y^2 solves div(grad(u)) = 4; quadratic elements reproduce it to round-off:
  the table quadratic_exact_output/quadratic_exact_01.tbl holds x^2 + y^2 on a 6 x 6 grid. }
TITLE 'Quadratic solution reproduced by quadratic elements'
SELECT
  ORDER = 2
VARIABLES
  u
DEFINITIONS
  exact = x^2 + y^2
EQUATIONS
  u: div(grad(u)) = 4
BOUNDARIES
  REGION 1
    START(0,0) VALUE(u) = exact
    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE
PLOTS
  CONTOUR(u - exact)
  TABLE(u) POINTS=6
END
