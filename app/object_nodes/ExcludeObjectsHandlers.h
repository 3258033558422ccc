// The lists of scene objects that a light, a shadow map and an environment
// map leave out, on the object selection page. The light offers no switch;
// shadow maps and environment maps offer "Exclude Hidden Objects", which is
// on while they do not draw hidden objects. A point light's node shows the
// list of its first map and gives every map the list and switch applied.
//
//   handler                            object                    switch
//   GLightExcludeObjectsHandler        LightSource               -
//   GShadowExcludeObjectsHandler       ShadowMaskCommon          offered
//   GOmniShadowExcludeObjectsHandler   point UniformLightSource3D offered
//   EnvironmentExcludeObjectsHandler   EnvironMapShader          offered
//
// The excluded-object handlers derive from `GSelectObjectHandler` and only move the list and the
// switch between their object and `CPESelectObjectDialog`: a light's list (`LightSource`, no
// switch), one map's (`ShadowMaskCommon`), a point light's maps, and an environment map's
// (`EnvironMapShader`, for the environment-map node that comes later); for maps and environment
// maps "Exclude Hidden Objects" is on while hidden objects are not drawn. The map handlers grey Add
// and Delete.
#pragma once

#include "app/browsers/SelectObjectPage.h"

class GLightExcludeObjectsHandler : public GSelectObjectHandler
{
public:
    void set_object(GObject* object) override;
    void set_data(PEPage& page) override;
    int get_data(PEPage& page) override;
    G_DECLARE_META()
};

/// Add and Delete stay greyed while it is current.
class GShadowExcludeObjectsHandler : public GSelectObjectHandler
{
public:
    void set_object(GObject* object) override;
    void set_data(PEPage& page) override;
    int get_data(PEPage& page) override;

    void OnUpdateNoChildren(CCmdUI* ui);
    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};

class GOmniShadowExcludeObjectsHandler : public GShadowExcludeObjectsHandler
{
public:
    /// Point lights only.
    void set_object(GObject* object) override;
    void set_data(PEPage& page) override;
    int get_data(PEPage& page) override;
    G_DECLARE_META()
};

class EnvironmentExcludeObjectsHandler : public GSelectObjectHandler
{
public:
    void set_object(GObject* object) override;
    void set_data(PEPage& page) override;
    int get_data(PEPage& page) override;
    G_DECLARE_META()
};
