{ u = x^2 + y^2 solves div(grad(u)) = 4, and quadratic elements hold it exactly. The
  unit square's outer loop is named 'outer' and runs counter-clockwise from (0,0), so the
  elevations ON 'outer' run over the distance 0 .. 4 along it: u is s^2 on the bottom edge,
  1 + s^2 up the right one, and so on; the outward normal flux NORMAL(grad(u)) is 0 on
  y = 0 and x = 0 and 2 on x = 1 and y = 1, and its integral round the loop is 4, the
  integral of div(grad(u)) over the square. The feature 'mid' from (0.5,0) to (0.5,1)
  carries u = 0.25 + y^2. The field lines of (x-0.5)^2 + (y-0.5)^2 start along 'outer':
  by flux (its normal gradient is 1 all round) seven lines of flux 4/7 put one start at the
  middle of each half edge and two on each whole edge, 3/14 in from its ends; by length
  (FLUX_SPACING=0, six lines, spacing 2/3) the half edges get one start at their middles and
  the whole edges one a tenth of the spacing (1/15) in from each end. }
TITLE 'Elevations along a boundary loop and a feature'
SELECT
  ORDER = 2
VARIABLES
  u
EQUATIONS
  u: div(grad(u)) = 4
BOUNDARIES
  REGION 1
    START 'outer' (0,0) VALUE(u) = x^2 + y^2
    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE
  FEATURE
    START 'mid' (0.5,0) LINE TO (0.5,1)
PLOTS
  ELEVATION(u, NORMAL(grad(u))) ON 'outer' LINE_INTEGRATE EXPORT EPS SVG
  ELEVATION(u) ON 'mid' EXPORT EPS SVG
  FIELDMAP((x-0.5)^2 + (y-0.5)^2) ON 'outer' FIELDLINES=7 EPS SVG
  FIELDMAP((x-0.5)^2 + (y-0.5)^2) ON 'outer' FIELDLINES=6 FLUX_SPACING=0 EPS SVG
END
