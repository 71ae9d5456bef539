#pragma once
// A square hill of a x a height samples: a smooth curve fit through 5 x 5 random control points,
// first along the control rows, then across them.
#include <cstdint>
#include <functional>
#include <vector>

// Draws a value below n from the caller's generator (the world's, or the area controller's).
using AreaRandomFn = std::function<uint32_t(uint32_t n)>;

class CHeightGen {
public:
    // Sizes below 4 have no segments to fit; they are raised to 4.
    explicit CHeightGen(int32_t size);
    virtual ~CHeightGen() = default;

    // Fills the grid; draws 25 values (control points on the border below 128, inside below 768).
    void Generate(const AreaRandomFn& random);
    float Get(int32_t u, int32_t v) const { return m_grid[static_cast<size_t>(v) * m_size + u]; }
    int32_t Size() const { return m_size; }

    // The curve of five values, sampled at positions 1..a (exposed for tests).
    std::vector<float> SampleCurve(const float values[5]);

private:
    struct Control {
        float p = 0.0f;
        float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
        float length = 0.0f;
        int32_t start = 0;
    };

    void Fit(const float values[5]);
    float Step(int32_t increment);

    static constexpr int32_t kCount = 5;
    int32_t m_position = 0;
    int32_t m_segment = 0;
    int32_t m_size;
    int32_t m_borderLimit = 128;
    int32_t m_innerLimit = 768;
    std::vector<float> m_grid;
    Control m_controls[kCount];
};
