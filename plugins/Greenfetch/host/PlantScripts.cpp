// plantscripts: the plant scripts' own process (PlantEngine/ScriptProcess.h).
// The Greenfetch module starts it from its own folder and sends the engine's
// calls on its standard input; the answers go to its standard output. It
// ends when its input does.
#include "plugins/Greenfetch/PlantEngine/ScriptProcess.h"

#include <cstdio>

int main()
{
    return plantscripts::Serve(stdin, stdout);
}
