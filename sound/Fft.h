// A radix-2 complex FFT of a fixed power-of-two size, with the Hanning window the noise
// cleaner shapes its blocks with.
#pragma once

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

class CFft {
public:
    // 2^nLog2 points, nLog2 from 1 to 20.
    explicit CFft(int nLog2);

    size_t Size() const { return m_nSize; }
    // In place; the inverse divides by the size.
    void Forward(std::span<std::complex<float>> data) const { Transform(data, false); }
    void Inverse(std::span<std::complex<float>> data) const;

    // 0.5 - 0.5 cos(2 pi i / (n - 1)) for i = 0 ... n - 1.
    static std::vector<float> Hanning(size_t n);

private:
    void Transform(std::span<std::complex<float>> data, bool bInverse) const;

    size_t m_nSize;
    std::vector<size_t> m_reversed;
    std::vector<std::complex<float>> m_twiddles;  // e^(-2 pi i k / n), k < n / 2
};
