// Renderable-object contents: an object set of objects with shaders whose
// seeded copies can all wear one common material while a view port renders
// them, so that different samples look like one family. When the first
// sample carries a mesh shader with painted areas the samples are lent a
// copy of those areas instead, kept on a private mesh of the contents.
//
// Two kinds of object set make their samples look alike while they draw. The set's rendering hook
// at view-port reason 1 calls `set_common_materials` and reason 2 `set_old_materials`, once per
// rendering on the thread that raises them (`draw_garden` does the same around a drawing of the
// line types), so rendering threads only read what the samples wear.
//
// `RenderableObjectContents` (version 1; drop rules: a projectable mesh refused, renderable objects
// taken, other scene objects refused) keeps a common material made from its first sample (a deep
// copy of its shader, an empty one, or, when the sample's first mesh shader has painted areas, a
// copy of those areas with a mesh shader of its own) on a private one-point mesh that the contents
// condemns when it goes; a sample with painted areas is lent the areas
// (`AreaEditBehaviour::lend_areas`: the behaviour keeps, writes and deletes its own), any other
// borrows the material (`RenderableObject::borrow_shaders`), so a sample that goes while it is lent
// takes nothing of the contents with it and its own shader is deleted by the contents; the records
// are undone in reverse order, each as it was made, and `accounted` is false after every drawing.
#pragma once

#include "base/GObject.h"
#include "scene3d/module/Forward.h"
#include "scene3d/terrain/ObjectSeedling.h"
#include "scene3d/terrain/ObjectSetContents.h"

#include <vector>

class RenderableObjectContents : public ObjectSetContents
{
public:
    static constexpr uint8_t version = 1;

    RenderableObjectContents();
    explicit RenderableObjectContents(StreamableInit init);
    /// Condemns the common mesh, which holds the common material and areas.
    ~RenderableObjectContents() override;

    /// Renderable objects, without a message.
    unsigned char valid_type(DraggedObject& dragged) override;
    bool isTranslucent() override;
    /// The common material from the first sample: around a copy of the
    /// areas of its first mesh shader, else a copy of its whole shader, or
    /// empty when it has none.
    void create_common_items() override;
    /// Every loaded sample wears the common material (or the common areas
    /// on its mesh shader) until set_old_materials; from type 3 on a flip
    /// board or display list is made of it.
    void set_common_materials(Projector& projector, RendererType type) override;
    /// Each sample gets back what it wore, in the reverse order of lending.
    void set_old_materials() override;

    virtual bool add_string_to_list(GObject* object);
    /// True while the object wears the common material.
    virtual bool accounted(RenderableObject* object);

    Shader* get_common_material() const { return m_commonMaterial; }
    AreaCollection* get_common_areas() const { return m_commonAreas; }
    RenderableMesh* get_common_mesh() const { return m_commonMesh; }

    /// Version 1.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    SeedlingGenerator* makeSeedlingGenerator() override;

private:
    /// The common areas and their behaviour leave the common mesh.
    void drop_common_areas();
    /// The first mesh shader of the common material, or null.
    Shader* common_mesh_shader() const;
    /// That shader's tie to the common mesh, cut while it is written.
    void attach_common_mesh_shader(bool attach);
    /// What a sample's mesh shader is lent: the common areas, else the
    /// common mesh's empty collection.
    AreaCollection* lent_areas() const;

    struct Replaced
    {
        TGPointer<RenderableObject> object;
        Shader* shader = nullptr; // the sample's own, while it is lent ours
        bool areas = false;       // lent the common areas instead
    };
    Shader* m_commonMaterial = nullptr;
    AreaCollection* m_commonAreas = nullptr;
    std::vector<Replaced> m_replaced;
    RenderableMesh* m_commonMesh = nullptr;
};

/// A seedling of a renderable-object contents.
class RenderableObjectSeedling : public ObjectSeedling
{
public:
    /// Of an object set only when the contents is a renderable-object one.
    RenderableObjectSeedling(GardenerContents* contents, ObjectSeedlingData* data);
    const char* type_name() const override { return "RenderableObjectSeedling"; }
};

class RenderableObjectSeedlingGenerator : public ObjectSeedlingGenerator
{
public:
    /// Other contents are reported (the generator is still made).
    explicit RenderableObjectSeedlingGenerator(GardenerContents* contents);
    Seedling* current() override;
};
