{ A narrow source switched on at t = 0 in a rod at rest: u_t = 0.01 u_xx + exp(-((x - 0.5)/w)^2),
  w = 0.004, u = 0 at first and at both ends. The first mesh sees only u = 0 and stays uniform;
  SELECT STARTUPREGRID refines it by the errors of the start-up's two steps, before the
  controlled steps begin. Far from the ends u(0.5, t) = (w / (2 D)) (sqrt(w^2 + 4 D t) - w),
  0.0032792 at t = 0.01. PRINT(GRID) writes the refined mesh and its values to the job log. }
TITLE 'Start-up regrid'
COORDINATES cartesian1
SELECT
  STARTUPREGRID
  PRINT(GRID)
VARIABLES
  u
DEFINITIONS
  w = 0.004
  D = 0.01
EQUATIONS
  u: dt(u) = D*dxx(u) + exp(-((x - 0.5)/w)^2)
INITIAL VALUES
  u = 0
BOUNDARIES
  REGION 1
    START(0) POINT VALUE(u) = 0 LINE TO (1) POINT VALUE(u) = 0
TIME 0 TO 0.01
PLOTS
  FOR T = 0.01
  TABLE(u) POINTS=(11) EXPORT
END
