// The two modifiers that join meshes and their lines: the area-on-mesh
// modifier gives a mesh one new area with its line and tints the mesh while
// it carries such lines; the areas convertor, built by name after an area
// list was loaded onto a mesh, gives a line to every area without one and
// then removes itself.
//
// `AreaOnMeshModifier` (a new area "Area n" with its line, palette entry 14 darkened by 0.7 while
// lines are on the mesh) and `AreasConvertor` (`AreaModifiers.h`).
#pragma once

#include "base/CallBack.h"
#include "base/GObject.h"
#include "image/Colors.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/areas/AbstractAreasConvertor.h"
#include "scene3d/areas/Area.h"

class BrokenLineOnMesh;

class AreaOnMeshModifier : public ExternalObjectModifier
{
public:
    /// The palette entry the modifiers darken, and by how much.
    static constexpr long kTintedEntry = 14;
    static constexpr float kTint = 0.7f;

    AreaOnMeshModifier();
    ~AreaOnMeshModifier() override;

    /// On a mesh: a new line with its area under the mesh; the first such
    /// modifier darkens the mesh.
    void attach_to_object(G3D_Object* object, int attach) override;

    BrokenLineOnMesh* get_line() const;
    RenderableObject* get_mesh() const;
    const RGB_Color& get_saved_color() const { return m_savedColor; }

    /// Version 0: the base part, the mesh, the line, the saved colour.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    static void LineShutDown(GCallBackReason reason, void* info, void* data);
    /// Modifiers of this class on the mesh, this one included when listed.
    int modifiers_on_mesh() const;

    GPointer m_line;
    GPointer m_mesh;
    RGB_Color m_savedColor;
};

class AreasConvertor : public AbstractAreasConvertor
{
public:
    AreasConvertor();
    ~AreasConvertor() override;

    void attach_to_object(G3D_Object* object, int attach) override;
    /// Lines for the areas without owner, then detaches (destroys) itself;
    /// false only when the owner is no mesh.
    int apply() override;
    AreaCollection* get_area_collection() override { return &m_areas; }
    /// The mesh's areas that no line outlines yet.
    virtual void collect_areas();

    /// Version 2: the base part.
    void write(opstream& os) override;
    /// Versions 0 to 2.
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    bool convert(Area* area);

    /// Lists the areas without owning them.
    AreaCollection m_areas;
};
