// The exchange tests' canonical dump of a list of scene objects: per object
// and per object below it, depth first, its class, label and parent's
// label, its vertex and face counts when it is a mesh, its 3DS materials
// with their texture and bump pictures, and each of its tracks that holds
// keys with the keys' frames. Two scenes that read alike dump alike.
#pragma once

#include <string>
#include <vector>

class G3D_Object;
class G3D_Object_List;

namespace exchangetest
{
/// With `below`, the objects under each listed one follow it.
std::string DumpObjects(const std::vector<G3D_Object*>& objects, bool below = true);
std::string DumpObjects(const G3D_Object_List& objects, bool below = true);
} // namespace exchangetest
