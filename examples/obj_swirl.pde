{ The box [0, 2] x [0, 1] x [0, 1] read from the OBJ surface obj_swirl.obj (180 triangles of
  spacing 1/3, one group per wall), filled with tetrahedra and stirred by a swirl, with reconnection
  between the time steps keeping the mesh usable. u_t = div(grad(u)) with u = x + 2y + 3z at
  the start and on the walls, so that u = x + 2y + 3z for all time. The nodes move with the
  curl of (0, 0, psi), psi = w (sin(pi x / 2) sin(pi y) sin(pi z))^2: the flow turns about the
  z axis, has no divergence and vanishes on the walls, which stay in place while the inside
  turns. Swaps, purges, inserts and recentrings keep every tetrahedron positive to the end
  time; quadratic elements carry u exactly through every reconnection. }
TITLE 'Swirl in a box read from an OBJ surface, with mesh reconnection'
COORDINATES
  CARTESIAN3
SELECT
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
MATERIALS
  'box' : w = 0.3
BOUNDARY CONDITIONS
  'bottom' : VALUE(u) = exact VALUE(xm) = x VALUE(ym) = y
  'top' : VALUE(u) = exact VALUE(xm) = x VALUE(ym) = y
  'front' : VALUE(u) = exact VALUE(xm) = x VALUE(ym) = y
  'back' : VALUE(u) = exact VALUE(xm) = x VALUE(ym) = y
  'left' : VALUE(u) = exact VALUE(xm) = x VALUE(ym) = y
  'right' : VALUE(u) = exact VALUE(xm) = x VALUE(ym) = y
EQUATIONS
  u: dt(u) = div(grad(u))
  xm: dt(xm) = w*pi*sin(pi*xm/2)^2*sin(2*pi*ym)*sin(pi*z)^2
  ym: dt(ym) = -w*(pi/2)*sin(pi*xm)*sin(pi*ym)^2*sin(pi*z)^2
INITIAL VALUES
  u = exact
  xm = x
  ym = y
BOUNDARIES
  IMPORT OBJ 'obj_swirl.obj'
TIME 0 TO 1.2 HALT=1e-5
PLOTS
  FOR T = 1.2
  TABLE(u, u - exact) POINTS=(5,3,3) EXPORT
  SUMMARY EXPORT
    REPORT(integral(1))
    REPORT(integral(u))
END
