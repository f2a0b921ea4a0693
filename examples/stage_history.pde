{ A staged Poisson problem whose solution is exact on quadratic cells: at stage s,
  div(grad(u)) = 4s with u = s(x^2 + y^2) on the boundary of the unit square, so
  u = s(x^2 + y^2) everywhere and its integral is 2s/3.
  The stage history shows u at (0.5,0.5) and (1,1), 0.5s and 2s, and the integral 2s/3
  at stages 1, 2 and 3; its export stage_history_output/stage_history.p01 lists them.
  The summary reads s = 3 and integral(u) = 2 at the last stage. The array plot draws
  ys = (0, 0.25, 4) against xs = (0, 0.5, 2), the parabola y = x^2 at three points, whose
  Simpson integral is exactly 8/3. }
TITLE 'Stage history'
SELECT
  STAGES = 3
  ORDER = 2
VARIABLES
  u
DEFINITIONS
  s = STAGE
  xs = ARRAY(0, 0.5, 2)
  ys = ARRAY(0, 0.25, 4)
EQUATIONS
  u: div(grad(u)) = 4*s
BOUNDARIES
  REGION 1
    START(0,0) VALUE(u) = s*(x^2 + y^2)
    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE
PLOTS
  HISTORY(u, integral(u)) AT (0.5,0.5) (1,1) EXPORT EPS SVG
  HISTORY(u, integral(u)) AT (0.5,0.5) (1,1) EXPORT FORMAT '#1#b#2#b#3#b#4'
  SUMMARY EXPORT EPS SVG
    REPORT(s)
    REPORT(integral(u))
  ELEVATION(ys) VS xs INTEGRATE EXPORT EPS SVG
END
