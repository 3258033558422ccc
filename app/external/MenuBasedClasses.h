// The classes plug-in modules derive from to add entries to the menus
// "External creators", "External importers" and "External exporters": their
// kinds, menu texts and help ids, the filling of a menu family, what
// choosing an entry does (a creator puts new objects into the scene, an
// importer reads a file into it as one undo step) and the labels of new
// objects.
//
// The start-up fills each menu's families with `G3D_MenuBasedClass::FillMenu`: the placeholder
// (37144 creators, 37399 importers, 37655 exporters) goes, the object at list position i gets id
// first + i (hidden creators are not in the application's list), an entry goes into the pop-up its
// `popup_name` names (made once), beside its `anchor_command` (removed afterwards; without the
// anchor the entry is left out) or into the family's pop-up. The application's message map serves
// 32 ids of each family. A creator's text and help id are those of the command its `get_action`
// names; `create_it` inserts and labels what `create_objects` made.
//
// An importer's `import_file` puts what `import_objects` read into the scene as one compound of
// `CreateObjectCommand`s, through the insertion that `app/viewports/ImportInsertion.cpp` installs
// (the importers sit below the creation commands), and reports it on the information line. File >
// Export works the same way: `CMrv20App::OnFileExport` calls the exporter's `export_it`, which asks
// for the target with the filter's type (a save dialog, "Select File To Export") and calls
// `export_objects`; its default writes the objects selected in the scene, or every top-level object
// of the scene when none is selected, through `export_objects_list`, and keeps none of them
// afterwards.
//
// Exporters with their own road override `export_it`. The unit ratio: every importer and exporter
// of the exchange plug-ins asks `GSUSImportExportDialog::GetImportExportRatio`, sets the input
// scale to the ratio for its own reading or writing and gives the scale back as it found it on
// every path out, so that later reads are not scaled by an old ratio.
#pragma once

#include "base/GRTTIObject.h"
#include "base/GString.h"
#include "platform/windef.h"
#include "scene3d/module/Forward.h"

#include <memory>
#include <vector>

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

    /// The command ids of a family: 32 from the first, which is also its
    /// placeholder item.
    static constexpr unsigned kCreatorsFirstId = 37144;
    static constexpr unsigned kImportersFirstId = 37399;
    static constexpr unsigned kExportersFirstId = 37655;
    static constexpr unsigned kFamilySize = 32;

    virtual void menu_name(GString& name) const;
    virtual int getObjectType() const { return MenuBased; }
    virtual unsigned long GetHelpID() const;

    /// Puts one entry per object into the pop-up that holds the family's
    /// placeholder (the first id), which is removed: the object at
    /// position i gets id first + i; hidden creators get none. An entry goes
    /// into the pop-up its popup_name names (made once), else beside its
    /// anchor command (which is removed afterwards; without it the entry is
    /// left out), else into the family's pop-up. Nothing without the
    /// placeholder.
    static void FillMenu(HMENU menu, const std::vector<G3D_MenuBasedClass*>& objects,
                         unsigned first_id);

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

    /// Puts the objects of create_objects into the scene in their order and
    /// labels those without a label (and the members of groups among them)
    /// from their class's display name.
    virtual void create_it();
    /// The new objects; none here.
    virtual void create_objects(G3D_Object_List& objects);
    /// The class name of the command that stands for the creator.
    virtual const char* get_action() const { return "GeneralCommand"; }
    /// The menu item of that command.
    void menu_name(GString& name) const override;
    /// The help id of that command.
    unsigned long GetHelpID() const override;

    /// "base0", "base1", ...: the first no object of the scene carries.
    static GString MakeUniqueName(const char* base);
    /// With a null base, from the display name of the object's class.
    static GString MakeUniqueName(const G3D_Object& object, const char* base);
    static void SetUniqueLabel(G3D_Object& object, const char* base);

    G_DECLARE_META()
};

class G3D_Importer : public G3D_MenuBasedClass
{
public:
    /// Inserts the objects into the scene as one undo step; false when
    /// nothing was inserted.
    using InsertObjects = bool (*)(const G3D_Object_List& objects);

    ~G3D_Importer() override;
    int getObjectType() const override { return Importer; }
    unsigned long GetHelpID() const override;
    /// "menu text|file type|patterns".
    virtual void file_filter(GString& filter) const = 0;
    /// The part of the filter before the first "|".
    void menu_name(GString& name) const override;
    /// Asks for a file of the filter's type and imports it.
    virtual void import_it();
    /// Reads the file into the list; nothing here.
    virtual void import_objects(const char* file, G3D_Object_List& objects);
    /// Reads the file, puts right what its objects' record readers would
    /// refuse (ImportReport::check) and puts the objects into the scene as
    /// one undo step, telling it on the information line, and then shows
    /// what the import reported (ImportReport, current while the file is
    /// read); the number of objects.
    long import_file(const char* file);

    /// The insertion of the creation commands, installed by them.
    static InsertObjects SetInsertObjects(InsertObjects insert);

    G_DECLARE_META()
};

class G3D_Exporter : public G3D_MenuBasedClass
{
public:
    G3D_Exporter();
    /// Copies the anchor, the pop-up name and the list.
    G3D_Exporter(const G3D_Exporter& other);
    G3D_Exporter& operator=(const G3D_Exporter& other);
    ~G3D_Exporter() override;
    int getObjectType() const override { return Exporter; }
    unsigned long GetHelpID() const override;
    virtual void file_filter(GString& filter) const = 0;
    void menu_name(GString& name) const override;
    /// Asks for the target file with the filter's type (a save dialog) and
    /// exports into it.
    virtual void export_it();
    /// Fills its own list with the objects selected in the scene, or with
    /// every top-level object of the scene when none is selected, and
    /// writes that list.
    virtual void export_objects(const char* file);
    /// Whether the objects can be written at all, asked before the file is:
    /// a refusal says why in a message of its own; true here.
    virtual bool accepts_objects(const G3D_Object_List& objects);
    /// Writes the objects; nothing here.
    virtual void export_objects_list(const char* file, const G3D_Object_List& objects);
    /// The objects to write (not owned).
    G3D_Object_List& objects() { return *m_objects; }

    G_DECLARE_META()

private:
    /// The objects export_objects writes, into its own list.
    void collect_objects();
    std::unique_ptr<G3D_Object_List> m_objects;
};
