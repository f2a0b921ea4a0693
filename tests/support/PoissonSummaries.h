// Test helper: the equation summary's heading, and the whole equation table of the hand-built
// Poisson problem div(grad(u)) + 1 = 0 in one region (the fixture several analysis tests
// compare against).
#pragma once

#include <string>

// Holds the expected summary text as two strings, the table being built by appending its rows to
// the heading. The heading has to stay defined above the table, because the table's initializer
// reads it. Blanks before some line ends belong to the text, so trimming them would change an
// exact comparison. The std::string of 98 dashes also makes the + a string concatenation.
inline const std::string equations_heading =
    "\n==========================\nSUMMARIZE EQUATIONS\n==========================\n"
    "In the following equation definitions\n"
    "Derivatives are represented by appending a dot and the differentiated coordinate.\n"
    "The operator <V> represents volume integration. \n"
    "<Vb> is weighted by basis function.\n"
    "<Vu> is weighted by the upwind modifer. \n"
    "<Vbu> is weighted by both.\n"
    "A dotted volume integral (eg, <Vb.x>) represents volume integration weighted by the "
    "indicated\n"
    "derivative of the basis function.\n"
    "'tri3', 'tet20', etc., represents a basis function in the indicated basis.\n"
    "The operator <S.c> represents surface integration weighted by the indicated\n"
    "direction cosine.\n\n" +
    std::string(98, '-') + "\n";

// The rows follow from integration by parts: the constant 1 moves to the other side as the source
// -1, and the divergence leaves a negated volume term and a surface term. The Jacobian rows repeat
// the Galerkin ones with the basis function line2 in place of u. In each numbered row MEMORY is 64
// times CSE COMPLEXITY, as in Source, 2 x 64 = 128.
inline const std::string poisson_equation_table =
    equations_heading +
    "\n"
    "PRIMARY EQUATIONS\n"
    "--------------------\n"
    "        DEFINES REGION/  DEPENDS                       BASE        CSE\n"
    "EQUATION    VAR  BLOCK    ON VAR        FUNCTION  COMPLEXITY COMPLEXITY    MEMORY           DEFINITION\n"
    "--------------------------------------------------------------------------------------------------------------\n"
    "     1        u                 Generic Equation                                  : (DIV(GRAD(u)))+ 1\n"
    "                                    LHS Equation          7          7        448 : (DX(DX(u)))+(DY(DY(u)))\n"
    "                                          Source          1          2        128 : <Vb>( -1)\n"
    "                                  Space Galerkin          6          6        384 : -((<Vb.X>(u.X))+(<Vb.Y>(u.Y)))\n"
    "                              u   Space Jacobian          6          6        384 : -((<Vb.X>(line2.X))+(<Vb.Y>(line2.Y)))\n"
    "                                Surface Galerkin          5          5        320 : (<S.X>(u.X))+(<S.Y>(u.Y))\n"
    "                              u Surface Jacobian          5          5        320 : (<S.X>(line2.X))+(<S.Y>(line2.Y))\n"
    "\n";
