/*
 * Builds a bit-reversal table and half a circle of twiddle factors once per size, then runs
 * in-place iterative butterflies over the span. The inverse reuses the same pass with conjugated
 * twiddles and then scales by 1/n.
 */
#include "sound/Fft.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

CFft::CFft(int nLog2) : m_nSize(size_t{1} << nLog2) {
    if (nLog2 < 1 || nLog2 > 20) {
        throw std::invalid_argument("FFT size out of range");
    }
    // Index i maps to i with its nLog2 bits reversed: for n = 8, 1 (001) maps to 4 (100) and 3
    // (011) maps to 6 (110).
    m_reversed.resize(m_nSize);
    for (size_t i = 0; i < m_nSize; ++i) {
        size_t r = 0;
        for (int b = 0; b < nLog2; ++b) {
            r |= ((i >> b) & 1u) << (nLog2 - 1 - b);
        }
        m_reversed[i] = r;
    }
    m_twiddles.resize(m_nSize / 2);
    for (size_t k = 0; k < m_nSize / 2; ++k) {
        const double a =
            -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(m_nSize);
        m_twiddles[k] = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
    }
}

void CFft::Transform(std::span<std::complex<float>> data, bool bInverse) const {
    // data must hold at least Size() elements, since every index up to Size() - 1 is read and
    // written.
    for (size_t i = 0; i < m_nSize; ++i) {
        // Swapping only when i is below its partner exchanges each pair once; a second swap would
        // undo the first.
        if (i < m_reversed[i]) {
            std::swap(data[i], data[m_reversed[i]]);
        }
    }
    for (size_t len = 2; len <= m_nSize; len <<= 1) {
        const size_t half = len / 2;
        // A block of length len needs e^(-2 pi i k / len), which is table entry k * n / len: for n
        // = 8 and len = 4, k = 1 uses entry 2.
        const size_t step = m_nSize / len;
        for (size_t start = 0; start < m_nSize; start += len) {
            for (size_t k = 0; k < half; ++k) {
                std::complex<float> w = m_twiddles[k * step];
                if (bInverse) {
                    w = std::conj(w);
                }
                // Written out: the library's complex product also handles infinities, slowly.
                const std::complex<float> d = data[start + k + half];
                const std::complex<float> t(w.real() * d.real() - w.imag() * d.imag(),
                                            w.real() * d.imag() + w.imag() * d.real());
                data[start + k + half] = data[start + k] - t;
                data[start + k] += t;
            }
        }
    }
}

void CFft::Inverse(std::span<std::complex<float>> data) const {
    Transform(data, true);
    const float scale = 1.0f / static_cast<float>(m_nSize);
    for (auto& v : data) {
        v *= scale;
    }
}

std::vector<float> CFft::Hanning(size_t n) {
    std::vector<float> w(n);
    for (size_t i = 0; i < n; ++i) {
        // Dividing by n - 1 puts 0 at both ends, e.g. n = 5 gives 0, 0.5, 1, 0.5, 0.
        w[i] = static_cast<float>(0.5 -
                                  0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                                 static_cast<double>(n - 1)));
    }
    return w;
}
