// A frame of play on a populated field: about 100 ground queries and 60 collider resolves against
// the structures' collision meshes, with the terrain under everything else. One item is one query.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FieldModels.h"
#include "area/FieldArea.h"
#include "area/AreaRandom.h"
#include "model/Collision.h"
#include "model/ModelFile.h"
#include "qms/Qms.h"

namespace {

// The controller's view of a field, reduced to what the ground query asks.
class FieldGround final : public IGroundHook {
public:
    explicit FieldGround(const CFieldArea& field) : m_field(field) {}
    plat::Vec4 WrapWorldPosition(const plat::Vec4& p) const override
    {
        // Wraps into the range 0 to 48000: for v = -100, the floor of v / 48000 is -1, so the
        // result is 47900. z passes through as it is, and w is set to 1.
        auto wrap = [](float v) { return v - 48000.0f * std::floor(v / 48000.0f); };
        return {wrap(p.x), wrap(p.y), p.z, 1.0f};
    }
    bool UsesTerrainFallback() const override { return true; }
    // The fallback height is read from the field itself.
    float TerrainHeight(float x, float z) const override { return m_field.GetHeightAt(x, z); }
    uint32_t TerrainAttribute() const override { return 0; }

private:
    const CFieldArea& m_field;
};

struct PopulatedField {
    // Declared before the model, so it is destroyed after it; the model's stream reads over these
    // bytes.
    std::vector<uint8_t> image;
    std::unique_ptr<CModelFile> model;
    std::unique_ptr<CFieldArea> field;
    bool ok = false;

    PopulatedField()
    {
        std::string text, error;
        if (!FieldModelDescription(std::string(VELDRAN_SOURCE_DIR) + "/data-src/area/field_objects.csv", 0, text, error))
            return;
        // Every "$NAME" is replaced, one at a time from the start, until none is left.
        for (size_t at; (at = text.find("$NAME")) != std::string::npos;)
            text.replace(at, 5, "field_a");
        if (!qms::WriteQms(text, image, error))
            return;
        model = std::make_unique<CModelFile>();
        model->Stream()->InitOverMemory(image.data(), image.size());
        model->Parse();
        field = std::make_unique<CFieldArea>();
        // A fixed seed is set before the field is built and populated.
        SeedAreaRandom(1234);
        field->Build();
        field->PopulateDefault();
        // With no structure the bench skips, because the queries below index structures by i %
        // count, and a count of zero would divide by zero.
        ok = field->StructureCount() > 0;
    }
};

void BM_FieldGroundAndResolveFrame(benchmark::State& state)
{
    PopulatedField f;
    if (!f.ok) {
        state.SkipWithError("the field could not be populated");
        return;
    }
    FieldGround hook(*f.field);
    // Installed only for this run and cleared before returning, so the ground query never keeps a
    // pointer to this local hook.
    SetGroundHook(&hook);
    std::mt19937 rng(7);
    // near spreads plus or minus 900 around a structure, and anywhere covers the wrapped field
    // from 0 to 47999.
    std::uniform_real_distribution<float> near(-900.0f, 900.0f), anywhere(0.0f, 47999.0f);
    const int32_t structures = f.field->StructureCount();
    // Half the points stand at structures, half anywhere on the field.
    std::vector<plat::Vec4> points;
    for (int i = 0; i < 100; ++i) {
        // Structures are used in turn: with 7 structures, point 9 stands at structure 2.
        const CFieldStructure& s = *f.field->Structure(i % structures);
        if (i % 2)
            points.push_back({anywhere(rng), anywhere(rng), 400.0f, 1.0f});
        else
            points.push_back({s.x + near(rng), s.z + near(rng), 400.0f, 1.0f});
    }
    std::vector<std::unique_ptr<CCollider>> colliders;
    for (int i = 0; i < 60; ++i) {
        const CFieldStructure& s = *f.field->Structure(i % structures);
        auto c = std::make_unique<CCollider>();
        c->radius = 60.0f;
        c->height = 60.0f;
        // The same mesh mask that the ground queries pass to GetGroundHeight.
        c->meshMask = 0x2;
        c->groupBits = 1;
        c->position = {s.x + near(rng), s.z + near(rng), 100.0f, 1.0f};
        c->SetEnabled(true);
        colliders.push_back(std::move(c));
    }
    // Each iteration makes 100 ground queries and 60 resolves, which is the 160 items counted
    // below.
    for (auto _ : state) {
        float sum = 0;
        for (const plat::Vec4& p : points)
            sum += GetGroundHeight(p, 0x2);
        for (auto& c : colliders)
            sum += float(c->Resolve());
        benchmark::DoNotOptimize(sum);
    }
    SetGroundHook(nullptr);
    // Reports how many collision meshes are listed once the run is over.
    state.counters["meshes"] = double(CCollisionMesh::ListCount());
    state.SetItemsProcessed(int64_t(state.iterations()) * 160);
}
BENCHMARK(BM_FieldGroundAndResolveFrame);

} // namespace
