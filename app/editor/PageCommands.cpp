#include "app/editor/PageCommands.h"

#include "app/editor/PEPage.h"
#include "app/editor/PropertiesEditor.h"

APP_ACTION_IMPLEMENT(GeneralPEPageCommand, GeneralCommand)
G_IMPLEMENT_META(CopyPastePEPageCommand, GeneralPEPageCommand, &::g_hAppModule)

GeneralPEPageCommand::GeneralPEPageCommand()
{
    set_mask(kUpdateMask);
}

GeneralPEPageCommand::~GeneralPEPageCommand() = default;

CopyPastePEPageCommand::CopyPastePEPageCommand() = default;

CopyPastePEPageCommand::~CopyPastePEPageCommand() = default;

void CopyPastePEPageCommand::set_curr_page(PEPage& page)
{
    if (page_after.get() != &page)
        page_after.reset(&page);
}
