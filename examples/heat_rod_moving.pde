{ The heat rod on a moving mesh: u_t = u_xx from u = sin(3 pi x / 2), held at u = 0 at x = 0
  and insulated at x = 1, whose exact solution u = exp(-9 pi^2 t / 4) sin(3 pi x / 2) does not
  depend on the mesh, so that u(1, t) = -exp(-9 pi^2 t / 4) as on the fixed mesh. The interior
  nodes are swept by xm = MOVE(x) with dt(xm) = 0.1 sin(pi xm); the ends stay where they are.
  By t = 0.05 the middle node has moved by about 0.005. }
TITLE 'Heat rod on a moving mesh'
COORDINATES
  CARTESIAN1
VARIABLES
  u
  xm = MOVE(x)
EQUATIONS
  u: dt(u) = div(grad(u))
  xm: dt(xm) = 0.1*sin(pi*xm)
INITIAL VALUES
  u = sin(3*pi*x/2)
  xm = x
BOUNDARIES
  REGION 1
    START(0) POINT VALUE(u) = 0 POINT VALUE(xm) = 0
    LINE TO (1) POINT VALUE(xm) = 1
TIME 0 TO 0.05
PLOTS
  FOR T = 0.01 0.05
  TABLE(u, -exp(-9*pi^2*t/4)) POINTS=(3) EXPORT
END
