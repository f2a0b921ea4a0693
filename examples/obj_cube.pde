{ The unit cube read from the OBJ surface obj_cube.obj (12 triangles in the groups 'bottom',
  'top' and 'walls') and filled with tetrahedra: u = x^2 + y^2 + z^2 solves
  -div(grad(u)) = -6 with its own values on every group, and quadratic elements reproduce it
  to round-off. The table obj_cube_output/obj_cube_01.tbl holds u on a 5 x 5 x 5 grid. }
TITLE 'Quadratic solution in a cube read from an OBJ surface'
COORDINATES
  CARTESIAN3
SELECT
  ORDER = 2
VARIABLES
  u
DEFINITIONS
  exact = x^2 + y^2 + z^2
MATERIALS
  'cube' : k = 1
BOUNDARY CONDITIONS
  'bottom' : VALUE(u) = exact
  'top' : VALUE(u) = exact
  'walls' : VALUE(u) = exact
EQUATIONS
  u: -div(k*grad(u)) = -6
BOUNDARIES
  IMPORT OBJ 'obj_cube.obj'
PLOTS
  TABLE(u) POINTS=5
END
