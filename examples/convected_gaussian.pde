{ A Gaussian carried along x at unit speed while it spreads with diffusivity 0.01:
  u_t + u_x = 0.01 div(grad(u)) from u = exp(-r^2 / (0.04 t0)) at (x0, 0) has the solution
  (t0 / (t0 + t)) exp(-|(x, y) - (x0 + t, 0)|^2 / (0.04 (t0 + t))). The mesh is refined
  where the spatial error asks for it as the peak moves. }
TITLE 'Convected Gaussian'
SELECT
  ERRLIM = 0.005
  TERRLIM = 2e-4
  REGRID = ON
VARIABLES
  u
DEFINITIONS
  t0 = 0.2
  x0 = 0.4
  exact = (t0/(t0 + t))*exp(-((x - x0 - t)^2 + y^2)/(0.04*(t0 + t)))
EQUATIONS
  u: dt(u) + dx(u) = 0.01*div(grad(u))
INITIAL VALUES
  u = exact
BOUNDARIES
  REGION 1
    START(0,-0.5) VALUE(u) = exact LINE TO (1.4,-0.5) TO (1.4,0.5) TO (0,0.5) TO CLOSE
TIME 0 TO 0.4
PLOTS
  FOR T = 0.2 0.4
  TABLE(u, exact) POINTS=(15,11) EXPORT
END
