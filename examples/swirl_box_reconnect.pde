{ A tetrahedral mesh stirred by a swirl and kept usable by reconnection between the time
  steps. The box [0, 2] x [0, 1] x [0, 1] (one layer z = 0 to 1 over the rectangle) carries
  u_t = div(grad(u)) with u = x + 2y + 3z at the start and on the walls, so that
  u = x + 2y + 3z for all time. The nodes move with the curl of (0, 0, psi),
  psi = w (sin(pi x / 2) sin(pi y) sin(pi z))^2: the flow turns about the z axis, has no
  divergence and vanishes on all six walls, which stay in place while the inside turns.
  Without RECONNECT the cells near the centre are sheared until they turn over (the volume
  is no longer 2 at the end); with it, swaps, purges, inserts and recentrings keep every
  tetrahedron positive to the end time. Quadratic elements carry u exactly through every
  reconnection: the earlier time levels are straightened after each one. }
TITLE 'Swirl in a box with mesh reconnection'
COORDINATES
  CARTESIAN3
SELECT
  NGRID = 6
  ORDER = 2
  REGRID = OFF
  RECONNECT(SWAP, PURGE, INSERT, RECENTER)
VARIABLES
  u
  xm = MOVE(x)
  ym = MOVE(y)
DEFINITIONS
  w = 0.3
  exact = x + 2*y + 3*z
EQUATIONS
  u: dt(u) = div(grad(u))
  xm: dt(xm) = w*pi*sin(pi*xm/2)^2*sin(2*pi*ym)*sin(pi*z)^2
  ym: dt(ym) = -w*(pi/2)*sin(pi*xm)*sin(pi*ym)^2*sin(pi*z)^2
INITIAL VALUES
  u = exact
  xm = x
  ym = y
EXTRUSION
  z = 0, 1
BOUNDARIES
  SURFACE 1 VALUE(u) = exact VALUE(xm) = x VALUE(ym) = y
  SURFACE 2 VALUE(u) = exact VALUE(xm) = x VALUE(ym) = y
  REGION 1
    START(0,0) VALUE(u) = exact VALUE(xm) = x VALUE(ym) = y
    LINE TO (2,0) TO (2,1) TO (0,1) TO CLOSE
TIME 0 TO 1.2 HALT=1e-5
PLOTS
  FOR T = 1.2
  TABLE(u, u - exact) POINTS=(5,3,3) EXPORT
  SUMMARY EXPORT
    REPORT(integral(1))
    REPORT(integral(u))
END
