// CellData: the geometric state of one cell of a plant (its origin, apex
// and frame, its material, the cell drawn before it), also the walking
// state a tree carries through its cells.
#pragma once

#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <cstdint>

class ipstream;
class opstream;

class CellData
{
public:
    CellData() { reset(); }
    /// Every field, the three pointers as they are.
    CellData(const CellData&) = default;
    CellData& operator=(const CellData&) = default;
    virtual ~CellData();

    /// No previous cell, no tree, no cell, no material; the frame at rest.
    void reset();

    float scaleX() const { return float(axes.x.length()); }
    float scaleY() const { return float(axes.y.length()); }
    float scaleZ() const { return float(axes.z.length()); }
    /// a·X + b·Y + c·Z of the current frame.
    Vector3D Vector(float a, float b, float c) const { return axes.Vector(a, b, c); }
    /// True when a cell was drawn before this one.
    bool has_previous() const { return previous != this; }

    /// Origin, apex, the frame at rest, the material.
    void save(opstream& os) const;
    /// The same into the current frame (copied to the frame at rest); no
    /// previous cell, no cell.
    void load(ipstream& is);

    Vector3D origin;
    Vector3D apex;
    CellData* previous = this;
    Axis axes;
    Axis rest_axes;
    int32_t material = -1;
    CellTree* tree = nullptr;
    Cell* cell = nullptr;
};
