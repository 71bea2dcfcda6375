// det_math.cpp -- deterministic elementary functions and noise for the media generator
#include "tools/mediagen/det_math.h"

#include <cmath>
#include <vector>

namespace mediagen {

namespace {

// Builds the elementary functions from basic arithmetic plus floor, sqrt, frexp and ldexp, so no
// library sine or exponential enters the results. The series functions first shrink their argument
// to a small range, then sum a fixed number of terms and undo the shrinking. TableSin and
// TableExpNeg interpolate in tables filled once from Sin and Exp. The noise hashes integer grid
// corners and blends them with SmoothStep.
constexpr double kLn2 = 0.69314718055994530942;

// Sine of r for |r| <= pi/4 by its Taylor series (terms up to r^17 keep the error below 1e-16).
double SinKernel(double r) {
  const double r2 = r * r;
  double term = r;
  double sum = r;
  for (int n = 1; n <= 8; ++n) {
    term *= -r2 / static_cast<double>((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

// Cosine counterpart of SinKernel for the same range of r, with terms up to r^16; Sin uses it near
// +-pi/2, where its own series would need more terms.
double CosKernel(double r) {
  const double r2 = r * r;
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n <= 8; ++n) {
    term *= -r2 / static_cast<double>((2 * n - 1) * (2 * n));
    sum += term;
  }
  return sum;
}

// Arc tangent of t for 0 <= t <= 1: halve the angle twice, then a short series.
double AtanUnit(double t) {
  // atan(t) = 2 atan(t / (1 + sqrt(1 + t^2))); two halvings bring t below 0.2.
  double a = t;
  for (int i = 0; i < 2; ++i) a = a / (1.0 + std::sqrt(1.0 + a * a));
  const double a2 = a * a;
  double term = a;
  double sum = a;
  for (int n = 1; n <= 12; ++n) {
    term *= -a2;
    sum += term / static_cast<double>(2 * n + 1);
  }
  // Undoes the two halvings above, so this factor must change with the loop count.
  return sum * 4.0;
}

// Works in unsigned arithmetic because overflow must wrap; negative coordinates convert to
// well-defined large values.
std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  std::uint32_t h =
      static_cast<std::uint32_t>(x) * 0x8DA6B343u ^ static_cast<std::uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// Keeps the top 24 hash bits and divides by 2^24, giving 0 <= result < 1.
double Lattice(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  return static_cast<double>(Hash(x, y, seed) >> 8) * (1.0 / 16777216.0);
}

// C++ % keeps the sign of v, hence the correction: Wrap(-1, 4) gives -1, then 3. The period must
// be positive.
std::int32_t Wrap(std::int32_t v, int period) {
  const std::int32_t m = v % period;
  return m < 0 ? m + period : m;
}

}  // namespace

double Sin(double x) {
  // Reduce to -pi..pi, then to a quarter turn around 0 or +-pi/2.
  double r = x - std::floor(x / kTwoPi + 0.5) * kTwoPi;
  const double quarter = kPi / 2.0;
  // Each branch shifts r so that the kernels see at most about pi/4. For r = 3 this one returns
  // -SinKernel(-0.1416), about 0.1411.
  if (r > quarter * 1.5) return -SinKernel(r - kPi);
  if (r > quarter * 0.5) return CosKernel(r - quarter);
  if (r >= -quarter * 0.5) return SinKernel(r);
  if (r >= -quarter * 1.5) return -CosKernel(r + quarter);
  return -SinKernel(r + kPi);
}

double Cos(double x) { return Sin(x + kPi / 2.0); }

double Exp(double x) {
  if (x < -700.0) return 0.0;
  if (x > 700.0) x = 700.0;
  // Splits x into k ln 2 + r with |r| at most about 0.35. For x = 1, k = 1 and r = 0.307; the
  // series gives 1.359 and ldexp doubles it to 2.718.
  const double k = std::floor(x / kLn2 + 0.5);
  const double r = x - k * kLn2;
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n <= 16; ++n) {
    term *= r / static_cast<double>(n);
    sum += term;
  }
  return std::ldexp(sum, static_cast<int>(k));
}

double Exp2(double x) { return Exp(x * kLn2); }

double Log(double x) {
  int e = 0;
  const double m = std::frexp(x, &e);  // x = m 2^e, 0.5 <= m < 1
  // log(m) = 2 atanh(s), s = (m - 1) / (m + 1), |s| <= 1/3.
  const double s = (m - 1.0) / (m + 1.0);
  const double s2 = s * s;
  double term = s;
  double sum = s;
  for (int n = 1; n <= 20; ++n) {
    term *= s2;
    sum += term / static_cast<double>(2 * n + 1);
  }
  return 2.0 * sum + static_cast<double>(e) * kLn2;
}

double Atan2(double y, double x) {
  if (x == 0.0 && y == 0.0) return 0.0;
  const double ax = std::fabs(x);
  const double ay = std::fabs(y);
  // Dividing the smaller magnitude by the larger keeps the argument of AtanUnit in 0..1. The signs
  // are applied afterwards: y = 1, x = -1 gives pi/4, then 3 pi/4.
  double a = ay <= ax ? AtanUnit(ay / ax) : kPi / 2.0 - AtanUnit(ax / ay);
  if (x < 0.0) a = kPi - a;
  return y < 0.0 ? -a : a;
}

namespace {

constexpr int kSinTableSize = 4096;
constexpr int kExpTableSteps = 256;  // entries per unit of x
constexpr double kExpTableEnd = 40.0;

const std::vector<double>& SinTable() {
  static const std::vector<double> table = [] {
    // The extra last entry closes the turn, giving the final interval an upper neighbour to
    // interpolate towards.
    std::vector<double> t(kSinTableSize + 1);
    for (int i = 0; i <= kSinTableSize; ++i) t[static_cast<std::size_t>(i)] = Sin(kTwoPi * i / kSinTableSize);
    return t;
  }();
  return table;
}

const std::vector<double>& ExpTable() {
  static const std::vector<double> table = [] {
    const int n = static_cast<int>(kExpTableEnd) * kExpTableSteps;
    std::vector<double> t(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) t[static_cast<std::size_t>(i)] = Exp(-static_cast<double>(i) / kExpTableSteps);
    return t;
  }();
  return table;
}

}  // namespace

double TableSin(double turns) {
  const double pos = Fract(turns) * kSinTableSize;
  const auto i = static_cast<std::size_t>(pos);
  const double f = pos - static_cast<double>(i);
  const std::vector<double>& t = SinTable();
  return t[i] + (t[i + 1] - t[i]) * f;
}

double TableExpNeg(double x) {
  if (x <= 0.0) return 1.0;
  // Also bounds the table index: below 40 it is at most 10239, so t[i + 1] stays within the 10241
  // entries.
  if (x >= kExpTableEnd) return 0.0;
  const double pos = x * kExpTableSteps;
  const auto i = static_cast<std::size_t>(pos);
  const double f = pos - static_cast<double>(i);
  const std::vector<double>& t = ExpTable();
  return t[i] + (t[i + 1] - t[i]) * f;
}

double Tanh(double x) {
  if (x > 20.0) return 1.0;
  if (x < -20.0) return -1.0;
  const double e = Exp(2.0 * x);
  return (e - 1.0) / (e + 1.0);
}

double Fract(double x) { return x - std::floor(x); }

double Clamp(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

// The edges must differ, or the division is by zero; edge0 above edge1 gives a falling step.
double SmoothStep(double edge0, double edge1, double x) {
  const double t = Clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// The state must never be zero, or every output would be zero. The constructor replaces a zero
// seed, and these invertible steps keep a nonzero state nonzero.
std::uint64_t Random::NextBits() {
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  return state_ * 0x2545F4914F6CDD1Dull;
}

double PeriodicNoise(double x, double y, int period, std::uint32_t seed) {
  const double fx = std::floor(x);
  const double fy = std::floor(y);
  const auto ix = static_cast<std::int32_t>(fx);
  const auto iy = static_cast<std::int32_t>(fy);
  const double tx = SmoothStep(0.0, 1.0, x - fx);
  const double ty = SmoothStep(0.0, 1.0, y - fy);
  // Wrapping both neighbours makes the edges join: with period 4, x = 3.5 blends corners 3 and 0.
  const std::int32_t x0 = Wrap(ix, period), x1 = Wrap(ix + 1, period);
  const std::int32_t y0 = Wrap(iy, period), y1 = Wrap(iy + 1, period);
  const double a = Lattice(x0, y0, seed) + (Lattice(x1, y0, seed) - Lattice(x0, y0, seed)) * tx;
  const double b = Lattice(x0, y1, seed) + (Lattice(x1, y1, seed) - Lattice(x0, y1, seed)) * tx;
  return a + (b - a) * ty;
}

double PeriodicFbm(double x, double y, int period, int octaves, std::uint32_t seed) {
  double sum = 0.0;
  double weight = 0.5;
  double total = 0.0;
  double scale = 1.0;
  for (int o = 0; o < octaves; ++o) {
    // Scaling the period with the coordinates makes each finer layer repeat over the same span as
    // the first.
    sum += weight * PeriodicNoise(x * scale, y * scale, period * static_cast<int>(scale), seed + 101u * o);
    total += weight;
    weight *= 0.5;
    scale *= 2.0;
  }
  // Dividing by the weights used (0.875 for three octaves) keeps the range of a single layer;
  // octaves must be at least 1.
  return sum / total;
}

}  // namespace mediagen
