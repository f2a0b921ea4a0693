{ The unit cube as two layers over the unit square, z = 0 to 0.5 with conductivity k = 1 and
  z = 0.5 to 1 with k = 3. div(k grad(u)) = 0 with u = 0 on the bottom, u = 1 on the top and
  no flux through the sides: u is linear in z in each layer and the flux k dz(u) is the same
  in both, 1 / (0.5/1 + 0.5/3) = 1.5. So u = 1.5 z below z = 0.5 and 0.75 + 0.5 (z - 0.5)
  above, which the elements hold to round-off once the error limit is tight enough for the
  linear solve to finish (ERRLIM below). The table layer_materials_01.tbl holds u and
  layer_materials_02.tbl the flux k dz(u), each on a 5 x 5 x 5 grid of the cube. }
TITLE 'Two conducting layers in a cube'
COORDINATES
  CARTESIAN3
SELECT
  ERRLIM = 1e-6
VARIABLES
  u
DEFINITIONS
  k = 1
EQUATIONS
  u: div(k*grad(u)) = 0
EXTRUSION
  SURFACE 'bottom' z = 0
  LAYER 'lower'
  SURFACE 'middle' z = 0.5
  LAYER 'upper'
  SURFACE 'top' z = 1
BOUNDARIES
  SURFACE 'bottom' VALUE(u) = 0
  SURFACE 'top' VALUE(u) = 1
  REGION 1
    LAYER 'upper' k = 3
    START(0,0) NATURAL(u) = 0
    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE
PLOTS
  TABLE(u) POINTS=5
  TABLE(k*dz(u)) POINTS=5
END
