{ Two strings coupled antisymmetrically: -u'' - 10 v = lambda u, -v'' + 10 u = lambda v on
  [0, 1], both fixed at 0 and free at 1. The real system has the complex eigenvalues
  ((2k - 1) pi / 2)^2 +- 10i, each pair with its positive imaginary part first:
  2.4674011 + 10i, 2.4674011 - 10i, 22.2066099 + 10i, 22.2066099 - 10i. }
TITLE 'Coupled string'
COORDINATES CARTESIAN1
SELECT
  MODES = 4
  ERRLIM = 1e-5
  DIGITS = 10
VARIABLES
  u v
EQUATIONS
  u: div(grad(u)) + 10*v + lambda*u = 0
  v: div(grad(v)) - 10*u + lambda*v = 0
BOUNDARIES
  REGION 1
    START(0) POINT VALUE(u) = 0 POINT VALUE(v) = 0
    LINE TO (1) POINT NATURAL(u) = 0 POINT NATURAL(v) = 0
END
