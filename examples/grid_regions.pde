{ The mesh itself as a picture: the unit square split at x = 0.5 into the regions 'left' and
  'right'. GRID(x, y) paints the cells in two colours, every cell left of x = 0.5 in the
  first and right of it in the second, with the outline vertices at the mesh nodes;
  GRID(x + 0.1*y, y) moves each node by (0.1 y, 0), so the x axis spans 0 to 1.1;
  GRID(x, y, x*y) shows the mesh in a 3D view, painted in the two region colours.
  The VTK export gives the final mesh's nodes, where the pictures' vertices lie. }
TITLE 'Grid plots of two regions'
SELECT
  ORDER = 2
VARIABLES
  u
EQUATIONS
  u: div(grad(u)) = 4
BOUNDARIES
  REGION 'left'
    START(0,0) VALUE(u) = x^2 + y^2
    LINE TO (0.5,0) TO (0.5,1) TO (0,1) TO CLOSE
  REGION 'right'
    START(0.5,0) VALUE(u) = x^2 + y^2
    LINE TO (1,0) TO (1,1) TO (0.5,1) TO CLOSE
PLOTS
  GRID(x, y) PAINTREGIONS EPS SVG
  GRID(x + 0.1*y, y) EPS SVG
  GRID(x, y, x*y) PAINTREGIONS EPS SVG
  VTK(u)
END
