// MeshShader: the shader of the materials of meshes in areas.
#pragma once

class MeshShader
{
public:
    /// Materials in areas pass into each other gradually (true) or by
    /// their order only, as projects of older versions show them (false).
    static bool GetSelectMaterialsByOrder() { return s_selectMaterialsByOrder; }
    static void SetSelectMaterialsByOrder(bool on) { s_selectMaterialsByOrder = on; }

private:
    static inline bool s_selectMaterialsByOrder = true;
};
