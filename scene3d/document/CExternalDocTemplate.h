#pragma once

#include "platform/mfc/afxdoc.h"

/// The template of a document type that a plug-in serves: its document
/// string, shared menu and accelerators are loaded from the plug-in's module
/// under the real id, while the framework, which looks in the application's
/// resource chain, is given a placeholder id under which it finds nothing.
class CExternalDocTemplate : public CMultiDocTemplate
{
    DECLARE_DYNAMIC(CExternalDocTemplate)
public:
    /// The id the framework sees.
    static constexpr UINT kPlaceholderId = 0x7FFF;

    CExternalDocTemplate(HINSTANCE module, UINT resourceId, CRuntimeClass* docClass,
                         CRuntimeClass* frameClass, CRuntimeClass* viewClass);

    HINSTANCE module() const { return m_module; }
    UINT real_id() const { return m_realId; }

private:
    HINSTANCE m_module;
    UINT m_realId;
};
