{ Fields made from expressions on the mesh of u = x^2 + y^2 (quadratic cells hold it exactly):
  SAVE(dx(u)) and FIT(dx(u)) give 2x, FIT(x^2 - y^2, 0.1) gives x^2 - y^2 back (smoothing
  solves g - s^2 lap(g) = f, and lap(x^2 - y^2) = 0), FIT(cos(4 pi x), 0.1) damps the wave by
  1/(1 + (4 pi s)^2) with s = 0.1/pi, that is by 1/(1 + 0.4^2) = 0.862, and the integral of
  LUMP(x) equals the integral of x. The contour's title is chosen by an IF of two strings.
  Away from x = 0 and x = 1 the damped wave is within 0.5 % of 0.862 cos(4 pi x); at those
  edges the fit carries no boundary condition and departs by a few per cent on this mesh. }
TITLE 'Fits, saved and lumped fields'
SELECT
  ORDER = 2
  NGRID = 16
VARIABLES
  u
DEFINITIONS
  exact = x^2 + y^2
  saved = SAVE(dx(u))
  fitted = FIT(dx(u))
  harmonic = FIT(x^2 - y^2, 0.1)
  wave = FIT(cos(4*pi*x), 0.1)
  lumped = LUMP(x)
  choice = 2
  heading = IF choice > 1 THEN 'chosen title' ELSE 'other title'
EQUATIONS
  u: div(grad(u)) = 4
BOUNDARIES
  REGION 1
    START(0,0) VALUE(u) = exact
    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE
PLOTS
  TABLE(saved) POINTS=5
  TABLE(fitted) POINTS=5
  TABLE(harmonic) POINTS=5
  TABLE(wave) POINTS=5
  TABLE(integral(lumped), integral(x)) POINTS=2
  CONTOUR(u) SVG AS heading
END
