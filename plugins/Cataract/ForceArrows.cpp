/*
 * Keeps an owner's gravity and wind arrows alive, stored and bound, and turns them into force
 * vectors. An arrow's position holds its direction: make sets it, write_forces records it and
 * Force rotates it. Either arrow can vanish on its own, so the methods fetch the pointers anew and
 * skip or replace a null. Gravity precedes wind in every loop; for the streams that order is the
 * record's layout, so write and read must agree on it.
 */
#include "plugins/Cataract/ForceArrows.h"

#include "plugins/Cataract/DirArrow.h"

#include "base/GString.h"
#include "base/pstream.h"
#include "image/Colors.h"
#include "math/Matrix3D.h"

#include <utility>

namespace
{
const RGB_Color kForceGravNormal(0, 160, 96), kForceGravSelected(32, 192, 128);
const RGB_Color kForceWindNormal(96, 160, 0), kForceWindSelected(128, 192, 32);
} // namespace

ForceArrows::~ForceArrows()
{
    destroy();
}

void ForceArrows::make(G3D_Object& owner, const char* prefix, double length)
{
    struct Setup
    {
        TGPointer<DirArrow>& slot;
        RGB_Color normal, selected;
        const char* kind;
        Vector3D direction;
    } setups[] = {
        {m_grav, kForceGravNormal, kForceGravSelected, "GravArrow", {0, 0, -length}},
        {m_wind, kForceWindNormal, kForceWindSelected, "WindArrow", {0, -length, 0}},
    };
    for (Setup& s : setups)
    {
        auto* arrow = new DirArrow;
        arrow->set_normal_color(s.normal);
        arrow->set_selected_color(s.selected);
        GString name;
        name.format("%s%s", prefix, s.kind);
        arrow->set_color_name(name.c_str());
        arrow->set_pos(s.direction);
        s.slot = arrow;
    }
    for (Setup& s : setups)
        s.slot->attachTo(&owner);
}

void ForceArrows::destroy()
{
    // The slot is emptied before the delete, so it never names a dying arrow, and a second call
    // finds nothing to do.
    for (TGPointer<DirArrow>* arrow : {&m_grav, &m_wind})
        if (DirArrow* a = arrow->get())
        {
            arrow->reset();
            delete a;
        }
}

int ForceArrows::Shown(const DirArrow* a)
{
    return a && a->is_shown() ? 1 : 0;
}

void ForceArrows::Show(DirArrow* a, int on)
{
    if (a)
        on ? a->show() : a->hide();
}

void ForceArrows::write(opstream& os) const
{
    for (DirArrow* a : {gravity(), wind()})
    {
        // read takes exactly two objects from the stream, so a missing arrow still has to fill its
        // place.
        DirArrow spare;
        DirArrow* written = a ? a : &spare;
        written->shouldWrite(true);
        os.writeStreamable(written);
        written->shouldWrite(false);
    }
}

void ForceArrows::write_forces(opstream& os, float gravity, float wind) const
{
    const Vector3D none(0, 0, 0);
    for (const auto& [arrow, strength] :
         {std::pair(this->gravity(), gravity), std::pair(this->wind(), wind)})
    {
        const Vector3D at = arrow ? arrow->get_pos() : none;
        os << strength << int32_t(Shown(arrow)) << at.x << at.y << at.z;
    }
}

void ForceArrows::read(ipstream& is, bool stored, G3D_Object& owner)
{
    if (stored)
        for (TGPointer<DirArrow>* slot : {&m_grav, &m_wind})
        {
            // A live arrow is read into in place, so pointers to it held elsewhere stay valid.
            if (!slot->get())
                *slot = new DirArrow;
            is.readStreamable(slot->get());
            (*slot)->shouldWrite(false);
        }
    for (DirArrow* a : {gravity(), wind()})
        if (a)
            a->attachTo(&owner);
}

void ForceArrows::go_to_frame(long frame, GAnimationTrack::Field field)
{
    for (DirArrow* a : {gravity(), wind()})
        if (a)
            a->go_to_frame(frame, field);
}

vec3f ForceArrows::Force(const DirArrow* a, const Matrix3D& back, float strength)
{
    if (!a)
        return vec3f{};
    // Normalizing drops the arrow's length, so strength alone sets the size: position (0, 0, -50)
    // with strength 10 and no rotation gives (0, 0, -10).
    Vector3D d = back * a->get_pos();
    d.normalize();
    d = d * double(strength);
    return vec3f{float(d.x), float(d.y), float(d.z)};
}
