// EmulatedMaterial3DS: the one shader a 3DS-style mesh attaches. It owns
// the mesh's table of materials (each entry a container shader holding a
// 3DS material or the stock shaders that replaced it); the mesh chooses the
// entry of each polygon per renderer, and every sample of the polygon goes
// to that entry.
//
// The table is made on the GUI thread (at the latest when the shader is
// prepared for drawing) and only read while rendering; the current entry
// lives in each renderer's local storage.
#pragma once

#include "scene3d/module/Forward.h"
#include "scene3d/shaders/Shader.h"

#include <atomic>
#include <cstdint>

class EmulatedMaterial3DS : public Shader
{
public:
    static constexpr uint8_t Version = 3;

    explicit EmulatedMaterial3DS(const char* label = nullptr);
    /// A table of one entry holding a copy of the material.
    EmulatedMaterial3DS(const MatEntry& material, const char* label);
    EmulatedMaterial3DS(const EmulatedMaterial3DS&) = delete;
    EmulatedMaterial3DS& operator=(const EmulatedMaterial3DS&) = delete;
    ~EmulatedMaterial3DS() override;

    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    /// The current entry's shading; false without one.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    void attaching_to_object(G3D_Object* object, bool attach) override;
    bool isTranslucent() override;

    /// Null without a table or out of range.
    Shader* get_entry(int i) const;
    int entryCount() const;
    MaterialsTable* get_entries_table() const { return m_table.load(); }
    /// The last child of entry i that is a 3DS material.
    MatEntry* get_mat_entry(int i) const;

    /// A valid index makes that entry current in the renderer; any other
    /// clears it. Nothing for a renderer not prepared.
    void set_current_entry(GRenderer& renderer, int i) const;
    int get_current_index(GRenderer& renderer) const;
    Shader* get_current_entry(GRenderer& renderer) const;
    MatEntry* get_current_mat_entry(GRenderer& renderer) const
    {
        return get_mat_entry(get_current_index(renderer));
    }

    /// Wraps the material (taken over) in a new entry; its position.
    int add_mat_entry(MatEntry* material);
    /// Appends the shader (taken over) as an entry; its position.
    int add_material(Shader* entry);
    /// Replaces entry i's 3DS material by its stock shaders; false, with
    /// nothing changed, when there is none to convert.
    bool convert_mat_entry(int i, G3D_Object* object);
    /// Hands the triangle to every 3DS material of the table (made at the
    /// latest when the shader was prepared).
    void triangle(GRenderer& renderer, const Vector3D& a, unsigned char ea, const Vector3D& b,
                  unsigned char eb, const Vector3D& c, unsigned char ec);

    /// Version 3: the shader record, the table as an object pointer.
    void write(opstream& os) override;
    /// Versions 0 and 1 hold a count and the materials themselves.
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    /// The table, made when missing (by one thread only while several
    /// prepare the shader).
    MaterialsTable& table();
    void use_user_name();
    /// A container entry labelled with the material's name.
    static Shader* Wrap(MatEntry* material);

    std::atomic<MaterialsTable*> m_table{nullptr};
    GRenderer::LocalStorageIndex m_local_index;
};
