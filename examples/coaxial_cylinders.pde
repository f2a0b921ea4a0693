{ The annulus 1 <= r <= 2 extruded from z = 0 to z = 1: the space between two coaxial
  cylinders, u = 1 on the inner wall, u = 0 on the outer one, no flux through the flat
  ends. The solution is u = ln(2/r) / ln(2), which quadratic cells curved onto the walls
  hold to about 1e-3 at the error limit below. The table
  coaxial_cylinders_output/coaxial_cylinders_01.tbl holds u on a 5 x 5 x 5 grid of the box
  [-2, 2] x [-2, 2] x [0, 1] (0 at the points outside the annulus). }
TITLE 'Potential between coaxial cylinders'
COORDINATES
  CARTESIAN3
SELECT
  ORDER = 2
  ERRLIM = 1e-4
VARIABLES
  u
EQUATIONS
  u: div(grad(u)) = 0
EXTRUSION
  z = 0, 1
BOUNDARIES
  REGION 1
    START(2,0) VALUE(u) = 0
    ARC(CENTER=0,0) ANGLE=360
    START(1,0) VALUE(u) = 1
    ARC(CENTER=0,0) ANGLE=360
PLOTS
  TABLE(u) POINTS=5
END
