// The checks of what an import made against what the program keeps: a
// placement must be finite, affine and within reach, a centre, a point of
// any mesh, a normal and a key finite and within the largest value, a
// projector's numbers too, a shadow map no larger than its reader reads.
#include "app/external/ImportReport.h"

#include "animation/GDoubleAnimation.h"
#include "animation/GMatrix3DAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/GVector3DAnimation.h"
#include "math/Matrix3D.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/poly/PolyMesh.h"
#include "scene3d/projection/Projector_Manager.h"

#include <cmath>
#include <vector>

namespace
{
/// A projector's number the program keeps.
bool KeptNumber(float value)
{
    // NaN fails this comparison and infinity exceeds the limit, so both count as not kept without
    // a separate test for finiteness.
    return std::fabs(value) <= ImportReport::kLargestValue;
}
} // namespace

// Repairs key values in place, choosing the rule by the key's class: vectors go through
// coordinates, matrices through placement, and single numbers outside ±kLargestValue become 0. A
// null key or one of another class matches no cast and stays as it is.
void ImportReport::check_keys(GAnimationTrack& track, const std::string& subject)
{
    for (long i = 0; i < track.getCount(); ++i)
    {
        GAnimatableParameter* key = track.key_at(i);
        if (auto* v = dynamic_cast<GVector3DAnimatableParameter*>(key))
            v->value = coordinates(v->value, subject);
        else if (auto* m = dynamic_cast<GMatrix3DAnimatableParameter*>(key))
            m->value = placement(m->value, Matrix3D(), "the identity", subject);
        else if (auto* d = dynamic_cast<GDoubleAnimatableParameter*>(key))
            d->value = within(d->value, -kLargestValue, kLargestValue, 0.0, subject);
        else if (auto* s = dynamic_cast<GSUSDoubleAnimatableParameter*>(key))
            s->value = within(s->value, -kLargestValue, kLargestValue, 0.0, subject);
    }
}

// An object is handled as the first mesh class it matches; one that is none of the three passes
// through untouched.
void ImportReport::check_meshes(G3D_Object& object, const std::string& subject)
{
    // The count runs on over the whole report, so only its growth tells whether this mesh was
    // altered: 5 before and 7 after means two values were reported here.
    const long before = values_out_of_range();
    if (auto* mesh = dynamic_cast<Emulated3DSMesh*>(&object))
    {
        // Every point is written back, which relies on coordinates returning a kept point
        // unchanged.
        for (long v = 0; v < mesh->n_vertices(); ++v)
            mesh->ivector(v) = coordinates(mesh->ivector(v), subject);
        for (long n = 0; n < mesh->get_normals_count(); ++n)
            if (!Kept(mesh->get_vnormal(n)))
                mesh->set_vnormal(n, coordinates(mesh->get_vnormal(n), subject));
        for (long t = 0; t < mesh->get_texvert_count(); ++t)
            mesh->texvert(t) = coordinates(mesh->texvert(t), subject);
        // Bounds worked out from the old points would no longer fit, so they are renewed once
        // after all repairs. A repaired normal or texture vertex also raises the count and
        // triggers this.
        if (values_out_of_range() != before)
            mesh->calculate_bounding_box();
    }
    else if (auto* poly = dynamic_cast<PolyMesh*>(&object))
    {
        for (TGVector<Vector3D>* points : {&poly->vertices(), &poly->normals()})
            for (long i = 0; i < points->getCount(); ++i)
                if (!Kept((*points)[i]))
                    (*points)[i] = coordinates((*points)[i], subject);
        // Vertices and normals share one count, so a bad normal alone also renews the box.
        if (values_out_of_range() != before)
            poly->update_box();
    }
    else if (auto* grid = dynamic_cast<BilinearMesh*>(&object))
    {
        for (unsigned short u = 0; u < grid->get_nu(); ++u)
            for (unsigned short v = 0; v < grid->get_nv(); ++v)
                if (const Vector3D p = grid->get_vertex(u, v); !Kept(p))
                    grid->set_vertex(u, v, coordinates(p, subject));
        // Triangles are gathered again after the whole grid is repaired, not once per point.
        if (values_out_of_range() != before)
            grid->collect_triangles();
    }
}

void ImportReport::check_projector(Projector_Manager& projector, const std::string& subject)
{
    const Vector3D c = projector.get_local_center_simple();
    if (!Kept(c))
        projector.set_local_center_simple(coordinates(c, subject));
    // Each bad number is reported here, before the setters below replace it; afterwards it would
    // pass the test. Two bad numbers give two reports.
    for (float value : {projector.get_raster_angle(), projector.get_height(),
                        projector.get_aspect_ratio(), projector.get_careen()})
        if (!KeptNumber(value))
            out_of_range(1, "its default", subject);
    // The angle is in radians: the fallback of pi/4 is 45 degrees.
    if (!KeptNumber(projector.get_raster_angle()))
        projector.set_raster_angle(float(M_PI / 4));
    if (!KeptNumber(projector.get_height()))
        projector.set_height(1);
    if (!KeptNumber(projector.get_aspect_ratio()))
        projector.set_aspect_ratio(1);
    if (!KeptNumber(projector.get_careen()))
        projector.set_careen(0);
}

// Children are checked before their parent, to any depth, and each is reported under its own
// subject.
void ImportReport::check(G3D_Object& object)
{
    const std::string subject = SubjectOf(object);
    for (long i = 0; i < object.getCount(); ++i)
        if (G3D_Object* child = object.at(i))
            check(*child);

    check_meshes(object, subject);
    if (auto* projector = dynamic_cast<Projector_Manager*>(&object))
        check_projector(*projector, subject);
    if (auto* light = dynamic_cast<LightSource*>(&object))
        for (long i = 0; i < light->get_shadows().getCount(); ++i)
            if (ShadowMaskCommon* mask = light->shadowMap(int(i)))
            {
                // A size outside 1 to kMaxMapSize is replaced by the fallback size, not clamped to
                // the nearer limit. The map is resized only when the size changed.
                const long size = mask->size();
                const long kept =
                    within(size, 1, ShadowMaskCommon::kMaxMapSize, kFallbackShadowMapSize, subject);
                if (kept != size)
                    mask->size(int(kept));
            }

    // A shift beyond reach goes to 0 on its own; a matrix that places
    // nothing becomes the identity.
    if (const Matrix3D m = object.get_loc_matr(); !Places(m))
    {
        // The shift is mended first, so a matrix whose only fault is its shift keeps its rotation
        // and scale; placement then judges what remains.
        Matrix3D kept = m;
        kept.set_shift(coordinates(m.get_shift(), subject));
        object.set_loc_matr(placement(kept, Matrix3D(), "the identity", subject));
    }
    // The centre is put right without moving the keys that follow it.
    if (!object.center_is_automatic())
    {
        const Vector3D c = object.get_center();
        if (!Kept(c))
        {
            // Key values are copied before set_center and written back by index, so that call must
            // leave the number and order of keys unchanged.
            G3D_PositionTrack& keys = object.get_position_track();
            std::vector<Vector3D> kept;
            for (long i = 0; i < keys.getCount(); ++i)
                kept.push_back(keys.at(i)->value);
            object.set_center(coordinates(c, subject));
            for (long i = 0; i < keys.getCount(); ++i)
                keys.at(i)->value = kept[size_t(i)];
        }
    }
    // Tracks come after the centre, once the position keys hold their imported values again.
    for (long i = 0; i < object.track_list().getCount(); ++i)
        check_keys(*object.track_list().at(i), subject);
}

void ImportReport::check(const G3D_Object_List& objects)
{
    for (long i = 0; i < objects.getCount(); ++i)
        if (G3D_Object* object = objects.at(i))
            check(*object);
}
