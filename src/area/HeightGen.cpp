/*
 * Fit turns five values into five cubic segments: the grid size split in quarters, then a fifth
 * segment 10 long past the end, and Step walks a position forward through them. Generate fits and
 * samples each of five random control rows, then fits and samples each column of those samples,
 * clamping negative heights to 0.
 */
#include "area/HeightGen.h"

CHeightGen::CHeightGen(int32_t size) : m_size(size < 4 ? 4 : size), m_grid(static_cast<size_t>(m_size) * m_size, 0.0f) {}

void CHeightGen::Fit(const float values[5])
{
    float p[7];
    for (int32_t k = 0; k < kCount; ++k)
        p[k] = values[k];
    // The last value is repeated twice so the final segments have neighbours for their slopes.
    p[5] = p[4];
    p[6] = p[4];
    // For size 10, seg is 2 and the segments start at 0, 2, 4 and 6, the fourth taking the
    // remainder with length 4.
    int32_t seg = m_size / 4;
    int32_t starts[5] = {0, seg, 2 * seg, 3 * seg, m_size};
    float len[5];
    for (int32_t k = 0; k < 4; ++k)
        len[k] = static_cast<float>(starts[k + 1] - starts[k]);
    len[4] = 10.0f;
    m_position = 0;
    m_segment = 0;
    for (int32_t k = 0; k < kCount; ++k) {
        // A slope weights each neighbouring difference by the length of the segment on the other
        // side; the first segment uses its own difference.
        float m0 = k == 0 ? p[1] - p[0] : ((p[k] - p[k - 1]) * len[k] + (p[k + 1] - p[k]) * len[k - 1]) / (len[k - 1] + len[k]);
        float m1 = k == 4 ? p[k + 2] - p[k + 1]
                          : ((p[k + 2] - p[k + 1]) * len[k] + (p[k + 1] - p[k]) * len[k + 1]) / (len[k + 1] + len[k]);
        Control& c = m_controls[k];
        c.p = p[k];
        // Cubic Hermite form in t from 0 to 1: a t^3 + b t^2 + c t + d runs from p[k] to p[k+1]
        // with slopes m0 and m1.
        c.a = 2.0f * p[k] - 2.0f * p[k + 1] + m0 + m1;
        c.b = 3.0f * p[k + 1] - 3.0f * p[k] - 2.0f * m0 - m1;
        c.c = m0;
        c.d = p[k];
        c.length = len[k];
        c.start = starts[k];
    }
}

float CHeightGen::Step(int32_t increment)
{
    m_position += increment;
    const Control& cur = m_controls[m_segment];
    // The segment advances at most once per call, and never past the last one.
    if (m_segment < kCount - 1 && static_cast<float>(cur.start) + cur.length <= static_cast<float>(m_position))
        ++m_segment;
    const Control& c = m_controls[m_segment];
    // Stepping by 1 from 0 samples positions 1..size, so the last sample lands on the fifth value.
    float t = static_cast<float>(m_position - c.start) / c.length;
    return c.a * t * t * t + c.b * t * t + c.c * t + c.d;
}

std::vector<float> CHeightGen::SampleCurve(const float values[5])
{
    Fit(values);
    std::vector<float> out(static_cast<size_t>(m_size));
    for (auto& v : out)
        v = Step(1);
    return out;
}

void CHeightGen::Generate(const AreaRandomFn& random)
{
    float control[5][5];
    for (int32_t r = 0; r < 5; ++r)
        for (int32_t c = 0; c < 5; ++c) {
            bool border = r == 0 || c == 0 || r == 4 || c == 4;
            // Border points draw below 128 and inner ones below 768, which keeps the hill low at
            // its edges.
            control[r][c] = static_cast<float>(random(static_cast<uint32_t>(border ? m_borderLimit : m_innerLimit)));
        }
    std::vector<float> rows[5];
    for (int32_t r = 0; r < 5; ++r)
        rows[r] = SampleCurve(control[r]);
    for (int32_t x = 0; x < m_size; ++x) {
        float column[5];
        for (int32_t r = 0; r < 5; ++r)
            column[r] = rows[r][static_cast<size_t>(x)];
        Fit(column);
        Step(0);
        for (int32_t y = 0; y < m_size; ++y) {
            float v = Step(1);
            // Stored with x as the row; Get(u, v) reads v * size + u, so Get's v is this x.
            m_grid[static_cast<size_t>(x) * m_size + y] = v < 0.0f ? 0.0f : v;
        }
    }
}
