#pragma once

#include <cstdint>
#include <random>

namespace quorva::forecast {

// Draws from the distributions the forecast needs, over the 64-bit Mersenne Twister. The engine's output
// is fixed by the C++ standard, but the std:: distributions are not (each library draws differently), so
// the sampling is ours: the same seed gives the same draws with every compiler and library.
class Sampler {
public:
    explicit Sampler(std::uint64_t seed) : engine_(seed) {}

    // Uniform on the open interval (0, 1): never 0, so its logarithm is finite, and never 1.
    double uniform();
    // Standard normal (Marsaglia's polar method; the second value of each pair is kept for the next call).
    double normal();
    // Gamma with shape >= 1 and scale 1 (Marsaglia and Tsang).
    double gamma(double shape);
    // Beta(alpha, beta) for alpha, beta >= 1, as X / (X + Y) of two gamma draws.
    double beta(double alpha, double beta);

    // PERT-beta over [low, high] with the mode `mostLikely` and weight lambda (4 in the classic form):
    // alpha = 1 + lambda (m - a) / (b - a), beta = 1 + lambda (b - m) / (b - a); its mean is
    // (a + lambda m + b) / (lambda + 2). A range of zero width gives its most likely value exactly.
    double pert(double low, double mostLikely, double high, double lambda = 4.0);
    // Triangular over [low, high] with the mode `mostLikely`, by its inverse distribution function.
    double triangular(double low, double mostLikely, double high);

private:
    std::mt19937_64 engine_;
    double spareNormal_ = 0;
    bool haveSpare_ = false;
};

} // namespace quorva::forecast
