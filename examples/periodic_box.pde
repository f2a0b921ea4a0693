{ The unit box as one layer z = 0 to 1 over the unit square, periodic in x: the sidewall
  x = 0 maps onto the sidewall x = 1 by the shift by one in x (the PERIODIC clause on its
  side of the plan), so the two walls carry the same values and the mesh of one is the mesh
  of the other moved. With -div(grad(u)) = 5 pi^2 sin(2 pi x + 1) sin(pi z), u = 0 on the
  bottom and the top and no flux through the walls y = 0 and y = 1, the solution is
  u = sin(2 pi x + 1) sin(pi z), which is not 0 on the paired walls: only the tie between
  them holds it there. Cubic cells on a fixed mesh of NGRID = 10 reach it within 2e-4 on the
  table periodic_box_output/periodic_box_01.tbl, a 5 x 5 x 5 grid of the box. }
TITLE 'An x-periodic box'
COORDINATES
  CARTESIAN3
SELECT
  ORDER = 3
  NGRID = 10
  REGRID = OFF
VARIABLES
  u
EQUATIONS
  u: -div(grad(u)) = 5*pi^2*sin(2*pi*x + 1)*sin(pi*z)
EXTRUSION
  z = 0, 1
BOUNDARIES
  SURFACE 1 VALUE(u) = 0
  SURFACE 2 VALUE(u) = 0
  REGION 1
    START(0,0) NATURAL(u) = 0
    LINE TO (1,0) TO (1,1) TO (0,1) PERIODIC(x+1, y) LINE TO CLOSE
PLOTS
  TABLE(u) POINTS=5
END
