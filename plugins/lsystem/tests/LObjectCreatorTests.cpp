// The library window's creators of source entries, chosen as its "Create
// objects" menu chooses them: found by their names, captioned from the
// module, and making entries whose stored text a library reads back.
#include "app/AppResource.h"
#include "app/browsers/ContainerDialog.h"
#include "app/browsers/GLibraryWindows.h"
#include "app/browsers/GObjectLibraryViewer.h"
#include "plugins/Grammarcore/LSystemItems.h"
#include "plugins/lsystem/LObjectEditing.h"

#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
/// The library browser in its container, over a writable new library.
struct LsysCreatorBrowser : ::testing::Test
{
    // A constructor cannot use the ASSERT macros, which return from the function, so failures here
    // are recorded and the test body checks `window` itself. The viewer options are read before
    // they are set to 0, because the destructor puts the old value back.
    LsysCreatorBrowser()
    {
        EXPECT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 900, 600,
                                    nullptr, nullptr));
        EXPECT_TRUE(container.Create(IDD_CONTAINER_LIBRARY, nullptr, &browser, &parent));
        container.Activate(true);
        window = browser.getWindow(0, 0);
        options = GObjectLibraryViewer::Options();
        GObjectLibraryViewer::Options(0);
    }
    ~LsysCreatorBrowser() override
    {
        // The options are static and outlast this fixture, so they are restored for whatever runs
        // next.
        GObjectLibraryViewer::Options(options);
        container.DestroyWindow();
        parent.DestroyWindow();
    }
    /// The menu position of the creator of that meta-class name; -1: none.
    int CreatorNamed(const char* name) const
    {
        // Comparing through std::string compares the characters, not the two pointers.
        for (size_t i = 0; i < window->creators().size(); ++i)
            if (std::string(window->creators()[i]->getMetaClass()->getName()) == name)
                return int(i);
        return -1;
    }

    // Declared first and so destroyed last, after the browser and container that work on a library
    // inside it.
    mrvtest::ScratchFolder scratch{"lsys-creators"};
    CWnd parent;
    GContainerDialog container;
    GLibraryMainWindow browser;
    GLibraryWindow* window = nullptr;
    unsigned options = 0;
};
} // namespace

TEST_F(LsysCreatorBrowser, TheCreatorsMakeSourceEntriesNamedAfterTheirClass)
{
    const struct
    {
        const char* creator;
        const char* caption;
        const GMetaClass* made;
        const char* text;
    } cases[] = {
        {"lsystem::LObjectODBCreator", "L-System", &LObject::gMetaClass_, "OBJECT Name END"},
        {"lsystem::RawLSourceODBCreator", "L-System component", &RawLSource::gMetaClass_,
         "//L-System component"},
    };
    ASSERT_NE(window, nullptr);
    GObjectLibraryViewer* viewer =
        window->openODBFile(scratch.file("sources.odb").c_str(), IO_ReadWrite, false, true);
    ASSERT_NE(viewer, nullptr);
    mrvtest::PumpPendingMessages();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.creator);
        const int index = CreatorNamed(c.creator);
        // Must end the test on -1, which as a size_t would index far outside the list.
        ASSERT_GE(index, 0) << "found by derivation";
        ODBCreator* creator = window->creators()[size_t(index)];
        GString caption;
        EXPECT_TRUE(creator->get_menu_text(caption));
        EXPECT_STREQ(caption.c_str(), c.caption);

        // The command id is the first creator's id plus the position in the same list CreatorNamed
        // searched.
        viewer->OnCreateObject(GObjectLibraryViewer::CmdFirstCreator + UINT(index));
        mrvtest::PumpPendingMessages();
        const GString entry = c.made->getName();
        // The deleter releases the object through GStreamable::destroy, also when an assertion
        // below leaves the test early.
        std::unique_ptr<GStreamable, void (*)(GStreamable*)> stored(
            viewer->get_object(GResourcePath(), entry), &GStreamable::destroy);
        ASSERT_NE(stored, nullptr) << "the entry takes its class's name";
        EXPECT_EQ(stored->getMetaClass(), c.made);
        // The cast has to succeed for both cases, since LObject derives from RawLSource and keeps
        // its text in the same field. The exact class is compared just before.
        auto* source = g_cast<RawLSource>(stored.get());
        ASSERT_NE(source, nullptr);
        EXPECT_STREQ(source->source.c_str(), c.text);
    }
}
