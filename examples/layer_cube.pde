{ The unit cube as one layer z = 0 to 1 over the unit square, meshed with tetrahedra by the
  layer mesher: u = x^2 + y^2 + z^2 solves -div(grad(u)) = -6 with its own values on the
  whole boundary, and quadratic elements reproduce it to round-off. The table
  layer_cube_output/layer_cube_01.tbl holds u on a 5 x 5 x 5 grid of the cube. }
TITLE 'Quadratic solution in a layered cube'
COORDINATES
  CARTESIAN3
SELECT
  ORDER = 2
VARIABLES
  u
DEFINITIONS
  exact = x^2 + y^2 + z^2
EQUATIONS
  u: -div(grad(u)) = -6
EXTRUSION
  z = 0, 1
BOUNDARIES
  SURFACE 1 VALUE(u) = exact
  SURFACE 2 VALUE(u) = exact
  REGION 1
    START(0,0) VALUE(u) = exact
    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE
PLOTS
  TABLE(u) POINTS=5
END
