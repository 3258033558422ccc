// The base of the modifiers that turn an area list loaded onto a mesh into
// the mesh's own areas. Plug-ins register concrete ones under the class
// name "AreasConvertor"; the program builds one by that name, attaches it
// to the mesh and applies it.
#pragma once

#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/module/Forward.h"

class AbstractAreasConvertor : public ExternalObjectModifier
{
public:
    AbstractAreasConvertor() = default;
    ~AbstractAreasConvertor() override;

    /// The areas converted; none here.
    virtual AreaCollection* get_area_collection() { return nullptr; }

    G_DECLARE_META()

protected:
    /// Set by concrete convertors; false at construction.
    bool m_converted = false;
};
