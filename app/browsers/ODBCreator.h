// The plug-in interface of the object library's "Create objects" menu and
// the application's own creator.
#pragma once

#include "base/GRTTIObject.h"

class GObject;
class GResourceFullName;
class GString;
class ObjectDatabase;

/// The plug-in interface of the "Create objects" menu.
class ODBCreator : public GRTTIObject
{
public:
    ~ODBCreator() override;
    /// A new object for the entry `name` of `database` (null: none) and its
    /// proposed name (empty: the display name of its class).
    virtual void create_object(ObjectDatabase* database, GResourceFullName& name, GObject*& object,
                               GString& proposed) = 0;
    virtual bool get_menu_text(GString& text) = 0;
    G_DECLARE_META()
};

/// A grey material with the default photometry.
class MaterialODBCreator : public ODBCreator
{
public:
    void create_object(ObjectDatabase* database, GResourceFullName& name, GObject*& object,
                       GString& proposed) override;
    /// "Material".
    bool get_menu_text(GString& text) override;
    G_DECLARE_META()
};
