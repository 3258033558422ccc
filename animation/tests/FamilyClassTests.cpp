// The interpolator and implication classes of the value families: each is
// found under its own name in this library, with its meta-class base, and
// only the concrete ones can be built by name.
#include "animation/AnimModule.h"
#include "animation/GAnimationTrack.h"
#include "base/GRTTIObject.h"

#include <gtest/gtest.h>

namespace
{
// One expected registration. The fields are plain strings, so the test needs no header of the
// classes it names.
struct ClassRow
{
    // Used twice: to look the class up, and to check what a built object says it is.
    const char* name;
    // The direct base in the meta-class chain. Putting a class in between changes this entry even
    // if the C++ inheritance still holds.
    const char* base;
    // Whether the meta class must have a builder. It is checked both ways, so a builder on an
    // abstract class fails as well.
    bool built;
};

// Each family opens with its interpolator and implication bases, which derive from the general
// animation classes and cannot be built; the concrete classes after them name a family base.
// Families differ: the order-colour one has no spline rows, GIOImplication has no concrete class,
// and the concrete classes under GVec2DArrayInterpolator say DoubleArray. Only listed classes are
// checked, so a new class needs its own row.
const ClassRow kClasses[] = {
    {"GSUSDoubleInterpolator", "GAnimationInterpolator", false},
    {"GSUSDoubleImplication", "GAnimationImplication", false},
    {"GStepSUSDoubleInterpolator", "GSUSDoubleInterpolator", true},
    {"GLinearSUSDoubleInterpolator", "GSUSDoubleInterpolator", true},
    {"GSplineSUSDoubleInterpolator", "GSUSDoubleInterpolator", true},
    {"GHermitSplineSUSDoubleInterpolator", "GSUSDoubleInterpolator", true},
    {"GLinearSUSDoubleImplication", "GSUSDoubleImplication", true},
    {"GFColorInterpolator", "GAnimationInterpolator", false},
    {"GFColorImplication", "GAnimationImplication", false},
    {"GStepFColorInterpolator", "GFColorInterpolator", true},
    {"GLinearFColorInterpolator", "GFColorInterpolator", true},
    {"GSplineFColorInterpolator", "GFColorInterpolator", true},
    {"GHermitSplineFColorInterpolator", "GFColorInterpolator", true},
    {"GLinearFColorImplication", "GFColorImplication", true},
    {"GVector3DInterpolator", "GAnimationInterpolator", false},
    {"GVector3DImplication", "GAnimationImplication", false},
    {"GStepVector3DInterpolator", "GVector3DInterpolator", true},
    {"GLinearVector3DInterpolator", "GVector3DInterpolator", true},
    {"GSplineVector3DInterpolator", "GVector3DInterpolator", true},
    {"GHermitSplineVector3DInterpolator", "GVector3DInterpolator", true},
    {"GLinearVector3DImplication", "GVector3DImplication", true},
    {"GMatrix3DInterpolator", "GAnimationInterpolator", false},
    {"GMatrix3DImplication", "GAnimationImplication", false},
    {"GStepMatrix3DInterpolator", "GMatrix3DInterpolator", true},
    {"GLinearMatrix3DInterpolator", "GMatrix3DInterpolator", true},
    {"GSplineMatrix3DInterpolator", "GMatrix3DInterpolator", true},
    {"GHermitSplineMatrix3DInterpolator", "GMatrix3DInterpolator", true},
    {"GLinearMatrix3DImplication", "GMatrix3DImplication", true},
    {"GOrderColorInterpolator", "GAnimationInterpolator", false},
    {"GOrderColorImplication", "GAnimationImplication", false},
    {"GStepOrderColorInterpolator", "GOrderColorInterpolator", true},
    {"GLinearOrderColorInterpolator", "GOrderColorInterpolator", true},
    {"GLinearOrderColorImplication", "GOrderColorImplication", true},
    {"GVec2DArrayInterpolator", "GAnimationInterpolator", false},
    {"GVec2DArrayImplication", "GAnimationImplication", false},
    {"GStepDoubleArrayInterpolator", "GVec2DArrayInterpolator", true},
    {"GLinearDoubleArrayInterpolator", "GVec2DArrayInterpolator", true},
    {"GSplineDoubleArrayInterpolator", "GVec2DArrayInterpolator", true},
    {"GHermitSplineDoubleArrayInterpolator", "GVec2DArrayInterpolator", true},
    {"GLinearDoubleArrayImplication", "GVec2DArrayImplication", true},
    {"GIOInterpolator", "GAnimationInterpolator", false},
    {"GIOImplication", "GAnimationImplication", false},
    {"GIOStepInterpolator", "GIOInterpolator", true},
    {"GIOLoopInterpolator", "GIOInterpolator", true},
    {"GIOLinearInterpolator", "GIOInterpolator", true},
    {"GIOSplineInterpolator", "GIOInterpolator", true},
    {"PixelMapLocationInterpolator", "GAnimationInterpolator", false},
    {"PixelMapLocationImplication", "GAnimationImplication", false},
    {"GLoopPixelMapLocationInterpolator", "PixelMapLocationInterpolator", true},
    {"GLinearPixelMapLocationInterpolator", "PixelMapLocationInterpolator", true},
    {"GLinearPixelMapLocationImplication", "PixelMapLocationImplication", true},
};
} // namespace

TEST(FamilyClasses, RegisteredWithTheirBasesAndBuilders)
{
    for (const ClassRow& row : kClasses)
    {
        const GMetaClass* meta = GMetaClass::FindByName(row.name);
        // An assertion, not an expectation, because meta is dereferenced next. It ends the whole
        // test, so rows after a missing class are not checked in that run.
        ASSERT_NE(meta, nullptr) << row.name;
        // Finding the name is not enough: the class must also be registered under the animation
        // library's module.
        EXPECT_EQ(meta->getModule(), g_hAnimModule) << row.name;
        // Guards the getName call on the base below.
        ASSERT_NE(meta->getBaseDerivedFrom(), nullptr) << row.name;
        // Compares the text of the names, since the two strings need not share an address.
        EXPECT_STREQ(meta->getBaseDerivedFrom()->getName(), row.base) << row.name;
        EXPECT_EQ(meta->getBuilder() != nullptr, row.built) << row.name;
        // Abstract classes have no builder to call, so their check ends here.
        if (!row.built)
            continue;
        GRTTIObject* object = meta->buildObject();
        ASSERT_NE(object, nullptr) << row.name;
        // Asks the object, not meta: a builder wired to another class would return a non-null
        // object but report a different name here.
        EXPECT_STREQ(object->getMetaClass()->getName(), row.name);
        // Goes back through the meta class that built it. Nothing else in the loop releases the
        // object, so an early exit added above this line would leak it.
        meta->destroyObject(object);
    }
}
