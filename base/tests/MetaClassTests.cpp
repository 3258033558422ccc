#include "base/tests/TestObjects.h"

#include "base/BaseStrings.h"
#include "platform/module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
HINSTANCE gTestModule = nullptr; // set late, as a library's entry point would
}

// An abstract shape, a named thing, and a circle that is both.
class TShape : public GStreamable
{
public:
    virtual double area() const = 0;
    G_DECLARE_META()
};

class TNamed : public GRTTIObject
{
public:
    const char* name = "unnamed";
    G_DECLARE_META()
};

class TCircle : public TShape, public TNamed
{
public:
    double area() const override { return 3.0; }
    G_DECLARE_META()
};

// A class with a type record but no meta-class of its own.
class TPlain : public TNode
{
public:
    G_DECLARE_RTTI()
};

G_IMPLEMENT_ABSTRACT_META(TShape, GStreamable, &gTestModule)
G_IMPLEMENT_ABSTRACT_META(TNamed, GRTTIObject, &gTestModule)
G_IMPLEMENT_META2(TCircle, TShape, TNamed, &gTestModule)
G_IMPLEMENT_RTTI(TPlain, TNode)

TEST(MetaClasses, FindBuildAndAbstractClasses)
{
    EXPECT_EQ(GMetaClass::FindByName("TLeaf"), &TLeaf::gMetaClass_);
    EXPECT_EQ(GMetaClass::FindByName("NoSuchClass"), nullptr);
    EXPECT_EQ(GMetaClass::FindByName(nullptr), nullptr);
    std::unique_ptr<GRTTIObject> leaf(GMetaClass::BuildByName("TLeaf"));
    ASSERT_TRUE(leaf);
    EXPECT_STREQ(leaf->getClassName(), "TLeaf");
    EXPECT_EQ(GMetaClass::BuildByName("TShape"), nullptr);
    EXPECT_EQ(TShape::gMetaClass_.getBuilder(), nullptr);
    EXPECT_EQ(TShape::gMetaClass_.buildObject(), nullptr);
    EXPECT_EQ(TLeaf::gMetaClass_.getBaseDerivedFrom(), &TNode::gMetaClass_);
    EXPECT_EQ(GRTTIObject::gMetaClass_.getBaseDerivedFrom(), nullptr);
}

TEST(MetaClasses, KindsFollowEveryBase)
{
    TLeaf leaf;
    EXPECT_TRUE(leaf.isKindOf(TNode::gMetaClass_));
    EXPECT_TRUE(leaf.isKindOf(GStreamable::gMetaClass_));
    EXPECT_TRUE(leaf.isKindOf(GRTTIObject::gMetaClass_));
    EXPECT_FALSE(leaf.isKindOf(TOther::gMetaClass_));
    EXPECT_TRUE(leaf.isKindOf("TNode"));
    EXPECT_FALSE(leaf.isKindOf("TOther"));
    EXPECT_TRUE(leaf.hasTheSameClassAs(TLeaf::gMetaClass_));
    EXPECT_FALSE(leaf.hasTheSameClassAs(TNode::gMetaClass_));

    TCircle circle;
    const TNamed& named = circle;
    EXPECT_TRUE(named.isKindOf(TShape::gMetaClass_));
    EXPECT_TRUE(named.isKindOf(TNamed::gMetaClass_));
    EXPECT_TRUE(named.isKindOf(GStreamable::gMetaClass_));
    EXPECT_FALSE(TShape::gMetaClass_.isKindOf(TNamed::gMetaClass_));
}

TEST(MetaClasses, CastReachesEachBasePart)
{
    TCircle circle;
    GRTTIObject* asShape = static_cast<TShape*>(&circle);
    EXPECT_EQ(g_cast<TCircle>(asShape), &circle);
    EXPECT_EQ(g_cast<TNamed>(asShape), static_cast<TNamed*>(&circle));
    EXPECT_NE(static_cast<void*>(g_cast<TNamed>(asShape)),
              static_cast<void*>(g_cast<TShape>(asShape)));
    EXPECT_EQ(g_cast<TShape>(static_cast<TNamed*>(&circle)), static_cast<TShape*>(&circle));
    EXPECT_EQ(g_cast<GStreamable>(static_cast<TNamed*>(&circle)),
              static_cast<GStreamable*>(&circle));
    EXPECT_EQ(g_cast<TNode>(asShape), nullptr);
    EXPECT_STREQ(g_cast<TNamed>(asShape)->name, "unnamed");

    // Built by name through the first base, destroyed by the meta-class.
    GRTTIObject* built = GMetaClass::BuildByName("TCircle");
    TCircle* c = g_cast<TCircle>(built);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->area(), 3.0);
    TCircle::gMetaClass_.destroyObject(built);

    // A class without a meta-class of its own answers its base's.
    TPlain plain;
    EXPECT_EQ(plain.getMetaClass(), &TNode::gMetaClass_);
    EXPECT_STREQ(plain.getClassName(), "TNode");
    EXPECT_EQ(g_cast<TPlain>(static_cast<GRTTIObject*>(&plain)), &plain);
}

TEST(MetaClasses, DerivedClassesAppendInRegistrationOrder)
{
    GClassDictionary d;
    d.insert(&TOther::gMetaClass_);
    TNode::gMetaClass_.getDerivedClasses(d, false);
    ASSERT_GE(d.getCount(), 2);
    EXPECT_EQ(d.at(0), &TOther::gMetaClass_);
    EXPECT_TRUE(d.contains(&TLeaf::gMetaClass_));
    int before = d.getCount();
    TNode::gMetaClass_.getDerivedClasses(d, false); // nothing twice
    EXPECT_EQ(d.getCount(), before);

    {
        // A class registered later (a plug-in loaded later) comes last; an
        // alias is not a class of its own.
        GMetaClass late(nullptr, TNode::gTypeInfo_, "TLateLeaf", nullptr, nullptr,
                        &TLeaf::gMetaClass_);
        GMetaClass alias(TLeaf::gMetaClass_, "TOldLeaf");
        GClassDictionary all;
        GStreamable::gMetaClass_.getDerivedClasses(all, true);
        EXPECT_EQ(all.at(all.getCount() - 1), &late);
        EXPECT_FALSE(all.contains(&alias));
        EXPECT_TRUE(all.contains(&TShape::gMetaClass_));
        EXPECT_TRUE(all.contains(&TCircle::gMetaClass_));
        GClassDictionary direct;
        GStreamable::gMetaClass_.getDerivedClasses(direct, false);
        EXPECT_FALSE(direct.contains(&TLeaf::gMetaClass_));
        EXPECT_FALSE(direct.contains(&late));
        // The second base counts as a base.
        GClassDictionary named;
        TNamed::gMetaClass_.getDerivedClasses(named, false);
        EXPECT_TRUE(named.contains(&TCircle::gMetaClass_));

        GClassDictionary copy = all;
        GClassDictionary_remove(copy, &late);
        EXPECT_EQ(copy.getCount(), all.getCount() - 1);
        EXPECT_EQ(GMetaClass::FindByName("TOldLeaf"), &TLeaf::gMetaClass_);
    }
    // Gone with their library.
    EXPECT_EQ(GMetaClass::FindByName("TLateLeaf"), nullptr);
    EXPECT_EQ(GMetaClass::FindByName("TOldLeaf"), nullptr);
}

TEST(MetaClasses, ModuleIsReadLateAndStringsComeFromIt)
{
    TCircle c;
    const TShape& circle = c;
    HINSTANCE self = MrvModuleOfAddress(&TCircle::gMetaClass_);
    // No handle stored yet: the library that holds the meta-class.
    EXPECT_EQ(circle.hinstance(), self);
    static const MrvStringEntry strings[] = {{7001, "circle text"}};
    MrvRegisterStringTable(self, strings, 1);
    gTestModule = self;
    EXPECT_EQ(TCircle::gMetaClass_.getModule(), self);
    GString text;
    EXPECT_TRUE(circle.load_string(text, 7001));
    EXPECT_EQ(text, "circle text");
    EXPECT_FALSE(circle.load_string(text, 7002));
    // Classes of the base library answer the base library's module.
    // The program holds copies of the base meta-classes it names, yet they
    // still answer the base library's module.
    GText t;
    EXPECT_EQ(t.hinstance(), BaseModule());
    EXPECT_EQ(GText::gMetaClass_.getModule(), BaseModule());
    EXPECT_NE(t.hinstance(), self);
    gTestModule = nullptr;
}

TEST(MetaClasses, TypeRecordsByNameAreInterned)
{
    const type_info& a = type_info::GetDynamicTypeInfo("Track.Position");
    const type_info& b = type_info::GetDynamicTypeInfo(std::string("Track.Position").c_str());
    EXPECT_EQ(&a, &b);
    EXPECT_NE(&a, &type_info::GetDynamicTypeInfo("Track.Rotation"));
    EXPECT_STREQ(a.name(), "Track.Position");
    EXPECT_NE(&a, &TNode::gTypeInfo_);
}

namespace
{
int gDestroyed = 0;
void CountDestroy(void* p)
{
    ++gDestroyed;
    delete static_cast<int*>(p);
}
} // namespace

TEST(MetaClasses, MetaDataAnswersForTheNearestBase)
{
    gDestroyed = 0;
    {
        GMetaIndex index;
        GMetaData node(index, TNode::gMetaClass_);
        GMetaData leaf(index, TLeaf::gMetaClass_);
        GMetaData circle(index, TCircle::gMetaClass_);
        int fallback = 0;
        EXPECT_EQ(leaf.getPtr(&fallback), &fallback);
        int* forNode = new int(1);
        node.setPtr(forNode, &CountDestroy);
        EXPECT_EQ(leaf.getPtr(), forNode);
        int* forLeaf = new int(2);
        leaf.setPtr(forLeaf, &CountDestroy);
        EXPECT_EQ(leaf.getPtr(), forLeaf);
        leaf.removeData();
        EXPECT_EQ(gDestroyed, 1);
        EXPECT_EQ(leaf.getPtr(), forNode);
        // Through the second base.
        int named = 3;
        GMetaData(index, TNamed::gMetaClass_).setPtr(&named);
        EXPECT_EQ(circle.getPtr(), &named);
        // Replacing destroys the old entry.
        node.setPtr(new int(4), &CountDestroy);
        EXPECT_EQ(gDestroyed, 2);
    }
    // The index takes its entries with it.
    EXPECT_EQ(gDestroyed, 3);
}
