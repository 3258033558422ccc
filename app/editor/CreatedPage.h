// A page made by a handler, created on its dialog.
#pragma once

#include "app/editor/PEPage.h"

/// The page created on `dialog` as a child of `parent`; null, the page
/// freed, when the dialog cannot be made.
inline PEPage* CreatedPage(PEPage* page, unsigned dialog, CWnd* parent)
{
    if (!page->Create(dialog, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}
