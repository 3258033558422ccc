// MaterialsTable: the owning, ordered list of shaders that serve as named
// materials, streamed as a collection of shaders. Lookups by label and
// material files join this class later.
#pragma once

#include "base/GCollection.h"
#include "scene3d/shaders/Shader.h"

class MaterialsTable : public TGCollection<Shader>
{
public:
    MaterialsTable();
    ~MaterialsTable() override;
    MaterialsTable(const MaterialsTable&) = delete;
    MaterialsTable& operator=(const MaterialsTable&) = delete;

    /// Appends the shader; its position.
    long insert(Shader* shader) { return TGCollection<Shader>::insert(shader); }

    /// An entry of another class than a shader is refused with the stream
    /// exception (rather than read as an empty place).
    void* read_item(ipstream& is) override;

    /// Tables alive.
    static long instances;

    G_DECLARE_META()
};
