// The areas of the meshes projected into one view port: each record holds
// the area's outline in normalised view-port coordinates, kept small areas
// first and whole-mesh areas last.
#pragma once

#include "base/GCollection.h"
#include "base/GObject.h"
#include "scene3d/module/Forward.h"

#include <cstdint>

class ProjectedArea
{
public:
    /// Takes the outline (owned).
    ProjectedArea(PointArray* outline, Area* area, RenderableMesh* mesh);
    ~ProjectedArea();
    ProjectedArea(const ProjectedArea&) = delete;
    ProjectedArea& operator=(const ProjectedArea&) = delete;

    PointArray* outline() const { return m_outline; }
    /// Null once the area (mesh) is gone.
    Area* area() const;
    RenderableMesh* mesh() const;
    /// INT32_MAX for an area covering the whole mesh, else the area of the
    /// outline's bounding rectangle in units of 10000 grid cells.
    int32_t key() const { return m_key; }

private:
    PointArray* m_outline;
    GPointer m_area;
    GPointer m_mesh;
    int32_t m_key;
};

/// Owns its records, in ascending key order (equal keys in insertion order).
class AreasOnViewportList : public GSortedCollection
{
public:
    AreasOnViewportList();
    ~AreasOnViewportList() override;

    ProjectedArea* record_at(long i) const { return static_cast<ProjectedArea*>(at(i)); }
    const void* keyOf(const void* item) const override;
    int compare(const void* key1, const void* key2) const override;

    G_DECLARE_META()

protected:
    void freeItem(void* item) override;
};
