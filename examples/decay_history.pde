{ A uniform decay: dt(u) = div(grad(u)) - u on the rectangle [0,2] x [0,1] with no flux
  through the sides and u = 1 at the start keeps u uniform, so u = exp(-t) everywhere.
  The history of u at (0.5,0.5) and (1.5,0.5) follows exp(-t) through the gathered times;
  its export decay_history_output/decay_history.p01 lists them. A FORMAT copy writes the
  times and the two values as rows, and a WINDOW 1 copy shows only the last unit of time,
  so its axis runs over [1, 2]. }
TITLE 'Decay history'
SELECT
  ERRLIM = 1e-4
VARIABLES
  u
INITIAL VALUES
  u = 1
EQUATIONS
  u: dt(u) = div(grad(u)) - u
BOUNDARIES
  REGION 1
    START(0,0) NATURAL(u) = 0
    LINE TO (2,0) TO (2,1) TO (0,1) TO CLOSE
TIME 0 TO 2
PLOTS
  FOR T = ENDTIME
  HISTORY(u) AT (0.5,0.5) (1.5,0.5) EXPORT EPS SVG
  HISTORY(u) AT (0.5,0.5) (1.5,0.5) EXPORT FORMAT '#t#b#1#b#2'
  HISTORY(u) AT (0.5,0.5) (1.5,0.5) WINDOW 1 EPS SVG
END
