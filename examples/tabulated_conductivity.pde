{ A conductivity k = 1 + x given as a spline through five tabulated values (a spline through
  linear data is that line). With u = 0 at x = 0, u = 2 at x = 1 (asked of the user, 2 when
  nobody is asked) and insulated sides, div(k*grad(u)) = 0 gives u = 2*ln(1 + x)/ln(2):
  u(0.5, y) = 1.1699250014. }
TITLE 'Tabulated conductivity'
SELECT
  ERRLIM = 1e-5
VARIABLES
  u
DEFINITIONS
  k = SPLINE TABULATE VERSUS x(0, 0.25, 0.5, 0.75, 1) : 1 + x
  right = ASK USER('Right-hand value', 2)
EQUATIONS
  u: div(k*grad(u)) = 0
BOUNDARIES
  REGION 1
    START(0,0) NATURAL(u) = 0
    LINE TO (1,0) VALUE(u) = right
    LINE TO (1,1) NATURAL(u) = 0
    LINE TO (0,1) VALUE(u) = 0
    LINE TO CLOSE
PLOTS
  TABLE(u) POINTS=5
END
