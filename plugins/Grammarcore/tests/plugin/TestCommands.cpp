// A plug-in of the tests: registers one command for the base grammar class
// while it is loaded.
#include "plugins/Grammarcore/Grammar.h"
#include "plugins/Grammarcore/Terminals.h"

#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hGrammarcoreTestCommands)

class GcTestLoadedCommand : public Terminal
{
public:
    G_DECLARE_META()
};
G_IMPLEMENT_META(GcTestLoadedCommand, Terminal, &g_hGrammarcoreTestCommands)

namespace
{
GTerminalRegistrator gLoaded("LOADED", &GcTestLoadedCommand::gMetaClass_, &Grammar::gMetaClass_);
} // namespace
