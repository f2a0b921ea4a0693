{ The unit square in two layers, z = 0 to 1 with conductivity k = 1 and z = 1 to 2 with
  k = 4. div(k grad(u)) = 0 with u = 0 on the bottom, u = 1 on the top and no flux through
  the sides: u is linear in z in each layer and the flux k dz(u) is the same in both,
  1 / (1/1 + 1/4) = 0.8. So u = 0.8 z below z = 1 and 0.8 + 0.2 (z - 1) above, which linear
  cells hold to round-off once the error limit is tight enough for the linear solve to
  finish (ERRLIM below). The table layered_slab_output/layered_slab_01.tbl holds u on a
  5 x 5 x 5 grid of the slab, layered_slab_02.tbl the flux k dz(u). }
TITLE 'Two conducting layers in a slab'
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
  SURFACE 'middle' z = 1
  LAYER 'upper'
  SURFACE 'top' z = 2
BOUNDARIES
  SURFACE 'bottom' VALUE(u) = 0
  SURFACE 'top' VALUE(u) = 1
  REGION 1
    LAYER 'upper' k = 4
    START(0,0) NATURAL(u) = 0
    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE
PLOTS
  TABLE(u) POINTS=5
  TABLE(k*dz(u)) POINTS=5
END
