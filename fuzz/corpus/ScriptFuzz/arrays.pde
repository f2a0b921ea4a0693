TITLE 'arrays, sums and imports'
VARIABLES u
DEFINITIONS
  k = 2
  a = ARRAY FOR x(0 BY 0.5 TO 1) : x^2
  m = MATRIX FOR i(1, 2) VERSUS j(1, 2, 3) : 10*i + j
  c = CONST ARRAY[3]
  c[2] = 4
  b = a[2] + m[2, 3] + SIZEOF(m) + c[2]
  s = SUM(n, 1, 10, n*k) + SUM(p, 1, 3, SUM(q, 1, p, q))
EQUATIONS
  u: div(grad(u)) + b + s = 0
BOUNDARIES IMPORT OBJ 'missing.obj'
END
