{ The rectangle 1 <= r <= 2, 0 <= y <= 1 of the (r, y) plane turned a full circle about the
  y axis in one step, which is split into three layers of a third of a turn each: a thick
  ring. u = ln(r), r = sqrt(x^2 + z^2), is harmonic; with u = 0 on the inner wall,
  u = ln(2) on the outer one and no flux through the flat ends, it is the solution.
  Quadratic cells curved onto the walls hold it to about 1e-3 and their volume is 3 pi to
  about 1e-4 relative. The tables in revolved_ring_thirds_output: _01 u on a 5 x 5 x 5 grid
  of the ring's box (0 at the points outside the ring), _02 the volume INTEGRAL(1) at the
  points of a 3 x 3 x 3 grid (0 outside). }
TITLE 'Harmonic field in a ring revolved in thirds'
COORDINATES
  YCYLINDER3
SELECT
  ORDER = 2
VARIABLES
  u
EQUATIONS
  u: div(grad(u)) = 0
ROTATION
  PHI = 0, 360
BOUNDARIES
  REGION 1
    START(1,0) NATURAL(u) = 0 LINE TO (2,0)
    VALUE(u) = ln(2) LINE TO (2,1)
    NATURAL(u) = 0 LINE TO (1,1)
    VALUE(u) = 0 LINE TO CLOSE
PLOTS
  TABLE(u) POINTS=5
  TABLE(INTEGRAL(1)) POINTS=3
END
