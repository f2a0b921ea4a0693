// The real generalized eigenproblem A x = lambda B x by the QZ algorithm of Moler and
// Stewart (the EISPACK stages QZHES, QZIT, QZVAL, QZVEC driven as RGG drives them); B may
// be singular. The eigenvalue solver uses it for the reduced problem of its subspace iteration.
#pragma once

#include <cstdint>

#include "dense/DMatrix.h"
#include "vector/DVector.h"

// Solves A x = lambda B x for n x n matrices (n = A's rows). Eigenvalue j is
// (alfr[j] + i alfi[j]) / beta[j]; an infinite one has beta 0. With want_vectors, Z receives
// the eigenvectors: a real eigenvalue j has its vector in column j, a complex pair (j, j+1)
// with alfi[j] > 0 the real and imaginary parts of the vector of eigenvalue j in columns j and
// j+1; each vector is scaled so that its largest component modulus is 1. A and B are
// overwritten (A quasi-upper-triangular, B upper triangular with epsb in B(n, 1) when n > 1).
// ierr is 0, or the index of the eigenvalue at which the iteration allowance of 30 n ran
// out; the eigenvalues ierr+1 .. n are then valid and no vectors are formed.
// "A: Size Mismatch" and "B: Size Mismatch" (trap) refuse a non-square A and a B of another
// shape before anything changes.
void rgg(DMatrix& A, DMatrix& B, DVector& alfr, DVector& alfi, DVector& beta, bool want_vectors,
         DMatrix& Z, int32_t& ierr);

// Stages, in the order rgg runs them; Z must be n x n when vectors are wanted.
// Householder reduction of B to upper triangular form, then plane rotations that bring A to
// upper Hessenberg form while keeping B triangular; Z starts as the identity.
void qzhes(DMatrix& A, DMatrix& B, bool want_vectors, DMatrix& Z);
// Double-shift QZ iteration to quasi-triangular A; stores epsb in B(n, 1) on return (n > 1).
void qzit(DMatrix& A, DMatrix& B, bool want_vectors, DMatrix& Z, int32_t& ierr);
// Eigenvalues from the quasi-triangular pencil; real 2 x 2 blocks are split by rotations.
void qzval(DMatrix& A, DMatrix& B, DVector& alfr, DVector& alfi, DVector& beta, bool want_vectors,
           DMatrix& Z);
// Eigenvectors by back substitution, transformed by Z and normalised.
void qzvec(DMatrix& A, DMatrix& B, const DVector& alfr, const DVector& alfi,
           const DVector& beta, DMatrix& Z);
