/*
 * Turns the raw 64-bit engine output into the draws the forecast uses, each built on the one
 * before it. PERT calls beta, beta calls gamma twice, and gamma calls normal and uniform. Every
 * draw consumes engine output, so the order of the calls fixes the results for a seed.
 */
#include "sampling.h"

#include <cmath>

namespace quorva::forecast {

double Sampler::uniform() {
    // The top 53 bits, centred in their cell: (k + 0.5) / 2^53 for k in [0, 2^53).
    const std::uint64_t k = engine_() >> 11;
    return (double(k) + 0.5) * 0x1.0p-53;
}

double Sampler::normal() {
    if (haveSpare_) {
        haveSpare_ = false;
        return spareNormal_;
    }
    double u = 0, v = 0, s = 0;
    do {
        u = 2.0 * uniform() - 1.0;
        v = 2.0 * uniform() - 1.0;
        s = u * u + v * v;
    } while (s >= 1.0 || s == 0.0);
    const double f = std::sqrt(-2.0 * std::log(s) / s);
    spareNormal_ = v * f;
    haveSpare_ = true;
    return u * f;
}

double Sampler::gamma(double shape) {
    const double d = shape - 1.0 / 3.0;
    // For shape 1: d = 2/3 and c = 1 / sqrt(6), about 0.408.
    const double c = 1.0 / std::sqrt(9.0 * d);
    for (;;) {
        const double x = normal();
        double v = 1.0 + c * x;
        if (v <= 0)
            continue;
        v = v * v * v;
        const double u = uniform();
        const double x2 = x * x;
        // This cheap squeeze accepts most candidates without taking a logarithm.
        if (u < 1.0 - 0.0331 * x2 * x2)
            return d * v;
        if (std::log(u) < 0.5 * x2 + d * (1.0 - v + std::log(v)))
            return d * v;
    }
}

double Sampler::beta(double alpha, double beta) {
    const double x = gamma(alpha);
    const double y = gamma(beta);
    return x / (x + y);
}

double Sampler::pert(double low, double mostLikely, double high, double lambda) {
    const double width = high - low;
    if (!(width > 0))
        return mostLikely;
    // For 10, 12, 20 with lambda 4: alpha = 1.8, beta = 4.2, and the mean is (10 + 48 + 20) / 6 =
    // 13.
    const double alpha = 1.0 + lambda * (mostLikely - low) / width;
    const double b = 1.0 + lambda * (high - mostLikely) / width;
    return low + beta(alpha, b) * width;
}

double Sampler::triangular(double low, double mostLikely, double high) {
    const double width = high - low;
    if (!(width > 0))
        return mostLikely;
    const double u = uniform();
    const double left = mostLikely - low;
    // A u below (m - a) / (b - a), the mass left of the mode, lands on the rising side. For 0, 2,
    // 10 and u = 0.1 it gives sqrt(1 x 2), about 1.41.
    if (u * width < left)
        return low + std::sqrt(u * width * left);
    return high - std::sqrt((1.0 - u) * width * (high - mostLikely));
}

} // namespace quorva::forecast
