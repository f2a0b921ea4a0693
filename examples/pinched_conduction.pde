{ Two layers over the unit square: the lower one, 'wedge', lies between z = 0 and
  z = zt with zt = 2 (x - 0.5) in region 'A' (x from 0.5 to 1) and zt = 0 in region 'B'
  (x from 0 to 0.5), so it pinches out over all of 'B'; the upper one, 'slab', reaches
  z = 1.5. With u = 0 at the bottom, u = 1 at the top and no flux through the sides,
  u = z / 1.5 everywhere, which linear cells hold to round-off once the error limit is tight
  enough for the linear solve to finish (ERRLIM below). The tables in
  pinched_conduction_output: _01 u on a 5 x 5 x 5 grid of the box, _02 the whole volume
  1.5 and _03 the wedge's volume 0.25 (no cell of it over 'B'), each at every point of a
  3 x 3 x 3 grid. }
TITLE 'Conduction through a pinched-out layer'
COORDINATES
  CARTESIAN3
SELECT
  ERRLIM = 1e-6
VARIABLES
  u
DEFINITIONS
  zt = 0
EQUATIONS
  u: div(grad(u)) = 0
EXTRUSION
  SURFACE 'bottom' z = 0
  LAYER 'wedge'
  SURFACE 'middle' z = zt
  LAYER 'slab'
  SURFACE 'top' z = 1.5
BOUNDARIES
  SURFACE 'bottom' VALUE(u) = 0
  SURFACE 'top' VALUE(u) = 1
  REGION 'A'
    zt = 2*(x - 0.5)
    START(0.5,0) LINE TO (1,0) TO (1,1) TO (0.5,1) TO CLOSE
  REGION 'B'
    START(0,0) LINE TO (0.5,0) TO (0.5,1) TO (0,1) TO CLOSE
PLOTS
  TABLE(u) POINTS=5
  TABLE(INTEGRAL(1)) POINTS=3
  TABLE(INTEGRAL(1, 'wedge')) POINTS=3
END
