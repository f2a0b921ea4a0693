TITLE 'tables'
VARIABLES u
DEFINITIONS
  k = 2
  s = STAGED(0.1, 0.2)
  xs = ARRAY(0, 0.5, 1)
  t1 = TABULATE VERSUS x(0, 1, 2) : x^2
  t2 = SPLINE TABULATE VERSUS x(0, 1) VERSUS y(0, 1, 2) : x + 10*y
  t3 = SMOOTH(s) TABULATE VERSUS x(xs) : k*x
  t4 = BLOCK TABULATE VERSUS x(0, 1, 3) : LIST(1, 2, 3)
  t5 = BLOCK(0.5) TABULATE VERSUS x(0, 1) VERSUS y(0, 1) : LIST((1, 2), (3, 4))
  t6 = SMOOTH(0.1, 0.2) TABULATE VERSUS x(0, 1) VERSUS y(0, 1) VERSUS k(1, 2) : x*y*k
  f = TABLE('missing.tbl', u, k)
EQUATIONS
  u: div(grad(u)) + t1 + t2 + t3 + t4 + t5 + t6 = 0
BOUNDARIES REGION 1 START(0,0) LINE TO (1,0) TO CLOSE
END
