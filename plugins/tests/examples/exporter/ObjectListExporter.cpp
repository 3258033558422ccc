/*
 * Writes a list of scene objects as tab-separated text, one label and class name a line. The text
 * goes first to a file beside the target with ".part" added to its name, and that file is renamed
 * to the target only after the stream has flushed and closed without error. A failed open, write,
 * close or rename all lead to the same end: the partial file is removed and an exception names the
 * target.
 */
#include "plugins/tests/examples/exporter/ObjectListExporter.h"

#include "plugins/tests/examples/exporter/ExampleExporterModule.h"

#include "base/GException.h"
#include "base/GString.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"

#include <cstdio>
#include <fstream>
#include <string>

G_IMPLEMENT_META(ExampleObjectListExporter, G3D_Exporter, &g_hExampleExporterModule)

namespace
{
constexpr unsigned kFilterString = 1;
} // namespace

void ExampleObjectListExporter::file_filter(GString& filter) const
{
    filter.loadString(g_hExampleExporterModule, kFilterString);
}

void ExampleObjectListExporter::export_objects_list(const char* file,
                                                    const G3D_Object_List& objects)
{
    const std::string target = file, written = target + ".part";
    {
        std::ofstream out(written, std::ios::binary | std::ios::trunc);
        // Testing the stream on each turn stops the loop at the first failed write. An empty list
        // still produces a file, of no length.
        for (long i = 0; out && i < objects.getCount(); ++i)
        {
            const G3D_Object* object = objects.at(i);
            const char* label = object->get_label();
            // A null label gives an empty first column, so the line starts with the tab and keeps
            // its two columns.
            out << (label ? label : "") << '\t' << object->getMetaClass()->getName() << '\n';
        }
        if (out.flush())
        {
            // Closing can fail too, so the stream is tested again before the rename, which must
            // not put an incomplete file in the target's place.
            out.close();
            if (!out.fail() && std::rename(written.c_str(), target.c_str()) == 0)
                return;
        }
    }
    // The inner block has ended here, so the stream is destroyed and its file closed before the
    // removal.
    std::remove(written.c_str());
    const std::string message = "The object list could not be written to \"" + target + "\".";
    throw GException(message.c_str());
}
