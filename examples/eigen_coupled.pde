{ The vibrating string fixed at one end and free at the other: -u'' = lambda u on [0, 1],
  u(0) = 0, natural at 1. The eigenvalues are ((2k - 1) pi / 2)^2: 2.4674011, 22.2066099,
  61.6850275, 120.9026539. }
TITLE 'Coupled string'
COORDINATES CARTESIAN1
SELECT
  MODES = 4
  ERRLIM = 1e-5
VARIABLES
  u v
EQUATIONS
  u: div(grad(u)) + 10*v + lambda*u = 0
  v: div(grad(v)) - 10*u + lambda*v = 0
BOUNDARIES
  REGION 1
    START(0) POINT VALUE(u) = 0 POINT VALUE(v) = 0
    LINE TO (1) POINT NATURAL(u) = 0 POINT NATURAL(v) = 0
PLOTS
  ELEVATION(u) FROM (0) TO (1)
END
