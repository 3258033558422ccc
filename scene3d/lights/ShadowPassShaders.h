// The switch that turns the casting objects' shaders off around a depth
// pass from a light, so that a map sees only their (displaced) geometry.
#pragma once

#include "scene3d/module/Forward.h"

#include <utility>
#include <vector>

/// Switches the shaders of the casting objects off (Shader::disable_itself)
/// for the life of a depth pass, on the thread that prepares it, and back on
/// after it; shaders that were switched off before stay off. Each shader
/// tree is switched once, however many objects share it.
class ShadowPassShaders
{
public:
    ShadowPassShaders(const G3D_Object_List& objects, bool include_translucent);
    ~ShadowPassShaders();
    ShadowPassShaders(const ShadowPassShaders&) = delete;
    ShadowPassShaders& operator=(const ShadowPassShaders&) = delete;

private:
    bool m_include_translucent;
    std::vector<Shader*> m_trees;
    /// Every shader of the trees with its disabled word before the pass.
    std::vector<std::pair<Shader*, int>> m_before;
};
