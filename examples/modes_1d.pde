{ Staged modes of a loaded string: -u'' + 4 s u = lambda u on [0, 1] with u = 0 at both
  ends, s = STAGE. Mode n is sin(n pi x) with lambda = n^2 pi^2 + 4 s: at stage 2 the
  eigenvalue page lists 17.8696, 47.4784, 96.8264 and 165.914, and the history of lambda
  draws the four modes over the stages 1 and 2. Each mode's elevation is a multiple of
  sin(n pi x); the history of u at x = 1/4 reads every mode there, sqrt(2) |sin(n pi/4)| in
  size for modes of unit norm (1, 1.41421, 1, 0). }
TITLE 'Modes of a loaded string'
COORDINATES CARTESIAN1
SELECT
  STAGES = 2
  MODES = 4
  ERRLIM = 1e-5
  DIGITS = 10
VARIABLES
  u
DEFINITIONS
  s = STAGE
EQUATIONS
  u: div(grad(u)) - 4*s*u + lambda*u = 0
BOUNDARIES
  REGION 1
    START(0) POINT VALUE(u) = 0
    LINE TO (1) POINT VALUE(u) = 0
PLOTS
  SUMMARY SVG
    REPORT(lambda)
  ELEVATION(u) FROM (0) TO (1) SVG
  HISTORY(lambda) SVG
  HISTORY(u) AT (0.25) EXPORT SVG
END
