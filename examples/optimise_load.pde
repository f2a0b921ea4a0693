{ The load p of -div(grad(u)) = p on the unit square with u = 0 on its boundary that makes
  the integral of u equal to 0.1. The integral is linear in p, 0.0351442533 p (the exact series
  at p = 1), so the minimum of (integral(u)/0.1 - 1)^2 lies at p = 0.1/0.0351442533 = 2.84542.
  The search starts from p = 1 with a step of 0.5; the summary
  optimise_load_output/optimise_load_<step>.p01 reports p and integral(u) at the optimum. }
TITLE 'Load that gives a chosen integral'
SELECT
  ERRLIM = 1e-4
VARIABLES
  u
DEFINITIONS
  p = 1
EQUATIONS
  u: div(grad(u)) + p = 0
BOUNDARIES
  REGION 1
    START(0,0) VALUE(u) = 0
    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE
PLOTS
  SUMMARY EXPORT
    REPORT(p)
    REPORT(integral(u))
MINIMIZE (integral(u)/0.1 - 1)^2 VERSUS p(1, 0.5)
END
