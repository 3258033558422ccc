/*
 * Turns scene objects into text so that two scenes can be compared as strings. The list overload
 * copies its pointers into a vector and passes it to the vector overload, which feeds one stream
 * through the recursive DumpOne. Null objects are skipped at both levels.
 */
#include "plugins/testsupport/SceneDump.h"

#include "animation/GAnimationTrack.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"

#include <sstream>

namespace exchangetest
{
namespace
{
// Streaming a null char pointer is undefined, so a missing name prints as an empty one and the two
// dump alike.
const char* Text(const char* s)
{
    return s ? s : "";
}

void DumpOne(std::ostringstream& out, G3D_Object& object, int depth, bool below)
{
    const std::string indent(size_t(depth) * 2, ' ');
    // A listed object, at depth 0, gets an empty parent name even when it has an owner, so its
    // dump does not depend on where it hangs.
    const auto* parent = g_cast<G3D_Object>(object.get_owner());
    out << indent << object.getMetaClass()->getName() << " \"" << Text(object.get_label())
        << "\" in \"" << (parent && depth > 0 ? Text(parent->get_label()) : "") << "\"";
    if (auto* mesh = g_cast<Emulated3DSMesh>(&object))
    {
        out << " vertices " << mesh->get_vertices_count() << " faces " << mesh->get_faces_count()
            << "\n";
        // A mesh without a native material, or with null entries in it, simply adds no material
        // lines.
        if (EmulatedMaterial3DS* material = mesh->native_material())
            for (int i = 0; i < material->entryCount(); ++i)
                if (MatEntry* entry = material->get_mat_entry(i))
                    out << indent << "  material \"" << entry->m_name.c_str() << "\" texture \""
                        << entry->m_texture1_map.get_picture_filename().c_str() << "\" bump \""
                        << entry->m_bump_map.get_picture_filename().c_str() << "\"\n";
    }
    else
        out << "\n";
    const GAnimationTrackList& tracks = object.track_list();
    for (long i = 0; i < tracks.getCount(); ++i)
    {
        const auto* track = static_cast<const GAnimationTrack*>(tracks.at(i));
        if (!track || track->getCount() == 0)
            continue;
        out << indent << "  track " << Text(track->getTrackNameForTypeInfo_()) << ":";
        // Key values are left out: tracks with equal timing but different values dump alike.
        for (long k = 0; k < track->getCount(); ++k)
            out << " " << track->key_at(k)->frame;
        out << "\n";
    }
    if (below)
        for (short i = 0; i < object.getCount(); ++i)
            if (G3D_Object* child = object.at(i))
                DumpOne(out, *child, depth + 1, below);
}
} // namespace

std::string DumpObjects(const std::vector<G3D_Object*>& objects, bool below)
{
    std::ostringstream out;
    for (G3D_Object* object : objects)
        if (object)
            DumpOne(out, *object, 0, below);
    return out.str();
}

std::string DumpObjects(const G3D_Object_List& objects, bool below)
{
    std::vector<G3D_Object*> list;
    for (long i = 0; i < objects.getCount(); ++i)
        list.push_back(objects.at(i));
    return DumpObjects(list, below);
}
} // namespace exchangetest
