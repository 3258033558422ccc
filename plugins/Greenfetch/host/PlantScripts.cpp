// plantscripts: the plant scripts' own process (PlantEngine/ScriptProcess.h).
// The Greenfetch module starts it from its own folder and sends the engine's
// calls on its standard input; the answers go to its standard output. It
// ends when its input does. Its engine folder is the one beside it, as it
// is beside the module.
#include "plugins/Greenfetch/PlantEngine/ScriptProcess.h"

#include "base/FileSystem.h"

#include <cstdio>

int main()
{
    const GString folder = FileSystem::GetProgramDirectory();
    return plantscripts::Serve(stdin, stdout, std::string(folder.str()) + "Greenfetch");
}
