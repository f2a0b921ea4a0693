{ A heat pulse spreading on the square [-2,2]^2: u_t = div(grad(u)) from u = exp(-r^2) has
  the solution exp(-r^2 / (1 + 4 t)) / (1 + 4 t), given on the boundary. The mesh is refined
  around the narrow start, and as the pulse flattens the cells it no longer needs merge back. }
TITLE 'Spreading pulse'
SELECT
  ERRLIM = 3e-5
  TERRLIM = 1e-5
  REGRID = ON
  CELLMERGE = ON
VARIABLES
  u
DEFINITIONS
  s = 1 + 4*t
  exact = exp(-(x^2 + y^2)/s)/s
EQUATIONS
  u: dt(u) = div(grad(u))
INITIAL VALUES
  u = exact
BOUNDARIES
  REGION 1
    START(-2,-2) VALUE(u) = exact LINE TO (2,-2) TO (2,2) TO (-2,2) TO CLOSE
TIME 0 TO 2
PLOTS
  FOR T = 2
  TABLE(u, exact) POINTS=(5,5) EXPORT
END
