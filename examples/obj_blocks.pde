{ Two unit boxes read from the OBJ surface obj_blocks.obj, touching on the square x = 1: the
  box 'left' (0 < x < 1) conducts with k = 1, the box 'right' (1 < x < 2) with k = 3; u = 0 on
  the face 'cold' at x = 0, u = 1 on the face 'hot' at x = 2, no flux through the 'sides'.
  The flux k dx(u) is the same in both boxes, so u = 3x/4 on the left and 3/4 + (x - 1)/4 on
  the right; linear elements hold it exactly. The table obj_blocks_output/obj_blocks_01.tbl
  holds u on a 5 x 5 x 5 grid of [0, 2] x [0, 1] x [0, 1]. }
TITLE 'Two touching boxes of different conductivity read from an OBJ surface'
COORDINATES
  CARTESIAN3
VARIABLES
  u
DEFINITIONS
  k = 1
MATERIALS
  'left' : k = 1
  'right' : k = 3
BOUNDARY CONDITIONS
  'cold' : VALUE(u) = 0
  'hot' : VALUE(u) = 1
  'sides' : NATURAL(u) = 0
EQUATIONS
  u: div(k*grad(u)) = 0
BOUNDARIES
  IMPORT OBJ 'obj_blocks.obj'
PLOTS
  TABLE(u) POINTS=5
END
