/*
 * Checks the order in which resource lookups search the loaded modules, and that it follows
 * libraries as they come and go. The program is searched first, then the extension libraries with
 * the latest one ahead, and the framework last. One test loads two libraries, swaps the
 * application's resource handle and unloads them again. Each stage builds on the chain left by the
 * one before, so the steps cannot be reordered.
 */
#include "platform/mfc/afx.h"
#include "platform/resources.h"

#include "platform/tests/mfc/data/MfcTest.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Found(UINT id)
{
    LPCSTR text = AfxFindString(id);
    return text ? text : "<none>";
}

std::string DataOf(HINSTANCE module, UINT id)
{
    HRSRC r = FindResourceA(module, MAKEINTRESOURCE(id), RT_RCDATA);
    if (!r)
        return "<none>";
    // Resource data has no terminator, so the string is built from the resource's own size.
    const char* p = static_cast<const char*>(LockResource(LoadResource(module, r)));
    return std::string(p, SizeofResource(module, r));
}

TEST(ExtensionModuleTest, ResourceSearchOrder)
{
    const HINSTANCE program = GetModuleHandleA(nullptr);
    ASSERT_EQ(AfxGetResourceHandle(), program);
    // Libraries may already be in the chain, so later counts are relative to this one.
    int before = AfxGetExtensionLibraries(nullptr, 0);
    EXPECT_EQ(Found(IDS_SHARED), "program");
    EXPECT_EQ(Found(IDS_EXT_SHARED), "<none>");
    // The framework's own strings come last.
    EXPECT_EQ(Found(AFX_IDP_PARSE_INT), "Please enter an integer.");
    EXPECT_EQ(AfxFindStringResourceHandle(AFX_IDP_PARSE_INT), AfxGetFrameworkHandle());
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(IDR_SHARED_DATA), RT_RCDATA), program);

    HMODULE a = LoadLibraryA("mfc_test_ext_A.so");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(AfxGetExtensionLibraries(nullptr, 0), before + 1);
    EXPECT_EQ(Found(IDS_SHARED), "program"); // the program first
    EXPECT_EQ(Found(IDS_EXT_SHARED), "library A");
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(IDR_SHARED_DATA), RT_RCDATA), a);
    ASSERT_NE(CRuntimeClass::FromName("CExtensionShape"), nullptr);

    HMODULE b = LoadLibraryA("mfc_test_ext_B.so");
    ASSERT_NE(b, nullptr);
    // The library that joined last is searched first.
    EXPECT_EQ(Found(IDS_EXT_SHARED), "library B");
    // B lacks this string, so the search goes on to A.
    EXPECT_EQ(Found(IDS_A_ONLY), "only in A");
    HINSTANCE shared = AfxFindResourceHandle(MAKEINTRESOURCE(IDR_SHARED_DATA), RT_RCDATA);
    EXPECT_EQ(DataOf(shared, IDR_SHARED_DATA), "B");
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(IDR_A_DATA), RT_RCDATA), a);
    CDynLinkLibrary* chain[16];
    int n = AfxGetExtensionLibraries(chain, 16);
    ASSERT_EQ(n, before + 2);
    EXPECT_EQ(chain[0]->m_hModule, b);
    EXPECT_EQ(chain[1]->m_hModule, a);

    // A resource handle set by the application replaces the program.
    AfxSetResourceHandle(b);
    // Library B now stands in the program's place; a null handle restores the program.
    EXPECT_EQ(Found(IDS_SHARED), "library B");
    AfxSetResourceHandle(nullptr);
    EXPECT_EQ(Found(IDS_SHARED), "program");

    // Leaving the chain on unload.
    ASSERT_TRUE(FreeLibrary(b));
    EXPECT_EQ(Found(IDS_EXT_SHARED), "library A");
    EXPECT_EQ(AfxGetExtensionLibraries(nullptr, 0), before + 1);
    ASSERT_TRUE(FreeLibrary(a));
    EXPECT_EQ(Found(IDS_EXT_SHARED), "<none>");
    EXPECT_EQ(AfxGetExtensionLibraries(nullptr, 0), before);
    // Its run-time classes are gone with it.
    EXPECT_EQ(CRuntimeClass::FromName("CExtensionShape"), nullptr);
}
} // namespace
