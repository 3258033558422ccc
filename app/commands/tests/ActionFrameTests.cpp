// The frame of the application's command and context classes: classes
// built by name answer their own texts, help id and module; a class without
// a frame of its own answers nothing; the resource variant takes one string
// and one bitmap of the library; a context answers the start of the whole
// object.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/ActionFrame.h"
#include "app/commands/GeneralCommand.h"
#include "gui/NamesMapper.h"
#include "scene3d/actions/ContextManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
class FramedCommand : public GeneralCommand
{
    APP_ACTION_FRAME_WITH_HELP()
};

/// Derives without a frame of its own.
class UnframedCommand : public FramedCommand
{
    G_DECLARE_META()
};

/// The resource variant.
class CameraLikeCommand : public GeneralCommand
{
    APP_ACTION_FRAME()
};

/// A context: the command target first, the action second.
class FramedContext : public AbstractDraggingContext
{
    APP_ACTION_FRAME()
};
} // namespace

APP_ACTION_IMPLEMENT(FramedCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(FramedCommand, 37069)
G_IMPLEMENT_META(UnframedCommand, FramedCommand, &g_hAppModule)
APP_ACTION_IMPLEMENT_RESOURCE(CameraLikeCommand, GeneralCommand, IDS_CREATE_CAMERA,
                              IDB_AREA_OBJECTS, 16, 15)
APP_ACTION_IMPLEMENT(FramedContext, AbstractDraggingContext)

namespace
{
struct Built
{
    void operator()(AbstractAction* action) const { delete action; }
};

std::unique_ptr<AbstractAction, Built> BuildByName(const char* name)
{
    const GMetaClass* meta = GMetaClass::FindByName(name);
    return std::unique_ptr<AbstractAction, Built>(meta ? g_cast<AbstractAction>(meta->buildObject())
                                                       : nullptr);
}

/// The texts as one line: tool tip | menu item | status bar | description
/// | category, each read again from its source.
std::string Texts(AbstractAction& action)
{
    std::string line;
    for (auto member :
         {&AbstractAction::ai_tooltip, &AbstractAction::ai_menuitem, &AbstractAction::ai_statusbar,
          &AbstractAction::ai_description, &AbstractAction::ai_category})
        line += std::string((action.*member)(nullptr, true)) + "|";
    return line;
}

/// Names of the test classes, forgotten afterwards.
struct Names : ::testing::Test
{
    const NamesMapper::Tables namesBefore = NamesMapper::Current();
    Names()
    {
        NamesMapper::Reset();
        NamesMapper::Initialize(CString("FramedCommand=( Frame It ) GeneralCommand=()"));
        NamesMapper::Initialize(CString("[FramedCommand, CameraLikeCommand]:Tests;"));
    }
    ~Names() override { NamesMapper::Restore(namesBefore); }
};
using ActionFrame = Names;
} // namespace

TEST_F(ActionFrame, ClassesBuiltByNameAnswerTheirOwnTextsHelpAndModule)
{
    auto framed = BuildByName("FramedCommand");
    ASSERT_TRUE(framed);
    EXPECT_EQ(Texts(*framed), "Frame It|Frame It|Frame It|Frame It|Tests|");
    EXPECT_EQ(framed->GetHelpID(), 37069u);
    EXPECT_EQ(framed->getMetaClass()->getModule(), g_hAppModule);
    // The class's texts, whichever object asks; an override holds until a
    // reload.
    FramedCommand other;
    framed->ai_tooltip("Frame It (F)", false);
    EXPECT_STREQ(other.ai_tooltip(nullptr, false), "Frame It (F)");
    EXPECT_STREQ(other.ai_menuitem(nullptr, false), "Frame It");
    EXPECT_STREQ(other.ai_tooltip(nullptr, true), "Frame It");

    // The base command: its empty names entry, the scene library's help.
    auto general = BuildByName("GeneralCommand");
    ASSERT_TRUE(general);
    EXPECT_EQ(Texts(*general), "|||||");
    EXPECT_EQ(general->GetHelpID(), 10031u);
    EXPECT_NE(general->ai_icon_list(), nullptr);
}

TEST_F(ActionFrame, AClassWithoutAFrameOfItsOwnAnswersNothingButTheNearestHelp)
{
    auto unframed = BuildByName("UnframedCommand");
    ASSERT_TRUE(unframed);
    EXPECT_EQ(Texts(*unframed), "|||||");
    EXPECT_EQ(unframed->ai_icon_list(), nullptr);
    EXPECT_EQ(unframed->ai_icon(16, 15, 0, false), nullptr);
    EXPECT_EQ(unframed->GetHelpID(), 37069u);
}

TEST_F(ActionFrame, TheResourceVariantTakesOneStringAndOneBitmapOfTheLibrary)
{
    auto camera = BuildByName("CameraLikeCommand");
    ASSERT_TRUE(camera);
    EXPECT_EQ(Texts(*camera), "Camera|Camera|Camera|Camera|Tests|");
    ActionIconList* icons = camera->ai_icon_list();
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(camera->ai_icon_list(), icons);
    EXPECT_EQ(icons->hinstance, g_hAppModule);
    // The bitmap is the last holder, behind any file icons.
    ASSERT_GT(icons->getCount(), 0);
    const ActionIcon* builtin = icons->at(icons->getCount() - 1);
    EXPECT_FALSE(builtin->isFileBased());
    EXPECT_EQ(builtin->getWidth(), 16);
    // No file holds its pictures: the bitmap answers, hot as normal and
    // disabled made from it; no holder is 20 wide.
    EXPECT_NE(camera->ai_icon(16, 15, 0, true), nullptr);
    EXPECT_NE(camera->ai_icon(16, 15, 1, true), nullptr);
    EXPECT_NE(camera->ai_icon(16, 15, 2, true), nullptr);
    EXPECT_EQ(camera->ai_icon(20, 20, 0, true), nullptr);
    EXPECT_NE(camera->ai_icon(20, 20, 0, false), nullptr);
}

TEST(ActionFrameContext, CastsAnswerTheStartOfTheWholeObject)
{
    auto built = BuildByName("FramedContext");
    ASSERT_TRUE(built);
    auto* context = g_cast<FramedContext>(built.get());
    ASSERT_NE(context, nullptr);
    const void* start = context;
    const AbstractContext* action = context;
    // The action lies behind the command target.
    EXPECT_NE(static_cast<const void*>(action), start);
    EXPECT_EQ(action->cast_to_(FramedContext::gTypeInfo_), start);
    EXPECT_EQ(action->cast_to_(AbstractContext::gTypeInfo_), static_cast<const void*>(action));
    EXPECT_EQ(&action->getTypeInfo_(), &FramedContext::gTypeInfo_);
    EXPECT_TRUE(action->ai_check(FramedContext::gMetaClass_));
    EXPECT_FALSE(action->ai_check(AbstractDraggingContext::gMetaClass_));
}
