// The stand-in 3ds Max's references and parameter blocks.
#include "hostsdk/max/include/MaxParams.h"
#include "hostsdk/max/src/MaxHost.h"

#include <algorithm>

// ---- references -------------------------------------------------------------------------

Animatable::~Animatable() = default;

// Keeps both ends of a reference in step: the slot in this object and the target's list of
// dependents, which NotifyDependents walks. The old target is read before SetReference overwrites
// the slot. A null target just empties the slot.
RefResult Animatable::MakeRefByID(Interval, int which, RefTargetHandle target)
{
    if (RefTargetHandle old = GetReference(which); old && old != target)
    {
        auto& d = old->m_dependents;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    SetReference(which, target);
    if (target)
        target->m_dependents.push_back(this);
    return REF_SUCCEED;
}

RefResult Animatable::NotifyDependents(Interval changeInt, PartID part, RefMessage message,
                                       SClass_ID sclass, BOOL)
{
    // A dependent may let go of this while it hears: a copy of the list.
    const std::vector<Animatable*> dependents = m_dependents;
    // NOTIFY_ALL reaches every dependent; any other class reaches only those whose SuperClassID
    // equals it. What the dependents answer is not looked at.
    for (Animatable* d : dependents)
        if (sclass == NOTIFY_ALL || d->SuperClassID() == sclass)
            d->NotifyRefChanged(changeInt, this, part, message);
    return REF_SUCCEED;
}

// Releases what this object refers to. A target is owned jointly by its dependents: the one that
// empties its list deletes it.
void Animatable::DeleteAllRefsFromMe()
{
    for (int i = 0; i < NumRefs(); ++i)
    {
        RefTargetHandle target = GetReference(i);
        if (!target)
            continue;
        // The slot is emptied before the target may be deleted, so it never points at a freed
        // object.
        SetReference(i, nullptr);
        auto& d = target->m_dependents;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
        if (d.empty())
            delete target;
    }
}

// ---- dimensions -------------------------------------------------------------------------

namespace
{
ParamDimension gDefault("default"), gColor255("color255"), gAngle("angle");

bool Animating()
{
    // Without a host this is false, so values are then set as not animated.
    maxsim::Host* host = maxsim::Host::current();
    return host && host->Animate();
}
} // namespace

ParamDimension* defaultDim = &gDefault;
ParamDimension* stdColor255Dim = &gColor255;
ParamDimension* stdAngleDim = &gAngle;

// ---- parameter blocks -------------------------------------------------------------------

IParamBlock::IParamBlock(const ParamBlockDescID* desc, int count, DWORD version)
    : m_version(version)
{
    // The block copies type and animatable flag out of the description and does not keep the
    // pointer. Parameters are later addressed by their position in it.
    for (int i = 0; i < count; ++i)
        m_params.push_back(Param{desc[i].type, desc[i].animatable != FALSE, {}, nullptr});
}

IParamBlock* CreateParameterBlock(const ParamBlockDescID* desc, int count, DWORD version)
{
    return new IParamBlock(desc, count, version);
}

// The one range check behind all accessors: in a block of three, 0 to 2 give a parameter, -1 and 3
// give null.
IParamBlock::Param* IParamBlock::At(int i)
{
    return i >= 0 && i < NumParams() ? &m_params[size_t(i)] : nullptr;
}

BOOL IParamBlock::SetValue(int i, TimeValue t, const Point3& v)
{
    Param* p = At(i);
    if (!p)
        return FALSE;
    // Animated only if the parameter allows it and the host is animating. The change is stored
    // before dependents are told, so one that reads back at once gets the new value.
    p->value.Set(t, v, p->animatable && Animating());
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    return TRUE;
}

BOOL IParamBlock::SetValue(int i, TimeValue t, float v)
{
    return SetValue(i, t, Point3(v, 0, 0));
}

BOOL IParamBlock::SetValue(int i, TimeValue t, int v)
{
    // Every type is stored as a Point3 of floats, so whole numbers beyond 16777216 may be rounded.
    return SetValue(i, t, Point3(float(v), 0, 0));
}

BOOL IParamBlock::GetValue(int i, TimeValue t, Point3& v, Interval& valid)
{
    Param* p = At(i);
    if (!p)
        return FALSE;
    v = p->value.Value(t);
    // With keys the value may differ at other times, so the caller's interval is cut down to this
    // instant; without keys it is left as it came.
    if (p->value.NumKeys() > 0)
        valid &= Interval(t, t);
    return TRUE;
}

BOOL IParamBlock::GetValue(int i, TimeValue t, float& v, Interval& valid)
{
    Point3 p;
    if (!GetValue(i, t, p, valid))
        return FALSE;
    v = p.x;
    return TRUE;
}

BOOL IParamBlock::GetValue(int i, TimeValue t, int& v, Interval& valid)
{
    Point3 p;
    if (!GetValue(i, t, p, valid))
        return FALSE;
    // The cast drops the fraction: a stored 2.9 reads as 2, and -2.9 as -2.
    v = int(p.x);
    return TRUE;
}

Control* IParamBlock::GetController(int i)
{
    Param* p = At(i);
    return p ? p->control : nullptr;
}

// Only the pointer is stored: GetValue does not consult the controller, and dependents are not
// notified.
void IParamBlock::SetController(int i, Control* control, BOOL)
{
    if (Param* p = At(i))
        p->control = control;
}
