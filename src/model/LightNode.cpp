/*
 * Computes lighting at a point for directional, beam, spot and point lights. Each Illuminate
 * writes the colour scaled by the light's strength there into out[0..3] and a direction into
 * out[4..7], returning 1 if the light contributes and 0 otherwise. World matrices are refreshed
 * only when the light or an ancestor is dirty. CLightList is a doubly linked, priority-ordered
 * list that holds a light at most once. CreateLightNode builds the subclass named by a record's
 * type.
 */
#include "model/LightNode.h"

#include <cmath>

namespace {
// Half a degree in radians, so a full cone angle in degrees becomes a half-angle: 60 degrees gives
// about 0.5236 (30 degrees).
const float kHalfDegree = 3.14159265358979f / 360.0f;

plat::Vec4 Transform(const plat::Vec4& v, const plat::Mat4& m)
{
    plat::Vec4 out;
    plat::Vec4Transform(&out, &v, &m);
    return out;
}

void PutColour(float out[8], const float colour[4], float e)
{
    for (int i = 0; i < 4; ++i)
        out[i] = colour[i] * e;
}

void PutDirection(float out[8], const plat::Vec4& d)
{
    out[4] = d.x;
    out[5] = d.y;
    out[6] = d.z;
    out[7] = d.w;
}
} // namespace

CLightNode::CLightNode(LightRecord* record, uint16_t type, int8_t priority)
    : m_record(record), m_type(type ? type : (record ? record->type : 0)), m_priority(priority)
{
    kind = kKindLight;
}

CLightNode::~CLightNode()
{
    if (m_list)
        m_list->Remove(this);
}

int CLightNode::Illuminate(float out[8], const plat::Vec4& position)
{
    (void)out;
    (void)position;
    // The base light contributes nothing.
    return 0;
}

bool CLightNode::RefreshWorld()
{
    // An ancestor that moved counts as well: the light sits in a model instance's hierarchy.
    if (!ChainDirty())
        return false;
    UpdateWorldMatrix();
    return true;
}

CDirectionalLight::CDirectionalLight(LightRecord* record, int8_t priority)
    : CLightNode(record, kDirectional, priority)
{
}

int CDirectionalLight::Illuminate(float out[8], const plat::Vec4& p)
{
    (void)p;
    if (intensity <= kCutOff)
        return 0;
    if (RefreshWorld())
        direction = Transform(plat::Vec4{0, 0, -1, 0}, world);
    PutColour(out, colour, intensity);
    PutDirection(out, direction);
    return 1;
}

CBeamLight::CBeamLight(LightRecord* record, uint16_t type) : CLightNode(record, type, 0)
{
    plat::MatrixIdentity(&matrix);
    plat::MatrixIdentity(&inverseWorld);
}

void CBeamLight::SetRadii(float innerRadius, float outerRadius)
{
    inner = innerRadius;
    outer = outerRadius;
    outerSquared = outerRadius * outerRadius;
}

bool CBeamLight::ToLightSpace(const plat::Vec4& p, plat::Vec4& q, float& depth)
{
    // The inverse is rebuilt only after a refresh; a matrix with no inverse gives the identity.
    if (RefreshWorld() && !plat::MatrixInverse(&inverseWorld, nullptr, &world))
        plat::MatrixIdentity(&inverseWorld);
    q = Transform(plat::Vec4{p.x, p.y, p.z, 1.0f}, inverseWorld);
    // The light looks down its local -Z axis, so depth is -z.
    depth = -q.z;
    if (depth < 0)
        return false;  // behind the light
    // A farDepth of 0 means no far limit.
    if (farDepth != 0 && depth > farDepth)
        return false;
    return true;
}

float CBeamLight::NearFarFade(float depth) const
{
    if (farDepth != 0 && depth > nearDepth)
        return intensity * (farDepth - depth) / (farDepth - nearDepth);
    return intensity;
}

int CBeamLight::Finish(float out[8], float e)
{
    if (e <= kCutOff)
        return 0;
    PutColour(out, colour, e);
    // Unlike the directional light, the direction is taken from the world matrix on every call.
    PutDirection(out, Transform(plat::Vec4{0, 0, -1, 0}, world));
    return 1;
}

int CBeamLight::Illuminate(float out[8], const plat::Vec4& p)
{
    if (intensity <= kCutOff)
        return 0;
    plat::Vec4 q;
    float depth = 0;
    if (!ToLightSpace(p, q, depth))
        return 0;
    // The beam is a cylinder: the squared distance from its axis is tested, whatever the depth.
    float s = q.x * q.x + q.y * q.y;
    if (s > outerSquared)
        return 0;
    float e = NearFarFade(depth);
    float r = std::sqrt(s);
    // Between the radii the strength falls linearly: inner 1, outer 3 and r 2 halve it.
    if (r > inner)
        e = e * (outer - r) / (outer - inner);
    return Finish(out, e);
}

CSpotLight::CSpotLight(LightRecord* record) : CBeamLight(record, kSpot)
{
    // A spot light without parameters is a zero cone: it reaches only the points on its axis.
    inner = 0;
    outer = 0;
    outerSquared = 0;
}

void CSpotLight::SetConeDegrees(float innerDegrees, float outerDegrees)
{
    inner = innerDegrees * kHalfDegree;
    outer = outerDegrees * kHalfDegree;
    tanInner = std::tan(inner);
    tanOuter = std::tan(outer);
}

int CSpotLight::Illuminate(float out[8], const plat::Vec4& p)
{
    if (intensity <= kCutOff)
        return 0;
    plat::Vec4 q;
    float depth = 0;
    if (!ToLightSpace(p, q, depth))
        return 0;
    float r = std::sqrt(q.x * q.x + q.y * q.y);
    // The cone widens with depth: its radius at this depth is depth·tan of the outer half-angle.
    float big = depth * tanOuter;
    if (r > big)
        return 0;
    float e = NearFarFade(depth);
    float small = depth * tanInner;
    // The same linear fade as the beam, between the inner and outer cone radii at this depth.
    if (r > small)
        e = e * (big - r) / (big - small);
    return Finish(out, e);
}

CPointLight::CPointLight(LightRecord* record) : CLightNode(record, kPoint, 0) {}

void CPointLight::SetRadii(float innerRadius, float outerRadius)
{
    inner = innerRadius;
    outer = outerRadius;
    outerSquared = outerRadius * outerRadius;
}

int CPointLight::Illuminate(float out[8], const plat::Vec4& p)
{
    if (intensity <= kCutOff)
        return 0;
    RefreshWorld();
    // The light's position is the translation row of its world matrix.
    plat::Vec3 d{p.x - world.m[3][0], p.y - world.m[3][1], p.z - world.m[3][2]};
    float e = intensity;
    // An outer radius of 0 means unlimited range at full intensity.
    if (outer != 0) {
        float dist2 = d.x * d.x + d.y * d.y + d.z * d.z;
        if (dist2 > outerSquared)
            return 0;
        float dist = std::sqrt(dist2);
        if (dist > inner) {
            // Example: inner 2, outer 6 and distance 4 give half the intensity.
            e = (outer - dist) * intensity / (outer - inner);
            if (e <= kCutOff)
                return 0;
        }
    }
    PutColour(out, colour, e);
    plat::Vec3 n;
    // The direction points from the light to the point.
    plat::Vec3Normalize(&n, &d);
    PutDirection(out, plat::Vec4{n.x, n.y, n.z, 0});
    return 1;
}

CLightList::~CLightList()
{
    // Every light is unlinked and its list pointer cleared, so a later light destructor does not
    // touch this list; the lights themselves are not deleted here.
    while (m_head)
        Remove(m_head);
}

void CLightList::InsertAfter(CLightNode* after, CLightNode* light)
{
    // A light that is already in any list is ignored.
    if (!light || light->m_list)
        return;
    light->m_list = this;
    light->m_prev = after;
    light->m_next = after ? after->m_next : m_head;
    if (light->m_next)
        light->m_next->m_prev = light;
    else
        m_tail = light;
    if (after)
        after->m_next = light;
    else
        m_head = light;
}

void CLightList::InsertByPriority(CLightNode* light)
{
    if (!light)
        return;
    CLightNode* after = nullptr;
    for (CLightNode* l = m_head; l; l = l->m_next)
        if (l->m_priority >= light->m_priority)
            after = l;
    InsertAfter(after, light);
}

void CLightList::Remove(CLightNode* light)
{
    // Lights that belong to another list, or to none, are ignored.
    if (!light || light->m_list != this)
        return;
    (light->m_prev ? light->m_prev->m_next : m_head) = light->m_next;
    (light->m_next ? light->m_next->m_prev : m_tail) = light->m_prev;
    light->m_next = light->m_prev = nullptr;
    light->m_list = nullptr;
}

CLightNode* CreateLightNode(LightRecord* record)
{
    if (!record)
        return nullptr;
    switch (record->type) {
    case CLightNode::kDirectional:
        return new CDirectionalLight(record);
    case CLightNode::kBeam:
        return new CBeamLight(record);
    case CLightNode::kSpot:
        return new CSpotLight(record);
    case CLightNode::kPoint:
        return new CPointLight(record);
    default:
        // Unknown types give null.
        return nullptr;
    }
}

CDirectionalLight& GetDefaultLight()
{
    // Built once on first use: a white directional light with no record and priority 0, never
    // deleted.
    static CDirectionalLight* light = [] {
        auto* l = new CDirectionalLight(nullptr, 0);
        for (float& c : l->colour)
            c = 1.0f;
        return l;
    }();
    return *light;
}
