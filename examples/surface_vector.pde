{ u = x^2 + y^2 solves div(grad(u)) = 4 on the square [-1,1]^2; quadratic elements hold it
  exactly. Its surface is shown painted and as a wire mesh, its rotated gradient
  (-dy(u), dx(u)) = (-2y, 2x) as arrows on an 11 x 11 grid (exported on a grid) and as
  centred segments one grid spacing long,
  and the surface once more as GL geometry. Every page is written as EPS and SVG. }
TITLE 'Surface and vector plots of a paraboloid'
SELECT
  ORDER = 2
VARIABLES
  u
DEFINITIONS
  exact = x^2 + y^2
EQUATIONS
  u: div(grad(u)) = 4
BOUNDARIES
  REGION 1
    START(-1,-1) VALUE(u) = exact
    LINE TO (1,-1) TO (1,1) TO (-1,1) TO CLOSE
PLOTS
  SURFACE(u) EPS SVG
  SURFACE(u) MESH EPS SVG
  VECTOR(-dy(u), dx(u)) POINTS=11 EXPORT EPS SVG
  VECTOR(-dy(u), dx(u)) POINTS=11 NORM NOTIPS EPS SVG
  GLSURFACE(u) EPS SVG
END
