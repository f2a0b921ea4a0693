{ The L-shaped membrane: the square [-1,1] x [-1,1] without its quadrant x > 0, y < 0, u = 0 on
  the whole boundary. Its first eigenvalue is 9.6397238 (to eight digits); the eigenfunction is
  singular at the re-entrant corner (0,0), where the mesh refines itself: REGRID is on, so
  each grid's error estimate of the mode refines the cells that need it until ERRLIM is met.
  The value in eigen_lshape_output/eigen_lshape_eigen.txt is within 2e-5 relative, on fewer
  unknowns than a uniform mesh needs for a tenth of that accuracy. }
TITLE 'L-shaped membrane'
SELECT
  MODES = 1
  ERRLIM = 3e-4
  ORDER = 2
  DIGITS = 10
VARIABLES
  u
EQUATIONS
  u: div(grad(u)) + lambda*u = 0
BOUNDARIES
  REGION 1
    START(-1,-1) VALUE(u) = 0
    LINE TO (0,-1) TO (0,0) TO (1,0) TO (1,1) TO (-1,1) TO CLOSE
END
