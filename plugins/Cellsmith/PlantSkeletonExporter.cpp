/*
 * Writes plants as indented text. plant_skeleton puts down the version, name and material count,
 * then WriteSuite adds one line per cell that is not a node and recurses into the branches, one
 * space deeper at each level. export_objects_list collects the blocks in memory before it opens
 * the file, then writes them in one go.
 */
#include "plugins/Cellsmith/PlantSkeletonExporter.h"

#include "plugins/Cellsmith/CellOperations.h"
#include "plugins/Cellsmith/CellsmithModule.h"
#include "plugins/Cellsmith/CellsmithResource.h"

#include "gui/NamesMapper.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"

#include <cstdio>
#include <fstream>

namespace
{
// Spelled out because the file is opened in binary mode; text mode on Windows would turn the LF
// into a second CR LF.
inline constexpr const char kEndOfLine[] = "\r\n";

/// A direction of unit length; the zero vector stays zero.
Vector3D Direction(const Vector3D& v)
{
    const double length = v.length();
    return length > 0 ? v / length : v;
}

void Append(std::string& out, const char* format, double a, double b, double c)
{
    char buffer[160];
    // The format must hold exactly three conversions for doubles. Text beyond the buffer is cut
    // off, not written past its end.
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    out += buffer;
}

void WriteSuite(std::string& out, const CellSuite& suite, const std::string& indent)
{
    for (long i = 0; i < suite.getCount(); ++i)
    {
        const Cell& cell = *suite.at(i);
        const CellData& d = cell.data;
        // A node gets no line of its own; just its branch appears, in brackets.
        if (!Cellsmith::is_node(&cell))
        {
            const Vector3D y = Direction(d.axes.y), z = Direction(d.axes.z);
            out += indent;
            Append(out, "%f %f %f ", d.origin.x, d.origin.y, d.origin.z);
            Append(out, "%f %f %f ", y.x, y.y, y.z);
            Append(out, "%f %f %f ", z.x, z.y, z.z);
            char buffer[96];
            // The lengths make up for the scaling in Direction: an axis (0, 3, 4) is written as 0,
            // 0.6, 0.8 here with length 5.
            std::snprintf(buffer, sizeof buffer, "%f %f ", d.axes.y.length(), d.axes.z.length());
            out += buffer;
            out += "(";
            out += LPCSTR(NamesMapper::user_name_for(cell.getMetaClass()));
            out += ")";
            std::snprintf(buffer, sizeof buffer, " %d", int(d.material));
            out += buffer;
            out += kEndOfLine;
        }
        // An empty branch leaves no brackets behind.
        if (cell.branch && cell.branch->getCount() > 0)
        {
            out += indent + "[" + kEndOfLine;
            WriteSuite(out, *cell.branch, indent + " ");
            out += indent + "]" + kEndOfLine;
        }
    }
}
} // namespace

namespace Cellsmith
{
std::string plant_skeleton(const Plant& plant)
{
    // Must live until the text is complete, as snprintf takes its decimal sign from the locale.
    const ANSIDecimalPoint point;
    std::string out = "VERSION=0";
    out += kEndOfLine;
    out += "NAME=";
    out += plant.get_label() ? plant.get_label() : "";
    out += kEndOfLine;
    const MaterialsTable* table = plant.get_materials();
    out += std::to_string(table ? table->getCount() : 0);
    out += kEndOfLine;
    if (plant.root)
        WriteSuite(out, *plant.root, "");
    return out;
}
} // namespace Cellsmith

PSXPlantsExporter::PSXPlantsExporter() = default;

PSXPlantsExporter::~PSXPlantsExporter() = default;

void PSXPlantsExporter::file_filter(GString& filter) const
{
    filter.loadString(g_hCellsmithModule, IDS_PLANT_SKELETON_FILTER);
}

void PSXPlantsExporter::export_objects_list(const char* file, const G3D_Object_List& objects)
{
    CWinApp* app = AfxGetApp();
    if (app)
        app->BeginWaitCursor();
    std::string text;
    for (long i = 0; i < objects.getCount(); ++i)
        if (const auto* plant = objects.at(i) ? g_cast<Plant>(objects.at(i)) : nullptr)
            text += Cellsmith::plant_skeleton(*plant);
    std::ofstream out(file ? file : "", std::ios::out | std::ios::binary | std::ios::trunc);
    if (out)
        out << text;
    // Closing flushes the buffer, so a disk that fills up at this point still sets the fail state
    // tested below.
    if (out)
        out.close();
    // The wait cursor ends before the message box waits for the user.
    if (app)
        app->EndWaitCursor();
    if (!out)
        MsgBox::message_box(MsgBox::ErrorFlags, "Cannot write the file '%s'.", file ? file : "");
}
