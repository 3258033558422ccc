// The class picker over every shader class with the mappers' names: the UV
// modifier shader is offered under its display name, and none of the ten
// classes the module hides is.
#include "plugins/mappers/MappersModule.h"

#include "gui/NamesMapper.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"
#include "scene3d/shaders/Shader.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
/// Notes the tree's texts once it is up, then ends.
class TreeNotingPicker : public PickClassNamesDialog
{
public:
    using PickClassNamesDialog::PickClassNamesDialog;
    // Filled by WindowProc just before the dialog is cancelled, so the test can read it after
    // DoModal has returned, when the tree control is no longer there to ask.
    std::string tree;

protected:
    BOOL OnInitDialog() override
    {
        BOOL r = PickClassNamesDialog::OnInitDialog();
        // Posted, not sent: the message waits in the queue until OnInitDialog has returned and the
        // modal loop runs, so the dump sees the finished tree.
        PostMessage(WM_APP + 11);
        return r;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP + 11)
        {
            tree = Dump(m_tree.GetRootItem());
            PostMessage(WM_COMMAND, IDCANCEL);
            return 0;
        }
        return PickClassNamesDialog::WindowProc(message, wParam, lParam);
    }

private:
    // Walks depth first: a node, then its children, then its next sibling. The bars around each
    // text let a search match whole names only; "|MappingShader|" is not found in
    // "|CylinderMappingShader|", though the bare name would be.
    std::string Dump(HTREEITEM first)
    {
        std::string s;
        for (HTREEITEM i = first; i; i = m_tree.GetNextSiblingItem(i))
        {
            s += "|" + std::string(m_tree.GetItemText(i)) + "|";
            if (HTREEITEM child = m_tree.GetChildItem(i))
                s += Dump(child);
        }
        return s;
    }
};
} // namespace

TEST(MapperClassPicker, OffersTheUVShaderAndNoneOfTheHiddenClasses)
{
    MrvSetHeadless(TRUE);
    NamesMapper::Reset();
    NamesMapper::InitializeFromMXM(g_hMappersModule, 64500);
    GClassDictionary shaders;
    CollectAllDescendantsMetaClasses(Shader::gMetaClass_, shaders);
    TreeNotingPicker picker(shaders, 0, nullptr);
    EXPECT_EQ(picker.DoModal(), IDCANCEL);
    // The names are dropped again so that later tests don't inherit them; picker.tree is a plain
    // string by now and keeps what was displayed.
    NamesMapper::Reset();
    EXPECT_NE(picker.tree.find("|UV Mapping Modifier|"), std::string::npos) << picker.tree;
    for (const char* hidden :
         {"MappingShader", "CylinderMappingShader", "PlanarMappingShader", "SphericalMappingShader",
          "MeshShader", "MeshModifierShader", "PostProcessShaderInArea", "EmulatedMaterial3DS",
          "TexShader", "RoadOnMeshShader"})
        EXPECT_EQ(picker.tree.find("|" + std::string(hidden) + "|"), std::string::npos)
            << hidden << " in " << picker.tree;
}
