// lsys-build: builds a plant source through "PLANT::Builder" in a headless
// application and prints what it grew: each message box ("box: <text>"),
// the error record of a failed build, then the plant's label and number of
// materials and its cells depth first, one a line: the branch depth in
// blanks, the class, origin, apex, the frame's X, Y and Z, the material
// index and what the kind holds ("%g"). With --record the plant's record
// goes to that file. The trusted scripts are the program's own; with
// --unattended, or without a display, nothing is asked: a source that
// runs a script not approved is refused with one line on standard error.
//
//   lsys-build [--record file] [--unattended] source.l
#include "plugins/Sproutgram/PlantCells.h"
#include "plugins/Sproutgram/PlantTarget.h"

#include "base/GObject.h"
#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "platform/display.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/FuzzyCell.h"
#include "scene3d/vegetation/HermitLeaf.h"
#include "scene3d/vegetation/JumpCell.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"
#include "scene3d/vegetation/TapeCell.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
std::string OneLineOf(const char* text)
{
    std::string line;
    for (const char* c = text ? text : ""; *c; ++c)
        line += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    return line;
}

int BuildToolBox(const mrvtest::MessageBoxSeen& box)
{
    std::printf("box: %s\n", OneLineOf(box.text.c_str()).c_str());
    return IDOK;
}

std::string Numbers(const Vector3D& v)
{
    char text[96];
    std::snprintf(text, sizeof text, "%g %g %g", v.x, v.y, v.z);
    return text;
}

/// What a cell kind holds beyond its data.
std::string KindFields(Cell& cell)
{
    char text[160] = {};
    if (auto* fill = g_cast<FuzzyCell>(&cell))
        std::snprintf(text, sizeof text,
                      " length %g tension %g fill %d density %g seed %d angle %g",
                      double(fill->length), double(fill->tension), int(fill->needleKind),
                      double(fill->needleCount), int(fill->seed), double(fill->needleAngle));
    else if (auto* stump = g_cast<StumpCell>(&cell))
        std::snprintf(text, sizeof text, " length %g tension %g sides %d", double(stump->length),
                      double(stump->tension), int(stump->doubleSided));
    else if (auto* tape = g_cast<TapeCell>(&cell))
        std::snprintf(text, sizeof text, " length %g tension %g sides %d", double(tape->length),
                      double(tape->tension), int(tape->tapeFlag));
    else if (auto* line = g_cast<LineCell>(&cell))
        std::snprintf(text, sizeof text, " length %g tension %g", double(line->length),
                      double(line->tension));
    else if (auto* jump = g_cast<JumpCell>(&cell))
        std::snprintf(text, sizeof text, " length %g", double(jump->length));
    else if (auto* primitive = g_cast<GeomPrimCell>(&cell))
        std::snprintf(text, sizeof text, " offset %s", Numbers(primitive->offset).c_str());
    std::string fields = text;
    if (auto* shaded = g_cast<ShadedCell>(&cell))
        fields += " back " + std::to_string(shaded->backMaterial);
    return fields;
}

void PrintCells(CellSuite* suite, int depth)
{
    for (long i = 0; suite && i < suite->getCount(); ++i)
    {
        Cell* cell = suite->at(i);
        const CellData& d = cell->data;
        std::printf("%*s%s %s | %s | %s | %s | %s | %d%s\n", depth, "", cell->getClassName(),
                    Numbers(d.origin).c_str(), Numbers(d.apex).c_str(), Numbers(d.axes.x).c_str(),
                    Numbers(d.axes.y).c_str(), Numbers(d.axes.z).c_str(), int(d.material),
                    KindFields(*cell).c_str());
        PrintCells(cell->branch, depth + 1);
    }
}

int BuildToolUsage()
{
    std::fprintf(stderr, "usage: lsys-build [--record file] [--unattended] source.l\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    const char* file = nullptr;
    const char* record = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc)
            record = argv[++i];
        else if (std::strcmp(argv[i], "--unattended") == 0)
            MrvSetUnattended(TRUE);
        else if (!file && argv[i][0] != '-')
            file = argv[i];
        else
            return BuildToolUsage();
    }
    if (!file)
        return BuildToolUsage();
    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "lsys-build: cannot read %s\n", file);
        return 2;
    }
    std::stringstream read;
    read << in.rdbuf();
    const std::string text = read.str();

    // No one to ask: the consent question is never shown.
    if (!MrvHasDisplay())
        MrvSetUnattended(TRUE);
    // The program's own settings: its trusted scripts and their switch.
    RegistryManager::get().Initialize("Velmark", "Morvane 4");
    MrvSetHeadless(TRUE);
    const mrvtest::MessageBoxAnswer boxes(&BuildToolBox, mrvtest::MessageBoxAnswer::Kept::Nothing);
    CWinApp app;
    SuspendedDestruction::Enable(true);
    int status = 0;
    {
        G3D_Scene scene;
        PlantLSystemTarget target;
        if (!target.build_from(text.c_str(), nullptr, nullptr))
        {
            std::printf("error: %s\n", target.error_text().c_str());
            status = 1;
        }
        else if (auto* plant = g_cast<Plant>(target.output.get()))
        {
            target.output.reset();
            GOwned<Plant> owned(plant);
            MaterialsTable* materials = plant->get_materials();
            std::printf("plant %s materials %ld\n", plant->get_label(),
                        materials ? materials->getCount() : -1L);
            PrintCells(plant->root, 0);
            if (record)
            {
                ompstream os;
                os.writeStreamablePointer(plant, true);
                std::ofstream(record, std::ios::binary)
                    .write(os.buffer(), std::streamsize(os.length()));
            }
        }
        SuspendedDestruction::DestroyAll();
    }
    SuspendedDestruction::Enable(false);
    return status;
}
