// "OBJ Import" as a user meets it while a file is imported: the whole
// object keeps the groups' controls disabled and gives one object,
// unchecking Normals disables the normals' options, the selection comes
// back the last entry first, Invert turns every entry, and a control
// disabled by the caller stays so. The importer runs the dialog and gives
// the input scale back.
#include "base/GSUSInfo.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/DialogUser.h"
#include "platform/program/TestSupport.h"
#include "plugins/Objexchange/OBJImport.h"
#include "plugins/Objexchange/ObjexchangeResource.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace OBJExportImport;

namespace
{
const std::string kThreeGroups =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\n"
    "g a\nf 1//1 2//1 3//1\ng b\nf 1//1 3//1 4//1\ng c\nf 2//1 3//1 4//1\n";

bool Enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

/// Clicks the check box or button as a user does.
void Click(HWND dialog, int id)
{
    SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0);
}

void Select(HWND dialog, int entry)
{
    SendDlgItemMessageA(dialog, IDC_OBJ_GROUPS, LB_SETSEL, TRUE, LPARAM(entry));
}

bool Selected(HWND dialog, int entry)
{
    return SendDlgItemMessageA(dialog, IDC_OBJ_GROUPS, LB_GETSEL, WPARAM(entry), 0) > 0;
}

/// A caller that disables "as multiple objects" before the dialog runs.
class WithoutMultiple : public GOBJFile
{
public:
    bool init_import_dialog() override
    {
        m_dialog.DisableControls(GOBJImportDlg::MultipleObjects, true);
        return GOBJFile::init_import_dialog();
    }
};

struct OBJImportDialog : ::testing::Test
{
    CWinApp app;
    mrvtest::ScratchFolder folder{"mrv-obj-dialog-"};
    std::string path = folder.file("three.obj");

    OBJImportDialog() { mrvtest::WriteText(path, kThreeGroups); }

    /// Imports the file with the user acting in the dialog; the meshes
    /// made. `file` (when given) is the import to run.
    int Import(const std::function<void(HWND)>& user, GOBJFile* file = nullptr)
    {
        GOBJFile own;
        GOBJFile& import = file ? *file : own;
        const mrvtest::DialogRun run =
            mrvtest::ActInDialog(user, [&] { return import.parse(path.c_str()); });
        EXPECT_TRUE(run.opened);
        const int made = import.getMeshCount();
        selected = import.m_dialog.m_selectedGroups;
        return made;
    }
    std::vector<long> selected;
};
} // namespace

TEST_F(OBJImportDialog, TheWholeObjectDisablesTheGroupsAndGivesOneObject)
{
    bool list = true, all = true, single = true, multiple = true;
    EXPECT_EQ(Import(
                  [&](HWND d)
                  {
                      list = Enabled(d, IDC_OBJ_GROUPS);
                      all = Enabled(d, IDC_OBJ_ALL) || Enabled(d, IDC_OBJ_NONE) ||
                            Enabled(d, IDC_OBJ_INVERT);
                      Click(d, IDC_OBJ_MULTIPLE);
                      single = Enabled(d, IDC_OBJ_SINGLE);
                      multiple = Enabled(d, IDC_OBJ_MULTIPLE);
                      PostMessage(d, WM_COMMAND, IDOK, 0);
                  }),
              1);
    EXPECT_FALSE(list);
    EXPECT_FALSE(all);
    EXPECT_FALSE(single);
    EXPECT_FALSE(multiple);
}

TEST_F(OBJImportDialog, UncheckingNormalsDisablesTheirOptions)
{
    bool before = false, after = true, again = false;
    Import(
        [&](HWND d)
        {
            before = Enabled(d, IDC_OBJ_FLIP_NORMALS) && Enabled(d, IDC_OBJ_UNIFY);
            Click(d, IDC_OBJ_NORMALS);
            after = Enabled(d, IDC_OBJ_FLIP_NORMALS) || Enabled(d, IDC_OBJ_UNIFY);
            Click(d, IDC_OBJ_NORMALS);
            again = Enabled(d, IDC_OBJ_FLIP_NORMALS) && Enabled(d, IDC_OBJ_UNIFY);
            PostMessage(d, WM_COMMAND, IDOK, 0);
        });
    EXPECT_TRUE(before) << "the file has normals";
    EXPECT_FALSE(after);
    EXPECT_TRUE(again);
}

// Entries 0 and 2 come back as 2, 0, and give one object per group; Invert
// with the first selected leaves the second and third.
TEST_F(OBJImportDialog, TheSelectionComesBackTheLastFirstAndInvertTurnsEveryEntry)
{
    EXPECT_EQ(Import(
                  [](HWND d)
                  {
                      Click(d, IDC_OBJ_ENTIRE);
                      Click(d, IDC_OBJ_MULTIPLE);
                      Select(d, 0);
                      Select(d, 2);
                      PostMessage(d, WM_COMMAND, IDOK, 0);
                  }),
              2);
    EXPECT_EQ(selected, (std::vector<long>{2, 0}));
    bool second = false, third = false, first = true;
    Import(
        [&](HWND d)
        {
            Click(d, IDC_OBJ_ENTIRE);
            Select(d, 0);
            Click(d, IDC_OBJ_INVERT);
            first = Selected(d, 0);
            second = Selected(d, 1);
            third = Selected(d, 2);
            PostMessage(d, WM_COMMAND, IDOK, 0);
        });
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_TRUE(third);
    EXPECT_EQ(selected, (std::vector<long>{2, 1}));
}

TEST_F(OBJImportDialog, AControlTheCallerDisabledStaysDisabled)
{
    WithoutMultiple file;
    bool multiple = true, single = false;
    Import(
        [&](HWND d)
        {
            Click(d, IDC_OBJ_ENTIRE);
            multiple = Enabled(d, IDC_OBJ_MULTIPLE);
            single = Enabled(d, IDC_OBJ_SINGLE);
            Click(d, IDC_OBJ_NORMALS);
            Click(d, IDC_OBJ_ENTIRE);
            Click(d, IDC_OBJ_ENTIRE);
            multiple = multiple || Enabled(d, IDC_OBJ_MULTIPLE);
            PostMessage(d, WM_COMMAND, IDCANCEL, 0);
        },
        &file);
    EXPECT_FALSE(multiple);
    EXPECT_TRUE(single);
}

TEST_F(OBJImportDialog, TheImporterReadsTheFileAndGivesTheInputScaleBack)
{
    const double before = GSUSInfo::InputScale();
    OBJImporter importer;
    GString filter;
    importer.file_filter(filter);
    EXPECT_STREQ(filter.c_str(), "WaveFront Object...|WaveFront Object (*.obj)|*.obj");
    G3D_Object_List objects;
    const mrvtest::DialogRun run =
        mrvtest::ActInDialog([](HWND d) { PostMessage(d, WM_COMMAND, IDOK, 0); },
                             [&]
                             {
                                 importer.import_objects(path.c_str(), objects);
                                 return true;
                             });
    EXPECT_TRUE(run.opened);
    ASSERT_EQ(objects.getCount(), 1);
    EXPECT_STREQ(objects.at(0)->get_label(), "three.obj");
    EXPECT_EQ(GSUSInfo::InputScale(), before);
    GStreamable::destroy(objects.at(0));
}
