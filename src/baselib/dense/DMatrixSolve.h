// Closed-form small systems on plain numbers: 2x2, 3x3 and 4x4 determinants, the triple
// product and Cramer solves. The DMatrix solvers themselves are declared in DMatrix.h.
#pragma once

struct DPoint3;

// a d - b c.
double Det2(double a, double b, double c, double d);
// Determinant of the 3x3 matrix given row by row.
double Det3(double a11, double a12, double a13, double a21, double a22, double a23, double a31,
            double a32, double a33);
// Determinant of the 4x4 matrix given row by row (m[0..15]).
double Det4(const double* m);
// p . (q x r).
double TripleProduct(const DPoint3& p, const DPoint3& q, const DPoint3& r);

// Cramer solves of A x = rhs. Each returns 1, or 0 with the outputs untouched when the
// determinant is exactly 0.

// Rows (a, b), (c, d), right-hand side (e, f).
int Solve2(double a, double b, double c, double d, double e, double f, double& x, double& y);
// Rows (a11, a12, a13) ... (a31, a32, a33), then the right-hand side.
int Solve3(double a11, double a12, double a13, double a21, double a22, double a23, double a31,
           double a32, double a33, double b1, double b2, double b3, double& x1, double& x2,
           double& x3);
// Rows as 2-value arrays; x gets two values.
int Solve2Rows(const double* row1, const double* row2, const double* rhs, double* x);
// Rows as space points.
int Solve3Rows(const DPoint3& row1, const DPoint3& row2, const DPoint3& row3, const DPoint3& rhs,
               DPoint3& x);
