// The scene library joins the framework's resource chain.
#include "platform/mfc/afxmodule.h"
#include "platform/windows.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"

#include <gtest/gtest.h>

TEST(Scene3DModuleTest, FrameworkFindsTheLibrarysStrings)
{
    ASSERT_NE(g_h3DModule, nullptr);
    char text[128] = {};
    ASSERT_GT(AfxLoadString(IDS_3D_LIBRARY_NAME, text, sizeof text), 0);
    EXPECT_STREQ(text, "Morvane scene library");
    // Found in this library's own table, not by chance elsewhere.
    char own[128] = {};
    ASSERT_GT(::LoadStringA(g_h3DModule, IDS_3D_LIBRARY_NAME, own, sizeof own), 0);
    EXPECT_STREQ(own, text);
    CString message;
    ASSERT_TRUE(message.LoadString(IDS_3D_CANT_INSERT));
    EXPECT_STREQ(LPCSTR(message), "The object cannot be inserted into this group.");
}
