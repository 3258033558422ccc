// The behaviour that makes a surface area-editable: it owns the surface's
// areas and answers the area query (kind 1024, code 23326) with itself.
// The area map, markers, previews and stream join this class later; until
// then it is left out of the owner's record.
#pragma once

#include "gui/GBehaviour.h"

class AreaCollection;
class Vector3D;

class AreaEditBehaviour : public GBehaviour
{
public:
    enum : unsigned long
    {
        kAreaQueryKind = 1024,
        kAreaQueryCode = 23326,
    };

    /// With an empty collection of its own.
    AreaEditBehaviour();
    /// Takes the collection (owned from then on).
    AreaEditBehaviour(AreaCollection* areas, unsigned char constructFlag);
    ~AreaEditBehaviour() override;
    AreaEditBehaviour(const AreaEditBehaviour&) = delete;
    AreaEditBehaviour& operator=(const AreaEditBehaviour&) = delete;

    AreaCollection* get_areas() const { return m_areas; }
    bool get_mesh_invisible() const { return m_meshInvisible; }
    void set_mesh_invisible(bool on) { m_meshInvisible = on; }
    void handle_event(GEvent& event) override;
    /// The collection's chart: the unit square here.
    virtual void adjust_chart();
    /// The chart coordinates of a point of the owner; (0, 0) here.
    virtual void transform_to_local(const Vector3D& point, float& u, float& v);

    /// The area-edit behaviour of a responder (asked by the area query),
    /// null when it has none.
    static AreaEditBehaviour* Of(GResponder* responder);

    G_DECLARE_RTTI()

private:
    AreaCollection* m_areas;
    unsigned char m_constructFlag = 1;
    bool m_meshInvisible = false;
};
