// The living example of a one-format exporter (File > Export "Object
// list..."): the objects to export, one line each, as a text file of their
// labels and class names. An exporter is a class on G3D_Exporter: its
// filter names the menu entry and the file type, and export_objects_list
// writes the objects the base collected (the selection, else the whole
// scene); the start-up makes one object of every exporter class it finds.
#pragma once

#include "app/external/MenuBasedClasses.h"

class ExampleObjectListExporter : public G3D_Exporter
{
public:
    /// "Object list...|Object list (*.txt)|*.txt", string 1 of the module.
    void file_filter(GString& filter) const override;
    /// Writes "<label>\t<class>" a line, through a file beside the target
    /// that replaces it once complete; a file that cannot be written leaves
    /// the target as it was and says so.
    void export_objects_list(const char* file, const G3D_Object_List& objects) override;
    G_DECLARE_META()
};
