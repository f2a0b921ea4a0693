VARIABLES
  u
EQUATIONS
  u: div(grad(u)) + 1 = 0
SELECT MERGEDIST=0.0002
BOUNDARIES
  REGION 1 'DISC'
    start( 1, 0)
    VALUE(u) = 0
    arc(center= 0, 0) angle= 360
PLOTS
  TABLE(u) POINTS=3
END
