{ One complex variable: -u'' + 10i u = lambda u on [0, 1], fixed at 0 and free at 1 (both
  parts). The complex reduced problem gives each string eigenvalue shifted by 10i, once per
  mode: 2.4674011 + 10i, 22.2066099 + 10i, 61.6850275 + 10i, 120.9026539 + 10i. }
TITLE 'Complex string'
COORDINATES CARTESIAN1
SELECT
  MODES = 4
  ERRLIM = 1e-5
  DIGITS = 10
VARIABLES
  u = COMPLEX(ur, ui)
EQUATIONS
  u: div(grad(u)) - COMPLEX(0, 10)*u + lambda*u = 0
BOUNDARIES
  REGION 1
    START(0) POINT VALUE(ur) = 0 POINT VALUE(ui) = 0
    LINE TO (1) POINT NATURAL(ur) = 0 POINT NATURAL(ui) = 0
END
