// The classes plug-in modules derive from to add entries to the menus
// "External creators" and "External importers" (and exporters). So far what
// the application object's start-up uses: the classes, their kinds and
// their menu texts.
#pragma once

#include "base/GRTTIObject.h"
#include "base/GString.h"

class G3D_MenuBasedClass : public GRTTIObject
{
public:
    enum ObjectType
    {
        MenuBased = 0,
        Creator = 9,
        Importer = 10,
        Exporter = 11,
        /// A creator that is never offered in the menus.
        HiddenCreator = 14
    };

    ~G3D_MenuBasedClass() override;

    virtual void menu_name(GString& name) const;
    virtual int getObjectType() const { return MenuBased; }

    /// When not 0, the entry goes into the pop-up holding this command.
    unsigned int anchor_command = 0;
    /// When set, the entry goes into a pop-up of this name.
    const char* popup_name = nullptr;

    G_DECLARE_META()
};

class G3D_Creator : public G3D_MenuBasedClass
{
public:
    ~G3D_Creator() override;
    int getObjectType() const override { return Creator; }

    G_DECLARE_META()
};

class G3D_Importer : public G3D_MenuBasedClass
{
public:
    ~G3D_Importer() override;
    int getObjectType() const override { return Importer; }
    /// "menu text|file type|patterns".
    virtual void file_filter(GString& filter) const = 0;
    /// The part of the filter before the first "|".
    void menu_name(GString& name) const override;

    G_DECLARE_META()
};

class G3D_Exporter : public G3D_MenuBasedClass
{
public:
    ~G3D_Exporter() override;
    int getObjectType() const override { return Exporter; }

    G_DECLARE_META()
};
