// Small numeric helpers shared by the base library and the engine: powers of two and ten,
// an integer power with a guarded reciprocal, searches and byte-order reversal on plain arrays.
#pragma once

#include <cstdint>

// 2^n for n = 0..31 (n taken as unsigned 16-bit); any other n raises "BAD POWER OF 2".
uint32_t power_of_two(int n);
// 2^n for n = 0..65535 (n taken as unsigned 16-bit); large n give infinity.
double power_of_two_real(int n);
// 10^n, built from a table of 1 .. 10^9 by halving n; negative n give 1 / 10^-n.
double power_of_ten(int n);
// x^n by repeated squaring. For n < 0 the reciprocal of r = x^|n| is taken only when
// |r| > 1e-300; a smaller r gives -1e300 when negative and +1e300 otherwise (0 included).
double int_power(int n, double x);

// The first index i in 0..n (inclusive) with array[i] == value; 0 when there is none or
// n < 0. On the system's 1-based arrays index 0 therefore means "not found".
int find_byte(const uint8_t* array, uint8_t value, int n);
int find_int16(const int16_t* array, int16_t value, int n);
int find_uint16(const uint16_t* array, uint16_t value, int n);
int find_int32(const int32_t* array, int32_t value, int n);

// Reverses the first n bytes in place (n taken as unsigned 16-bit).
void reverse_bytes(void* array, int n);
// Reverses the byte order of each of n 4-byte / 2-byte words (n taken as unsigned 16-bit).
void swap_words32(void* array, int n);
void swap_words16(void* array, int n);
