// The checks of what an import made against what the objects' own record
// readers take: a placement must be finite and affine, a centre, a point, a
// normal and a key finite, a shadow map no larger than its reader reads.
#include "app/external/ImportReport.h"

#include "animation/GDoubleAnimation.h"
#include "animation/GMatrix3DAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/GVector3DAnimation.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/projection/Projector_Manager.h"

#include <cmath>
#include <vector>

namespace
{
std::string SubjectOf(const G3D_Object& object)
{
    const char* label = object.get_label();
    return label && *label ? std::string("\"") + label + "\"" : std::string();
}

bool Finite(double value)
{
    return std::isfinite(value);
}
} // namespace

void ImportReport::check_keys(GAnimationTrack& track, const std::string& subject)
{
    for (long i = 0; i < track.getCount(); ++i)
    {
        GAnimatableParameter* key = track.key_at(i);
        if (auto* v = dynamic_cast<GVector3DAnimatableParameter*>(key))
            v->value = finite(v->value, subject);
        else if (auto* m = dynamic_cast<GMatrix3DAnimatableParameter*>(key))
            m->value = placement(m->value, Matrix3D(), "the identity", subject);
        else if (auto* d = dynamic_cast<GDoubleAnimatableParameter*>(key))
            d->value = within(d->value, -HUGE_VAL, HUGE_VAL, 0.0, subject);
        else if (auto* s = dynamic_cast<GSUSDoubleAnimatableParameter*>(key))
            s->value = within(s->value, -HUGE_VAL, HUGE_VAL, 0.0, subject);
    }
}

void ImportReport::check(G3D_Object& object)
{
    const std::string subject = SubjectOf(object);
    for (long i = 0; i < object.getCount(); ++i)
        if (G3D_Object* child = object.at(i))
            check(*child);

    if (auto* mesh = dynamic_cast<Emulated3DSMesh*>(&object))
    {
        const long before = values_out_of_range();
        for (long v = 0; v < mesh->n_vertices(); ++v)
            mesh->ivector(v) = finite(mesh->ivector(v), subject);
        for (long n = 0; n < mesh->get_normals_count(); ++n)
            if (!mesh->get_vnormal(n).is_finite())
                mesh->set_vnormal(n, finite(mesh->get_vnormal(n), subject));
        for (long t = 0; t < mesh->get_texvert_count(); ++t)
            mesh->texvert(t) = finite(mesh->texvert(t), subject);
        if (values_out_of_range() != before)
            mesh->calculate_bounding_box();
    }
    if (auto* projector = dynamic_cast<Projector_Manager*>(&object))
    {
        const Vector3D c = projector->get_local_center_simple();
        if (!c.is_finite())
            projector->set_local_center_simple(finite(c, subject));
        for (float value : {projector->get_raster_angle(), projector->get_height(),
                            projector->get_aspect_ratio(), projector->get_careen()})
            if (!Finite(value))
                out_of_range(1, "its default", subject);
        if (!Finite(projector->get_raster_angle()))
            projector->set_raster_angle(float(M_PI / 4));
        if (!Finite(projector->get_height()))
            projector->set_height(1);
        if (!Finite(projector->get_aspect_ratio()))
            projector->set_aspect_ratio(1);
        if (!Finite(projector->get_careen()))
            projector->set_careen(0);
    }
    if (auto* light = dynamic_cast<LightSource*>(&object))
        for (long i = 0; i < light->get_shadows().getCount(); ++i)
            if (ShadowMaskCommon* mask = light->shadowMap(int(i)))
            {
                const long size = mask->size();
                const long kept =
                    within(size, 1, ShadowMaskCommon::kMaxMapSize, kFallbackShadowMapSize, subject);
                if (kept != size)
                    mask->size(int(kept));
            }

    // The centre is put right without moving the keys that follow it.
    if (!object.center_is_automatic())
    {
        const Vector3D c = object.get_center();
        if (!c.is_finite())
        {
            G3D_PositionTrack& keys = object.get_position_track();
            std::vector<Vector3D> kept;
            for (long i = 0; i < keys.getCount(); ++i)
                kept.push_back(keys.at(i)->value);
            object.set_center(finite(c, subject));
            for (long i = 0; i < keys.getCount(); ++i)
                keys.at(i)->value = kept[size_t(i)];
        }
    }
    for (long i = 0; i < object.track_list().getCount(); ++i)
        check_keys(*object.track_list().at(i), subject);
}

void ImportReport::check(const G3D_Object_List& objects)
{
    for (long i = 0; i < objects.getCount(); ++i)
        if (G3D_Object* object = objects.at(i))
            check(*object);
}
