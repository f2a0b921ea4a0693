{ Poisson problem on the unit square: -div(grad(u)) = 1 with u = 0 on the boundary.
  The centre value of the exact solution is u(0.5, 0.5) = 0.0736713533: the middle entry of
  the 3 x 3 table poisson_square_output/poisson_square_01.tbl. The contour plot is also
  written as the picture poisson_square_output/poisson_square_01.svg; its integral of u is
  0.0351442 (the exact series). }
TITLE 'Poisson on the unit square'
VARIABLES
  u
EQUATIONS
  u: div(grad(u)) + 1 = 0
BOUNDARIES
  REGION 1
    START(0,0) VALUE(u) = 0
    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE
MONITORS
  CONTOUR(u)
PLOTS
  CONTOUR(u) SVG
  ELEVATION(u) FROM (0,0.5) TO (1,0.5)
  TABLE(u) POINTS=3
END
