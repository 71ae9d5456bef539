// Feeds arbitrary bytes to the model-file reader and plays whatever it made: every animation bound to
// a model instance (with the file's clumps attached) and advanced, sought and looked up, every clump
// built and drawn, every light asked to light a few points. Nothing a file says may crash a game
// thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/PointerTable.h"
#include "model/ModelFile.h"
#include "model/ModelInstance.h"
#include "platform/Log.h"

namespace {
void Exercise(CModelFile& f)
{
    std::vector<std::unique_ptr<CClumpNode>> clumps;
    for (QmsRecord* r = f.List(CModelFile::kListClumps); r; r = r->next) {
        clumps.push_back(std::make_unique<CClumpNode>(COwnerTag(), static_cast<ClumpRecord*>(r)));
        clumps.back()->Draw();
        clumps.back()->SetAlpha(0.5f);
        clumps.back()->FindNodes("*");
    }
    for (QmsRecord* r = f.List(CModelFile::kListAnimations); r; r = r->next) {
        for (int lightsOff = 0; lightsOff < 2; ++lightsOff) {
            CModelInstance inst;
            inst.SetLightsOff(lightsOff != 0);
            if (!lightsOff)
                for (auto& c : clumps)
                    inst.AttachClump(c.get());
            inst.SetAnimation(static_cast<AnimationRecord*>(r));
            inst.eventCallback = [](const ModelEvent*) {};
            inst.EnableCollision();
            for (int i = 0; i < 40; ++i) {
                inst.Advance(i % 7 == 0 ? 1000 : 256);
                inst.DispatchEvents();
                inst.UpdateCollisionTransforms();
            }
            inst.Seek(3 * 256 + 17);
            inst.Seek(0);
            inst.Advance(0xFFFFFFFFu);
            CPointerTable list;
            list.Reset(0);
            inst.FindNodes("*", &list);
            if (CSceneNode* n = inst.FindNode("*"))
                n->UpdateWorldMatrix();
            float out[8];
            for (CLightNode* l = inst.Lights().Head(); l; l = l->Next())
                l->Illuminate(out, plat::Vec4{1, 2, -3, 1});
        }
    }
    float out[8];
    for (QmsRecord* r = f.List(CModelFile::kListLights); r; r = r->next)
        if (auto* l = static_cast<CLightNode*>(r->entry->companion))
            l->Illuminate(out, plat::Vec4{0, 0, -1, 1});
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    plat::SetLogSink([](std::string_view) {});
    {
        CModelFile file;
        file.Stream()->InitOverMemory(data, size);
        try {
            file.Parse();
            Exercise(file);
        } catch (int) {
        }
    }
    plat::SetLogSink({});
    return 0;
}
