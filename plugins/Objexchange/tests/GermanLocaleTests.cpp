// Numbers of OBJ and MTL files read under a German locale, whose decimal
// point is ",", set for the whole process while they are read.
#include "platform/program/GermanLocale.h"
#include "platform/program/TestSupport.h"
#include "plugins/Objexchange/MTLFile.h"
#include "plugins/Objexchange/OBJFile.h"

#include <gtest/gtest.h>

#include <string>

using OBJExportImport::MTLFile;
using OBJExportImport::OBJFile;

// Both files are written before the locale object exists and the values are compared after its
// block ends, so only the two parses depend on it. A reader that followed the locale would stop at
// the "." and give 1 for 1.5.
TEST(GermanLocale, NumbersReadTheSame)
{
    mrvtest::ScratchFolder folder{"mrv-obj-locale-"};
    const std::string obj = folder.file("x.obj"), mtl = folder.file("x.mtl");
    mrvtest::WriteText(obj, "v 1.5 -2.25 3.125\nvt 0.75 0.5\nvn 0.6 0.8 0\n");
    mrvtest::WriteText(mtl, "newmtl a\nKd 0.5 0.25 0.125\nNs 12.5\nd 0.75\n");
    OBJFile file;
    MTLFile library;
    bool german = false, read = false;
    {
        const mrvtest::GermanLocale locale(folder);
        // Under continuous integration a locale that could not be made fails here; elsewhere the
        // test goes on to the skip below.
        ASSERT_TRUE(locale.made || !mrvtest::InContinuousIntegration()) << locale.said;
        if (!locale.made)
            MRV_SKIP_UNLESS_CI("localedef made no de_DE");
        // Kept outside the block and asserted first, since matching numbers prove nothing if the
        // locale never took effect.
        german = locale.german;
        read = file.parse(obj.c_str()) && library.parse(mtl.c_str());
    }
    ASSERT_TRUE(german);
    ASSERT_TRUE(read);
    ASSERT_EQ(file.vertices().size(), 1u);
    EXPECT_EQ(file.vertices()[0], Vector3D(1.5, -2.25, 3.125));
    // The "vt" line gives two numbers; the third coordinate is expected as 0.
    EXPECT_EQ(file.texture_vertices()[0], Vector3D(0.75, 0.5, 0));
    EXPECT_EQ(file.normals()[0], Vector3D(0.6, 0.8, 0));
    const OBJExportImport::OBJMaterial* a = library.get_mtl("a");
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->Kd.green, 0.25f);
    EXPECT_FLOAT_EQ(a->Kd.blue, 0.125f);
    EXPECT_DOUBLE_EQ(a->Ns, 12.5);
    EXPECT_DOUBLE_EQ(a->d, 0.75);
}
