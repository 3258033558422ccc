/*
 * Fills a document template's string, menu and accelerators from a given module as it is
 * constructed, while the base class gets only the placeholder id.
 */
#include "scene3d/document/CExternalDocTemplate.h"

#include "platform/menus.h"
#include "platform/module.h"
#include "platform/resources.h"

IMPLEMENT_DYNAMIC(CExternalDocTemplate, CMultiDocTemplate)

namespace
{
/// The longest document string a module gives.
constexpr int kExternalDocStringSize = 1024;
} // namespace

CExternalDocTemplate::CExternalDocTemplate(HINSTANCE module, UINT resourceId,
                                           CRuntimeClass* docClass, CRuntimeClass* frameClass,
                                           CRuntimeClass* viewClass)
    : CMultiDocTemplate(kPlaceholderId, docClass, frameClass, viewClass), m_module(module),
      m_realId(resourceId)
{
    char text[kExternalDocStringSize] = {};
    if (::LoadStringA(module, resourceId, text, kExternalDocStringSize) > 0)
        m_strDocStrings = text;
    // Set even when the module has no such string, so the strings count as loaded either way.
    m_bDocStringsLoaded = TRUE;
    LPCSTR name = MAKEINTRESOURCE(resourceId);
    // A menu already present is kept, and a module without one leaves the handle null.
    if (!m_hMenuShared && ::FindResourceA(module, name, RT_MENU))
        m_hMenuShared = ::LoadMenuA(module, name);
    if (!m_hAccelTable && ::FindResourceA(module, name, RT_ACCELERATOR))
        m_hAccelTable = ::LoadAcceleratorsA(module, name);
}
