{ A peak in the unit cube read from the OBJ surface obj_peak.obj (48 triangles in the group
  'walls'): u = exp(-50 r^2), r the distance from the centre (0.5, 0.5, 0.5), solves
  -div(grad(u)) = (300 - 10000 r^2) exp(-50 r^2) with its own values on the walls. Linear
  cells on the coarse start mesh miss the peak; REGRID is on, so each grid's error estimate
  refines the tetrahedra around the peak until ERRLIM is met. The table
  obj_peak_output/obj_peak_01.tbl holds u on a 9 x 9 x 9 grid; its error against the exact
  peak is that of a uniform mesh of more cells. }
TITLE 'A peak in a cube read from an OBJ surface, refined where it is needed'
COORDINATES
  CARTESIAN3
SELECT
  ORDER = 1
  REGRID = ON
  ERRLIM = 0.004
VARIABLES
  u
DEFINITIONS
  r2 = (x - 0.5)^2 + (y - 0.5)^2 + (z - 0.5)^2
  exact = exp(-50*r2)
MATERIALS
  'cube' : k = 1
BOUNDARY CONDITIONS
  'walls' : VALUE(u) = exact
EQUATIONS
  u: -div(k*grad(u)) = (300 - 10000*r2)*exact
BOUNDARIES
  IMPORT OBJ 'obj_peak.obj'
PLOTS
  TABLE(u) POINTS=9
  TABLE(SQRT(INTEGRAL((u - exact)^2))) POINTS=2
END
