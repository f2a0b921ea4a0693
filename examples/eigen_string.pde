{ The vibrating string fixed at one end and free at the other: -u'' = lambda u on [0, 1],
  u(0) = 0, natural at 1. The eigenvalues are ((2k - 1) pi / 2)^2: 2.4674011, 22.2066099,
  61.6850275, 120.9026539, listed in eigen_string_output/eigen_string_eigen.txt; mode k's
  restart file eigen_string_output/eigen_string_mode<k>_restart.xfr holds its eigenfunction,
  normalised to a unit integral of its square (mode 1: +-sqrt(2) sin(pi x / 2)). }
TITLE 'Eigenvalues of a string'
COORDINATES CARTESIAN1
SELECT
  MODES = 4
  ERRLIM = 1e-5
  DIGITS = 10
VARIABLES
  u
EQUATIONS
  u: div(grad(u)) + lambda*u = 0
BOUNDARIES
  REGION 1
    START(0) POINT VALUE(u) = 0
    LINE TO (1) POINT NATURAL(u) = 0
END
