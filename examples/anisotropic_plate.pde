{ Anisotropic conduction on a plate whose width is a named constant. With the conductivity
  tensor K = ((2,1),(1,3)), u = x^2 + y^2 gives div(DOT(K, grad(u))) = 10; quadratic elements
  reproduce it to round-off: the table anisotropic_plate_output/anisotropic_plate_01.tbl holds
  x^2 + y^2 on a 5 x 5 grid over [0, 2] x [0, 1]. }
TITLE 'Anisotropic plate with an exact quadratic solution'
SELECT
  ORDER = 2
VARIABLES
  u
DEFINITIONS
  width = 2
  K = TENSOR((2, 1), (1, 3))
  exact = x^2 + y^2
EQUATIONS
  u: div(DOT(K, grad(u))) = 10
BOUNDARIES
  REGION 1
    START(0,0) VALUE(u) = exact
    LINE TO (width,0) TO (width,1) TO (0,1) TO CLOSE
PLOTS
  CONTOUR(u - exact)
  TABLE(u) POINTS=5
END
