{ The unit square extruded from z = 0 to z = 1 and on to z = 2 as two layers, each a region
  of its own in the pictures. u = 0 on the bottom and u = 2 on the top with no flux through
  the sides: u = z. The grid plot paints the boundary by region, the GL grid shows the
  boundary moved to z + 0.2 x by region, and the GL contour paints u on it; each is also written as an
  EPS and an SVG page. }
TITLE 'Two layers'
COORDINATES
  CARTESIAN3
VARIABLES
  u
EQUATIONS
  u: div(grad(u)) = 0
EXTRUSION
  SURFACE 'bottom' z = 0
  LAYER 'lower'
  SURFACE 'middle' z = 1
  LAYER 'upper'
  SURFACE 'top' z = 2
BOUNDARIES
  SURFACE 'bottom' VALUE(u) = 0
  SURFACE 'top' VALUE(u) = 2
  REGION 1
    START(0,0) NATURAL(u) = 0
    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE
PLOTS
  GRID(x, y, z) PAINTREGIONS EPS SVG
  GLGRID(x, y, z + 0.2*x) PAINTREGIONS EPS SVG
  GLCONTOUR(u) EPS SVG
END
