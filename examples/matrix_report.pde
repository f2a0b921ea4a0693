{ Matrix, array and complex values of expressions. The contour is drawn over the 3 x 3 grid of
  the matrix
      E = INVERSE(c) ** d + d // c - 0.5*TRANSPOSE(d) + SQRT(c + 1)/2
  (c, d the MATRIX definitions below; ** the matrix product, d // c the solve c^-1 d) at the
  nodes (xs[i], ys[j]) of two ARRAY axes, xs = 2*(0, 0.5, 1) and ys = 1 + 2*(0, 1, 2). Its
  export matrix_report_output/matrix.tbl holds E[i][j] at x = xs[i], y = ys[j],
  the values numpy gives for the same formulas. The second contour's picture
  matrix_report_02.svg reports 2 e^(i pi/3) = 1 + i sqrt(3) in its footer: "(1,1.7320508)".
  The equation is a placeholder: the plots do not depend on u. }
TITLE 'Matrix, array and complex values'
VARIABLES
  u
DEFINITIONS
  c = MATRIX((4, 1, 0), (1, 3, 1), (0, 1, 2))
  d = MATRIX((1, 2, 0), (0, 1, 1), (2, 0, 1))
  halves = ARRAY(0, 0.5, 1)
  steps = ARRAY(0, 1, 2)
  xs = 2*halves
  ys = 1 + 2*steps
EQUATIONS
  u: div(grad(u)) = 0
BOUNDARIES
  REGION 1
    START(0,0) VALUE(u) = 0
    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE
PLOTS
  CONTOUR(INVERSE(c) ** d + d // c - 0.5*TRANSPOSE(d) + SQRT(c + 1)/2) VS xs VS ys EXPORT FILE 'matrix.tbl'
  CONTOUR(INVERSE(c) ** d + d // c - 0.5*TRANSPOSE(d) + SQRT(c + 1)/2) VS xs VS ys SVG
    REPORT(2*CEXP(COMPLEX(0, pi/3)))
END
