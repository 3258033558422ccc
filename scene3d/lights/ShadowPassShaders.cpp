/*
 * Records the disabled word of each shader in the casters' trees, switches the trees off, and on
 * destruction switches them on and puts back the recorded words that differ.
 */
#include "scene3d/lights/ShadowPassShaders.h"

#include "scene3d/G3D_Group.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/shaders/Shader.h"

#include <algorithm>

namespace
{
void Collect(Shader* s, std::vector<std::pair<Shader*, int>>& out)
{
    out.emplace_back(s, s->isDisabled());
    for (long i = 0; i < s->getCount(); ++i)
        if (Shader* c = s->at(i))
            Collect(c, out);
}
} // namespace

ShadowPassShaders::ShadowPassShaders(const G3D_Object_List& objects, bool include_translucent)
    : m_include_translucent(include_translucent)
{
    for (long i = 0; i < objects.getCount(); ++i)
    {
        auto* o = dynamic_cast<RenderableObject*>(objects.at(i));
        Shader* s = o ? o->get_shaders() : nullptr;
        if (!s || std::find(m_trees.begin(), m_trees.end(), s) != m_trees.end())
            continue;
        m_trees.push_back(s);
        Collect(s, m_before);
    }
    // Runs after all the trees are recorded, so a shader reached from two trees is still noted
    // with its word from before the pass.
    for (Shader* s : m_trees)
        s->disable_itself(true, m_include_translucent);
}

ShadowPassShaders::~ShadowPassShaders()
{
    for (Shader* s : m_trees)
        s->disable_itself(false, m_include_translucent);
    // Comes after the trees are switched on, because that step can change words that were set
    // beforehand.
    for (const auto& [s, disabled] : m_before)
        if (s->isDisabled() != disabled)
            s->Disable(disabled);
}
