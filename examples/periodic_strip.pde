{ A periodic strip sheared by its moving mesh, the cells that the shear pushes against the
  periodic sides moved across them.
  The strip [0, 2] x [0, 1] repeats in x with period 2 (its right side is the image of its
  left side). Its nodes move with the shear dt(xm) = y: the bottom rests, the top slides by 2
  up to t = 2, and the paired sides lean over to the lines x = y t and x = 2 + y t. Before
  every reconnection, a cell whose angle facing the left side has become obtuse is moved
  across to the right side, where its new node is its apex shifted by the period. u solves
  u_t = div(grad(u)) with u = 0 at the bottom and u = 1 at the top, starting from u = y,
  so that u = y for all time: the area stays 2, the integral of u 1. }
TITLE 'Sheared periodic strip'
SELECT
  NGRID = 8
  REGRID = OFF
  RECONNECT(SWAP, PURGE, INSERT, RECENTER)
COORDINATES
  CARTESIAN2
VARIABLES
  u
  xm = MOVE(x)
EQUATIONS
  u: dt(u) = div(grad(u))
  xm: dt(xm) = y
INITIAL VALUES
  u = y
  xm = x
BOUNDARIES
  REGION 1
    START(0,0) VALUE(u) = 0 LINE TO (2,0)
    NATURAL(u) = 0 LINE TO (2,1)
    VALUE(u) = 1 LINE TO (0,1)
    PERIODIC(x+2, y) LINE TO CLOSE
TIME 0 TO 2
PLOTS
  FOR T = 2
  TABLE(u, u - y) POINTS=(9,5) EXPORT
  SUMMARY EXPORT
    REPORT(integral(1))
    REPORT(integral(u))
    REPORT(integral(abs(u - y)))
END
