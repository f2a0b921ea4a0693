{ The unit square extruded from z = 0 to z = 1 as one layer, meshed with tetrahedra:
  u = x + y + z solves div(grad(u)) = 0 with its own values on the whole boundary, and
  linear or quadratic cells hold it exactly. The plots are drawn on flat meshes cut out of
  the tetrahedra: on the plane z = 0.5 u = x + y + 0.5 (its integral over the square 1.5,
  its table exported); the plane x + y + z = 1.5 cuts the cube in a regular hexagon of area
  3 sqrt(3) / 4 = 1.2990381; on the top surface u = x + y + 1. Along the diagonal from
  (0,0,0) to (1,1,1) u rises as sqrt(3) s, and round the square's loop 'outer' at the
  bottom it runs 0, 1, 2, 1, 0 at the corners. }
TITLE 'Cut planes and a surface of a layered cube'
COORDINATES
  CARTESIAN3
SELECT
  ORDER = 2
VARIABLES
  u
DEFINITIONS
  exact = x + y + z
EQUATIONS
  u: div(grad(u)) = 0
EXTRUSION
  z = 0, 1
BOUNDARIES
  SURFACE 1 VALUE(u) = exact
  SURFACE 2 VALUE(u) = exact
  REGION 1
    START 'outer' (0,0) VALUE(u) = exact
    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE
PLOTS
  CONTOUR(u) ON z = 0.5 EXPORT INTEGRATE EPS SVG
  CONTOUR(1) ON x + y + z = 1.5 INTEGRATE EPS SVG
  CONTOUR(u) ON SURFACE 2 EPS SVG
  ELEVATION(u) FROM (0,0,0) TO (1,1,1) EXPORT EPS SVG
  ELEVATION(u) ON 'outer' EXPORT EPS SVG
END
