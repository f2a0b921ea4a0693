{ The rectangle [0,2] x [0,1]: -div(grad(u)) = lambda u with u = 0 on x = 0, y = 0 and y = 1
  and natural on x = 2. The eigenvalues are pi^2 (n^2 + (2m - 1)^2 / 16) for m, n = 1, 2, ...:
  10.4864547, 15.4212569, 25.2908613, 40.0952679 twice ((m, n) = (4, 1) and (1, 2)),
  45.0300701, 54.8996745, 59.8344767, 69.7040811, 84.5084877, listed in
  eigen_rectangle_output/eigen_rectangle_eigen.txt. A fixed mesh of cubic cells holds all ten
  within 1e-5 relative. Each mode has its table: mode 1's, in
  eigen_rectangle_output/eigen_rectangle_01_mode1.tbl, is +-sqrt(2) sin(pi x / 4) sin(pi y),
  normalised to a unit integral of its square. }
TITLE 'Eigenvalues of a rectangle'
SELECT
  MODES = 10
  ERRLIM = 1e-5
  ORDER = 3
  REGRID = OFF
  NGRID = 20
  DIGITS = 10
VARIABLES
  u
EQUATIONS
  u: div(grad(u)) + lambda*u = 0
BOUNDARIES
  REGION 1
    START(0,0) VALUE(u) = 0
    LINE TO (2,0) NATURAL(u) = 0 LINE TO (2,1) VALUE(u) = 0 LINE TO (0,1) TO CLOSE
PLOTS
  TABLE(u) POINTS=5
END
