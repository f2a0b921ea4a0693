{ A mesh stirred by a swirl and kept usable by reconnection between the time steps.
  The rectangle [0, 2] x [0, 1] carries u_t = div(grad(u)) with u = x + 2y at the start and
  on the walls, so that u = x + 2y for all time. The nodes move with the velocity of the
  stream function psi = w (sin(pi x / 2) sin(pi y))^2, which vanishes with its gradient on the
  walls: the walls stay in place while the inside turns. Without RECONNECT the cells near the
  centre are sheared until they turn over and the steps fall below the HALT threshold (near
  t = 0.77); with it, swaps, purges, inserts and recentrings keep every cell positive to the
  end time. }
TITLE 'Swirl with mesh reconnection'
SELECT
  NGRID = 8
  REGRID = OFF
  RECONNECT(SWAP, PURGE, INSERT, RECENTER)
COORDINATES
  CARTESIAN2
VARIABLES
  u
  xm = MOVE(x)
  ym = MOVE(y)
DEFINITIONS
  w = 0.3
EQUATIONS
  u: dt(u) = div(grad(u))
  xm: dt(xm) = w*pi*sin(pi*xm/2)^2*sin(2*pi*ym)
  ym: dt(ym) = -w*(pi/2)*sin(pi*xm)*sin(pi*ym)^2
INITIAL VALUES
  u = x + 2*y
  xm = x
  ym = y
BOUNDARIES
  REGION 1
    START(0,0) VALUE(u) = x + 2*y VALUE(xm) = x VALUE(ym) = y
    LINE TO (2,0) TO (2,1) TO (0,1) TO CLOSE
TIME 0 TO 1.2 HALT=1e-5
PLOTS
  FOR T = 1.2
  TABLE(u, u - (x + 2*y)) POINTS=(5,3) EXPORT
  SUMMARY EXPORT
    REPORT(integral(1))
    REPORT(integral(u))
END
