// Applying key tracks and replayed frame records to the nodes of a model instance, and advancing it.
#include <algorithm>
#include <bit>
#include <cmath>

#include "model/ModelInstance.h"
#include "model/NamePattern.h"
#include "platform/Log.h"

namespace {
// Multiplying degrees by this gives radians, as the rotation builders below expect.
constexpr float kDegree = 0.017453292f;

// Floats reach integers through int32; values out of range (or not numbers) are held at the ends.
int32_t ToI32(float v)
{
    // Only NaN compares unequal to itself, so a NaN becomes 0.
    if (!(v == v))
        return 0;
    // This is the largest float below 2^31, so anything at or above it would overflow the cast and
    // is held at INT32_MAX; for example 3e9f gives INT32_MAX.
    if (v >= 2147483520.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(v);
}

// The float is scaled to 1/4096 units, the same units as the material's base offsets, and the base
// is subtracted with 16-bit wraparound. For example, 0.5 with base 100 gives 2048 - 100 = 1948,
// and -0.25 with base 0 gives 64512.
uint16_t TextureOffset(float value, uint16_t base) { return uint16_t(uint16_t(ToI32(value * 4096.0f)) - base); }

// A null u or v leaves that axis of every state unchanged, and a state without a material counts
// its base as 0.
void SetOffsets(MaterialSlot* slot, const float* u, const float* v)
{
    if (!slot)
        return;
    for (MaterialState* st : slot->states) {
        uint16_t baseU = st->material ? st->material->baseU : 0;
        uint16_t baseV = st->material ? st->material->baseV : 0;
        if (u)
            st->offsetU = TextureOffset(*u, baseU);
        if (v)
            st->offsetV = TextureOffset(*v, baseV);
    }
}

// The test is written as !(a > 0) so that NaN also maps to 0.
float Clamp01(float a)
{
    if (!(a > 0))
        return 0;
    return a > 1 ? 1 : a;
}

// The result is scale times rotation, with the translation then written into row 3. Any
// translation row that r carried is therefore overwritten.
plat::Mat4 Compose(const float s[3], const plat::Mat4& r, const float t[3])
{
    plat::Mat4 scale, out;
    plat::MatrixScaling(&scale, s[0], s[1], s[2]);
    plat::MatrixMultiply(&out, &scale, &r);
    out.m[3][0] = t[0];
    out.m[3][1] = t[1];
    out.m[3][2] = t[2];
    return out;
}

// A sequence restarts when shown: on a non-zero translation when it restarts when shown and is
// stopped, otherwise when its alpha comes back from 0.
void RestartTest(CSequenceNode& s, const float t[3], float newAlpha)
{
    // A sequence that restarts when shown and is stopped never falls through to the alpha test,
    // even when its translation is zero. Callers must run this before SetLocalAlpha, because the
    // test reads the old localAlpha.
    if (s.restartWhenShown && !s.IsRunning()) {
        if (t[0] != 0 || t[1] != 0 || t[2] != 0)
            s.Restart();
    } else if (s.localAlpha == 0 && newAlpha != 0) {
        s.Restart();
    }
}

// This gives null for a null node, a node that is not a light, or a light of another type. The
// beam and spot paths rely on that to try each type in turn.
CLightNode* LightOf(CSceneNode* node, uint16_t type)
{
    if (!node || node->kind != kKindLight)
        return nullptr;
    auto* light = static_cast<CLightNode*>(node);
    return light->Type() == type ? light : nullptr;
}

// Beam or spot radii from the a, b fields.
void SetBeamShape(CLightNode* light, float a, float b, float nearDepth, float farDepth)
{
    // For a spot light, a and b are cone angles in degrees; for any other light they are radii.
    // The near and far depths are set in both cases.
    auto* beam = static_cast<CBeamLight*>(light);
    if (light->Type() == CLightNode::kSpot)
        static_cast<CSpotLight*>(light)->SetConeDegrees(a, b);
    else
        beam->SetRadii(a, b);
    beam->nearDepth = nearDepth;
    beam->farDepth = farDepth;
}

void SetColour(CLightNode* light, const float rgb[4])
{
    // Only red, green and blue are copied; the fourth component is left as it was.
    for (int i = 0; i < 3; ++i)
        light->colour[i] = rgb[i];
}
} // namespace

// This must run at the bind, before any ApplyKeys. A track in mode 2 has keys and is marked in
// `keyed`; every other track gets its constant value once. For example, if only tracks 0 and 3 are
// in mode 2, keyed is 0b1001.
void CModelInstance::PrepareConstants(ChannelState& cs)
{
    const KeySet& keys = *cs.keys;
    cs.keyed = 0;
    for (int t = 0; t < 8; ++t) {
        if (keys.tracks[t].mode == 2)
            cs.keyed = uint8_t(cs.keyed | 1u << t);
        else
            cs.values[t] = ConstantTrackValue(keys.tracks[t]);
    }
    // For object key sets, track 1 is the rotation and track 2 the scale. When neither has keys,
    // their product is built once here and reused on every step.
    cs.scaleRotationFixed = keys.tag == kKeysObject && keys.tracks[1].mode != 2 && keys.tracks[2].mode != 2;
    if (cs.scaleRotationFixed) {
        const float none[3] = {0, 0, 0};
        cs.scaleRotation = Compose(cs.values[2].v, cs.values[1].m, none);
    }
}

void CModelInstance::ApplyKeys(ChannelState& cs, int32_t step)
{
    const KeySet& keys = *cs.keys;
    // Tracks without keys keep the values PrepareConstants made; the keyed ones move on.
    TrackValue* v = cs.values;
    // Each pass handles the lowest set bit and then clears it, so keyed 0b1001 advances track 0
    // and then track 3. Only keyed tracks read key data.
    for (uint32_t left = cs.keyed; left != 0; left &= left - 1) {
        const int t = std::countr_zero(left);
        v[t] = AdvanceTrack(keys.tracks[t], cs.tracks[t], step);
    }
    BindingSlot& slot = m_slots[cs.slot];
    CSceneNode* node = slot.scene;
    switch (keys.tag) {
    case kKeysObject: {
        // The tracks have already advanced, so a channel without a node still keeps time with the
        // animation.
        if (!node)
            return;
        plat::Mat4 local;
        if (cs.scaleRotationFixed) {
            // Compose's product of the same two matrices, with this step's translation.
            local = cs.scaleRotation;
            local.m[3][0] = v[0].v[0];
            local.m[3][1] = v[0].v[1];
            local.m[3][2] = v[0].v[2];
        } else {
            local = Compose(v[2].v, v[1].m, v[0].v);
        }
        float alpha = v[3].v[0];
        // An object node takes the matrix and alpha, a dummy takes only the matrix, and any other
        // kind gets nothing.
        if (node->kind == kKindObject) {
            node->SetLocalMatrix(local);
            node->SetLocalAlpha(alpha);
        } else if (node->kind == kKindDummy) {
            node->SetLocalMatrix(local);
        } else if (node->kind == kKindSequence) {
            auto* s = static_cast<CSequenceNode*>(node);
            RestartTest(*s, v[0].v, alpha);
            node->SetLocalMatrix(local);
            node->SetLocalAlpha(alpha);
            // A sequence keeps only the x and y of the scale track.
            s->state.scale[0] = v[2].v[0];
            s->state.scale[1] = v[2].v[1];
        }
        return;
    }
    case kKeysMaterial:
        // Tracks 0 and 1 hold the u and v offsets, and only their first component is used.
        SetOffsets(slot.material, &v[0].v[0], &v[1].v[0]);
        return;
    case kKeysDirectionalLight:
        // Track 1 is the whole local matrix, with no translation track. Tracks 2 and 3 hold colour
        // and intensity.
        if (CLightNode* l = LightOf(node, CLightNode::kDirectional)) {
            l->SetLocalMatrix(v[1].m);
            SetColour(l, v[2].v);
            l->intensity = v[3].v[0];
        }
        return;
    case kKeysBeamLight:
    case kKeysSpotLight: {
        // Beam and spot key sets both drive whichever of the two light types the node turns out to
        // be.
        CLightNode* l = LightOf(node, CLightNode::kBeam);
        if (!l)
            l = LightOf(node, CLightNode::kSpot);
        if (!l)
            return;
        plat::Mat4 local = v[1].m;
        local.m[3][0] = v[0].v[0];
        local.m[3][1] = v[0].v[1];
        local.m[3][2] = v[0].v[2];
        l->SetLocalMatrix(local);
        SetColour(l, v[2].v);
        l->intensity = v[3].v[0];
        // Tracks 6 and 7 give the shape fields a and b, and tracks 4 and 5 give the near and far
        // depths.
        SetBeamShape(l, v[6].v[0], v[7].v[0], v[4].v[0], v[5].v[0]);
        return;
    }
    case kKeysPointLight:
        // A point light is positioned by translation only, and tracks 4 and 5 give its radii.
        if (auto* l = static_cast<CPointLight*>(LightOf(node, CLightNode::kPoint))) {
            plat::Mat4 local;
            plat::MatrixTranslation(&local, v[0].v[0], v[0].v[1], v[0].v[2]);
            l->SetLocalMatrix(local);
            SetColour(l, v[2].v);
            l->intensity = v[3].v[0];
            l->SetRadii(v[4].v[0], v[5].v[0]);
        }
        return;
    default:
        return;
    }
}

// Applies replayed frame records to the instance's nodes.
class CModelInstance::Replay : public IFrameRecordSink {
public:
    explicit Replay(CModelInstance& inst) : m_inst(inst) {}

    void ApplyFrameRecord(const FrameRecord& r) override
    {
        // The first channel picks the slot. A record with no channels, or with an index past the
        // slots, is ignored.
        if (r.channels.empty() || r.channels[0] >= m_inst.m_slots.size())
            return;
        // The word cursor restarts for each record, because Word and Float read from it.
        m_r = &r;
        m_next = 0;
        BindingSlot& slot = m_inst.m_slots[r.channels[0]];
        if (!slot.Pointer())
            return;  // records of channels without a node are read and skipped
        switch (r.type) {
        case kAnimObject:
            Object(slot);
            break;
        case kAnimEvent: {
            ModelEvent ev;
            // The code comes first, then the value. Each event is appended, so m_events stays
            // oldest first within one Advance.
            ev.code = Word();
            ev.value = Word();
            ev.frame = r.frame;
            ev.node = slot.Pointer();
            ev.kind = slot.kind;
            ev.flags = slot.flags;
            m_inst.m_events.push_back(ev);
            break;
        }
        case kAnimTextureOffset: {
            uint32_t flags = Word();
            float u = 0, v = 0;
            // A set bit means the field is left out. For example, flags 1 reads only v and leaves
            // every u offset as it was.
            bool hasU = !(flags & 1), hasV = !(flags & 2);
            if (hasU)
                u = Float();
            if (hasV)
                v = Float();
            SetOffsets(slot.material, hasU ? &u : nullptr, hasV ? &v : nullptr);
            break;
        }
        case kAnimCamera:
            Camera(slot);
            break;
        case kAnimDirectionalLight:
            if (CLightNode* l = LightOf(slot.scene, CLightNode::kDirectional)) {
                // Unlike the omit bits of other records, bit 0x20 set means an intensity follows.
                uint32_t flags = Word();
                float a[3] = {Float(), Float(), Float()};
                l->SetLocalMatrix(RotationXYZ(a[0] * kDegree, a[1] * kDegree, a[2] * kDegree));
                DecodeColour(Word(), 1.0f, l->colour);
                if (flags & 0x20)
                    l->intensity = Float();
            }
            break;
        case kAnimBeamLight:
        case kAnimSpotLight: {
            CLightNode* l = LightOf(slot.scene, CLightNode::kBeam);
            if (!l)
                l = LightOf(slot.scene, CLightNode::kSpot);
            if (!l)
                break;
            // The first word is read and ignored. The fields follow in a fixed order: translation,
            // degree angles, colour word, intensity, a, b, near and far depth.
            Word();
            float t[3] = {Float(), Float(), Float()};
            float a[3] = {Float(), Float(), Float()};
            plat::Mat4 local = RotationXYZ(a[0] * kDegree, a[1] * kDegree, a[2] * kDegree);
            local.m[3][0] = t[0];
            local.m[3][1] = t[1];
            local.m[3][2] = t[2];
            l->SetLocalMatrix(local);
            DecodeColour(Word(), 1.0f, l->colour);
            l->intensity = Float();
            float ra = Float(), rb = Float(), nearDepth = Float(), farDepth = Float();
            SetBeamShape(l, ra, rb, nearDepth, farDepth);
            break;
        }
        case kAnimPointLight:
            if (auto* l = static_cast<CPointLight*>(LightOf(slot.scene, CLightNode::kPoint))) {
                // The leading word is skipped, as in the beam record, and the inner and outer
                // radii come last.
                Word();
                float t[3] = {Float(), Float(), Float()};
                plat::Mat4 local;
                plat::MatrixTranslation(&local, t[0], t[1], t[2]);
                l->SetLocalMatrix(local);
                DecodeColour(Word(), 1.0f, l->colour);
                l->intensity = Float();
                float inner = Float(), outer = Float();
                l->SetRadii(inner, outer);
            }
            break;
        case kAnimLinkList:
            // The list is rebuilt from scratch. Channels after the first name the targets and word
            // i-1 gives each one's value, or 0 when the words run out. Targets for which
            // SceneNodeOf returns null are dropped.
            if (slot.scene && slot.scene->kind == kKindLink) {
                auto* link = static_cast<CLinkNode*>(slot.scene);
                link->links.clear();
                for (size_t i = 1; i < r.channels.size(); ++i) {
                    CSceneNode* n = m_inst.SceneNodeOf(r.channels[i]);
                    uint32_t value = i - 1 < r.words.size() ? r.words[i - 1] : 0;
                    if (n)
                        link->links.push_back({n, value});
                }
            }
            break;
        default:
            // Mesh-data records would fill sub-mesh arrays that this program never holds.
            break;
        }
    }

private:
    // Reading past the end of a record gives 0, so a short record yields zeros and Float yields
    // 0.0f instead of overrunning.
    uint32_t Word() { return m_next < m_r->words.size() ? m_r->words[m_next++] : 0; }
    // The word's bits are taken as an IEEE float, not converted numerically.
    float Float() { return std::bit_cast<float>(Word()); }

    void Object(BindingSlot& slot)
    {
        // Bit n, for n from 1 to 10, set means field n-1 is left out. Fields 0-2 are translation,
        // 3-5 degree angles, 6-8 scale and 9 alpha. For example, flags 0x7FE reads none of them.
        uint32_t flags = Word();
        // Fields the record leaves out keep their neutral values: no move, no turn, scale 1, opaque,
        // shown.
        float f[10] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1};
        for (int n = 1; n <= 10; ++n)
            if (!(flags & (1u << n)))
                f[n - 1] = Float();
        // Bit 11 set means shown without reading a word; otherwise the next word gives the show
        // bits.
        uint32_t show = (flags & (1u << 11)) ? 1 : Word();
        const float* t = &f[0];
        const float* s = &f[6];
        float alpha = Clamp01(f[9]);
        CSceneNode* node = slot.scene;
        if (!node)
            return;
        // A sequence steps once per record. It takes only the translation as its matrix, with the
        // z angle and the x, y scale kept in its own state.
        if (node->kind == kKindSequence) {
            auto* seq = static_cast<CSequenceNode*>(node);
            RestartTest(*seq, t, alpha);
            seq->Step(1);
            plat::Mat4 local;
            plat::MatrixTranslation(&local, t[0], t[1], t[2]);
            node->SetLocalMatrix(local);
            node->SetLocalAlpha(alpha);
            seq->state.angle = f[5] * kDegree;
            seq->state.scale[0] = s[0];
            seq->state.scale[1] = s[1];
            return;
        }
        plat::Mat4 local = Compose(s, RotationXYZ(f[3] * kDegree, f[4] * kDegree, f[5] * kDegree), t);
        if (node->kind == kKindDummy) {
            node->SetLocalMatrix(local);
        } else if (node->kind == kKindObject) {
            auto* obj = static_cast<CObjectNode*>(node);
            node->SetLocalMatrix(local);
            node->SetLocalAlpha(alpha);
            bool atOrigin = t[0] == 0 && t[1] == 0 && t[2] == 0;
            // Bit 0 comes from the show word, and bit 1 is set unless the object hides at the
            // origin and sits there. For example, show 1 at the origin with hideAtOrigin gives 1;
            // away from the origin it gives 3.
            obj->visibility = uint8_t((show & 1) + (obj->hideAtOrigin && atOrigin ? 0 : 2));
        }
    }

    void Camera(BindingSlot& slot)
    {
        uint32_t flags = Word();
        // Flag bit 0 skips the whole record, and so does a slot without a camera.
        if ((flags & 1) || !slot.camera)
            return;
        // Field 7 starts at the camera's current field of view, so a record that leaves it out
        // keeps it.
        float f[8] = {0, 0, 0, 0, 0, 0, 0, slot.camera->fieldOfView};
        for (int n = 1; n <= 8; ++n)
            if (!(flags & (1u << n)))
                f[n - 1] = Float();
        slot.camera->SetView(plat::Vec3{f[0], f[1], f[2]}, plat::Vec3{f[3] * kDegree, f[4] * kDegree, f[5] * kDegree});
        slot.camera->fieldOfView = f[7];
    }

    CModelInstance& m_inst;
    const FrameRecord* m_r = nullptr;
    size_t m_next = 0;
};

int CModelInstance::Advance(uint32_t step)
{
    // An unbound instance reports 0, which means not ended.
    if (!m_anim)
        return 0;
    // Pending events hold only the records replayed by this call.
    m_events.clear();
    // Positions stay within 31 bits, so a file claiming billions of frames simply ends there.
    int64_t end = std::min<int64_t>((int64_t(m_anim->frameCount > 0 ? m_anim->frameCount : 1) - 1) * 256, INT32_MAX);
    int64_t current = int64_t(m_frame) * 256 + m_fraction;
    int64_t s = step;
    int64_t target = current + s;
    bool clamped = false;
    // For example, current 2200 with step 256 targets 2456, which is past 2304. The step becomes
    // 104 and the target 2304, and the call reports the end. If current is already past end, the
    // step becomes 0 and the position stays.
    if (target > end) {
        s -= target - end;
        if (s < 0)
            s = 0;
        target = end > current ? end : current;
        clamped = true;
    }
    for (; s > INT32_MAX; s -= INT32_MAX)
        ApplyChannels(INT32_MAX);
    // Key tracks are applied before the frame records are replayed, so where both drive a node,
    // the records win.
    ApplyChannels(int32_t(s));
    int32_t oldFrame = m_frame;
    m_fraction = uint16_t(target & 0xFF);
    m_frame = int32_t(target >> 8);
    // Frame records are read only when the whole frame changes. Moving within a frame moves only
    // the key tracks.
    if (m_frame == oldFrame)
        return clamped ? 1 : 0;
    uint32_t result;
    try {
        Replay replay(*this);
        result = ReadFrames(*m_anim, m_cursor, uint32_t(m_frame), &replay);
    } catch (int) {
        // A damaged frame copy ends the animation here instead of taking the game thread down.
        plat::WriteLogLine(std::string("model instance: damaged frame records in animation ") + m_anim->entry->name +
                           "; the animation stops");
        // The cursor is marked stopped after the damaged records.
        m_cursor.pending = kFrameStop;
        return 1;
    }
    if (result == kFrameStop)
        return 1;
    // On a loop, the channels and cursor rewind to frame 0 and the call reports 0, so a looping
    // animation never ends.
    if (result == kFrameLoop) {
        RewindChannels();
        RewindAnimation(*m_anim, m_cursor);
        m_frame = 0;
        m_fraction = 0;
    }
    return 0;
}
