{ The unit disk with u = 0 on its circle: -div(grad(u)) = lambda u. The eigenvalues are the
  squared zeros of the Bessel functions: j01^2 = 5.7831860, j11^2 = 14.6819706 twice,
  j21^2 = 26.3746164 twice and j02^2 = 30.4712623, listed in
  eigen_disk_output/eigen_disk_eigen.txt. Quadratic cells curved to the circle on a fixed
  mesh hold all six within 1e-5 relative. }
TITLE 'Eigenvalues of the unit disk'
SELECT
  MODES = 6
  ERRLIM = 1e-6
  ORDER = 2
  REGRID = OFF
  NGRID = 40
  DIGITS = 10
VARIABLES
  u
EQUATIONS
  u: div(grad(u)) + lambda*u = 0
BOUNDARIES
  REGION 1
    START(1,0) VALUE(u) = 0 ARC(CENTER=0,0) ANGLE=360
END
