{ The unit disk extruded from z = 0 to z = 1: a cylinder whose side wall is curved.
  u = x^2 + y^2 solves -div(grad(u)) = -4 with its own values on the whole boundary.
  Quadratic cells curved onto the wall hold u to the error of the curved geometry (a few
  millionths), and their volume is pi to about 1e-5. The table
  extruded_cylinder_output/extruded_cylinder_01.tbl holds u on a 5 x 5 x 5 grid of the
  cylinder's box (0 at the points outside the cylinder), extruded_cylinder_02.tbl the volume
  INTEGRAL(1) at the points of a 3 x 3 x 3 grid (0 outside). }
TITLE 'Quadratic solution in an extruded cylinder'
COORDINATES
  CARTESIAN3
SELECT
  ORDER = 2
VARIABLES
  u
DEFINITIONS
  exact = x^2 + y^2
EQUATIONS
  u: -div(grad(u)) = -4
EXTRUSION
  z = 0, 1
BOUNDARIES
  SURFACE 1 VALUE(u) = exact
  SURFACE 2 VALUE(u) = exact
  REGION 1
    START(1,0) VALUE(u) = exact
    ARC(CENTER=0,0) ANGLE=360
PLOTS
  TABLE(u) POINTS=5
  TABLE(INTEGRAL(1)) POINTS=3
END
