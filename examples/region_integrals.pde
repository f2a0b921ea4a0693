{ u = x^2 + y^2 solves div(grad(u)) = 4 and quadratic elements reproduce it, so every item
  below has an exact value: on [0,2] x [0,1] split at x = 1 into 'left' and 'right',
  INTEGRAL over 'left' 2/3, over 'right' 8/3, over everything 10/3; the boundary integral of
  the normal flux 8 (the integral of div(grad(u))); the maximum 5 at (2, 1); the value at
  (1.5, 0.5) 2.5; the east side 'east' meets the line y = 0.3 at x = 2.
  Each table region_integrals_output/region_integrals_NN.tbl holds one of these values. }
TITLE 'Region, boundary and point values of an exact quadratic'
SELECT
  ORDER = 2
VARIABLES
  u
DEFINITIONS
  exact = x^2 + y^2
EQUATIONS
  u: div(grad(u)) = 4
BOUNDARIES
  REGION 'left'
    START(0,0) VALUE(u) = exact
    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE
  REGION 'right'
    START(1,0) VALUE(u) = exact
    LINE TO (2,0) LABEL 'east' LINE TO (2,1) ENDLABEL 'east' LINE TO (1,1) TO CLOSE
PLOTS
  TABLE(INTEGRAL(u, 'left')) POINTS=2
  TABLE(INTEGRAL(u, 'right')) POINTS=2
  TABLE(INTEGRAL(u)) POINTS=2
  TABLE(INTEGRAL(u, 'ALL')) POINTS=2
  TABLE(BINTEGRAL(NORMAL(grad(u)))) POINTS=2
  TABLE(GLOBALMAX(u)) POINTS=2
  TABLE(GLOBALMAX_X(u)) POINTS=2
  TABLE(GLOBALMAX_Y(u)) POINTS=2
  TABLE(VAL(u, 1.5, 0.5)) POINTS=2
  TABLE(XBOUNDARY('east', 0.3)) POINTS=2
END
