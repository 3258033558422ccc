// AreaPreviewer: the object of an area's preview window. It holds the
// previewed surface, the outline of an area and one of its contents, and
// answers whether that contents applies at a chart point: a texture
// contents where it wins among all the surface's areas, any other where
// the outline holds the point and the contents is there.
#pragma once

#include "scene3d/G3D_Object.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/module/Forward.h"

class AreaPreviewer : public G3D_Object
{
public:
    /// With a selector over the collection.
    AreaPreviewer(RenderableObject* object, AreaCollection* areas, Polyangle* region,
                  Contents* contents);
    /// Without a selector.
    AreaPreviewer(RenderableObject* object, Polyangle* region, Contents* contents);
    explicit AreaPreviewer(StreamableInit init);
    ~AreaPreviewer() override;
    AreaPreviewer(const AreaPreviewer&) = delete;
    AreaPreviewer& operator=(const AreaPreviewer&) = delete;

    /// The region's outline and the contents.
    void link_with(Polyangle* region, Contents* contents);
    /// The same, with a new selector over the collection.
    void link_with(AreaCollection* areas, Polyangle* region, Contents* contents);
    bool point_visible(float u, float v, const Vector3D& position, const Vector3D& normal);

    RenderableObject* get_object() const;
    Contents* get_contents() const;
    TextureDomainSelector* get_selector() const { return m_selector; }
    const PointArray& get_points() const { return m_points; }
    /// The object's box while it lives, else an empty one.
    GBox bounding_box() override;

    /// Version 5: the object's part, the object, the outline, the contents
    /// and the selector.
    void write(opstream& os) override;
    /// Versions 1 to 5; a damaged record leaves the previewer as it was.
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    GPointer m_object;
    GPointer m_contents;
    TextureDomainSelector* m_selector = nullptr;
    PointArray m_points;
};
