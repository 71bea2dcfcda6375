// det_math.h -- maths that gives the same bits on every machine: the media must not depend on libm versions
#pragma once

#include <cstdint>

namespace mediagen {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

/// Sine of x radians, accurate to about 1e-15, from basic arithmetic only.
double Sin(double x);
/// Cosine of x radians.
double Cos(double x);
/// e to the power x, relative error about 1e-15; underflows to 0 below -700.
double Exp(double x);
/// Natural logarithm of x > 0.
double Log(double x);
/// 2 to the power x.
double Exp2(double x);
/// Angle of (x, y) in radians, -pi to pi, as atan2(y, x).
double Atan2(double y, double x);
/// Sine of a phase given in whole turns, from a table with linear interpolation (error below 1e-6): for synthesis.
double TableSin(double turns);
/// e^-x for x >= 0 from a table with linear interpolation (relative error below 1e-5); 0 beyond x = 40.
double TableExpNeg(double x);
/// Hyperbolic tangent: a soft limiter for loud sounds.
double Tanh(double x);
/// Fractional part of x, 0 <= result < 1.
double Fract(double x);
/// Clamps x into lo..hi.
double Clamp(double x, double lo, double hi);
/// Smooth 0..1 step of x between edge0 and edge1.
double SmoothStep(double edge0, double edge1, double x);

/// A small fixed random generator (xorshift64*), the same sequence everywhere for one seed.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  std::uint64_t NextBits();
  /// Uniform in 0 <= x < 1.
  double Uniform() { return static_cast<double>(NextBits() >> 11) * (1.0 / 9007199254740992.0); }
  /// Uniform in -1 <= x < 1.
  double Signed() { return Uniform() * 2.0 - 1.0; }

 private:
  std::uint64_t state_;
};

/// Value noise that repeats every `period` units in x and in y; answers 0..1.
double PeriodicNoise(double x, double y, int period, std::uint32_t seed);
/// Sum of `octaves` layers of periodic noise, each twice as fine; the result repeats like the first layer.
double PeriodicFbm(double x, double y, int period, int octaves, std::uint32_t seed);

}  // namespace mediagen
