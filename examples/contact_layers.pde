{ Two unit layers over the unit square, z = 0 to 1 and z = 1 to 2, joined at z = 1 through a
  contact conductance of 1: the surface between them carries its own value on each side and
  the flux through it is the conductance times the jump. div(grad(u)) = 0 with u = 0 on the
  bottom, u = 1 on the top and no flux through the sides: u is linear in z in each layer
  with the same slope q, and the jump at z = 1 is q / 1, so 3 q = 1. Thus u = z/3 below the
  contact and (z + 1)/3 above it, a jump of 1/3, which linear elements hold to round-off
  once the error limit is tight enough for the linear solve to finish (ERRLIM below). The
  table contact_layers_output/contact_layers_01.tbl holds u on a 5 x 5 x 12 grid of the box,
  whose z planes 10/11 and 12/11 lie just below and just above the contact. }
TITLE 'Contact conductance between two layers'
COORDINATES
  CARTESIAN3
SELECT
  ERRLIM = 1e-7
VARIABLES
  u
EQUATIONS
  u: div(grad(u)) = 0
EXTRUSION
  SURFACE 'bottom' z = 0
  LAYER 'lower'
  SURFACE 'contact' z = 1
  LAYER 'upper'
  SURFACE 'top' z = 2
BOUNDARIES
  SURFACE 'bottom' VALUE(u) = 0
  SURFACE 'contact' CONTACT(u) = JUMP(u)
  SURFACE 'top' VALUE(u) = 1
  REGION 1
    START(0,0) NATURAL(u) = 0
    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE
PLOTS
  TABLE(u) POINTS=(5,5,12)
END
