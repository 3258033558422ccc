// The commands that undo page changes as a whole: a paste of page values
// undone and redone through the editor's real Copy and Paste, the keys of
// the page's track given back, and a step whose track is no longer the
// object's refused instead of writing onto the track that replaced it.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/editor/PageCommands.h"
#include "app/editor/PropertiesEditor.h"

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "gui/dialogs/GNumEdit.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/actions/UndoBuffer.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
/// A number with a keyed track, which the number page edits.
struct KeyedNumber : GObject, GAnimatableObject
{
    double value = 0;
    std::unique_ptr<GDoubleAnimationTrack> track = std::make_unique<GDoubleAnimationTrack>(*this);
};

/// The number in the landing template's height field.
struct KeyedNumberPage : PEPage
{
    explicit KeyedNumberPage(CWnd* parent) : PEPage(IDD_LANDING, parent) {}
    void DoDataExchange(CDataExchange* dx) override
    {
        PEPage::DoDataExchange(dx);
        DDX_Double(dx, IDC_LANDING_HEIGHT, number);
    }
    bool can_copy_clipboard() override { return true; }
    GDouble number = 0;
};
} // namespace

class KeyedNumberHandler : public CopyPasteHandler
{
public:
    PEPage* get_editor(CWnd* parent) override
    {
        auto* page = new KeyedNumberPage(parent);
        if (!page->Create(g_hAppModule, IDD_LANDING, parent))
        {
            delete page;
            return nullptr;
        }
        return page;
    }
    void set_data(PEPage& page) override
    {
        if (auto* thing = dynamic_cast<KeyedNumber*>(get_object()))
            static_cast<KeyedNumberPage&>(page).number = thing->value;
        GEditorHandler::set_data(page);
    }
    int get_data(PEPage& page) override
    {
        auto* thing = dynamic_cast<KeyedNumber*>(get_object());
        if (!thing || !GEditorHandler::get_data(page))
            return 0;
        thing->value = static_cast<KeyedNumberPage&>(page).number.get();
        return 1;
    }
    void map_controls_to_tracks(PEPage& page) override
    {
        if (auto* thing = dynamic_cast<KeyedNumber*>(get_object()))
            page.wnd_track_pair(*page.GetDlgItem(IDC_LANDING_HEIGHT), *thing->track);
    }
    G_DECLARE_META()
};

G_IMPLEMENT_META(KeyedNumberHandler, GEditorHandler, &g_hAppModule)

namespace
{
struct PageCommands : ::testing::Test
{
    PageCommands()
    {
        UndoBuffer::Set(&undo);
        EXPECT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 500,
                                  nullptr, nullptr));
        EXPECT_TRUE(editor.CreateEditorWindow(&host));
        editor.ShowWindow(SW_SHOW);
    }
    ~PageCommands() override
    {
        editor.set_current(nullptr, nullptr);
        editor.set_root_handler(nullptr);
        editor.DestroyWindow();
        host.DestroyWindow();
        PropertiesEditor::ClearClipboard();
        UndoBuffer::Set(nullptr);
    }
    /// The editor shows the number's page.
    void Show(KeyedNumber& thing)
    {
        auto* handler = new KeyedNumberHandler;
        handler->set_object(&thing);
        editor.set_current(nullptr, nullptr);
        editor.set_root_handler(handler);
        editor.make_current(handler);
    }
    double Keyed(const KeyedNumber& thing)
    {
        return thing.track->getCount() == 1
                   ? static_cast<GDoubleAnimatableParameter*>(thing.track->key_at(0))->value
                   : -1;
    }

    UndoBuffer undo;
    CWnd host;
    PropertiesEditor editor;
};
} // namespace

TEST_F(PageCommands, APasteOfPageValuesIsUndoneAndRedone)
{
    KeyedNumber copied, pasted;
    copied.value = 5;
    pasted.value = 9;
    Show(copied);
    editor.OnPeCopy();
    Show(pasted);
    ASSERT_TRUE(editor.CanPastePage());
    editor.OnPePaste();
    EXPECT_EQ(pasted.value, 5);
    ASSERT_TRUE(undo.canUndo());
    undo.Undo();
    EXPECT_EQ(pasted.value, 9);
    EXPECT_EQ(static_cast<KeyedNumberPage*>(editor.get_current_page())->number.get(), 9);
    undo.Redo();
    EXPECT_EQ(pasted.value, 5);
}

TEST_F(PageCommands, KeysGoBackOnlyOntoTheTrackTheyCameFrom)
{
    KeyedNumber thing;
    thing.track->insert_key(new GDoubleAnimatableParameter(4, 1.0));
    Show(thing);
    auto* command = new GeneralPEPageCommand;
    command->set_editor(&editor);
    // The change: the key's value and the number.
    static_cast<GDoubleAnimatableParameter*>(thing.track->key_at(0))->value = 2;
    thing.value = 7;
    ASSERT_TRUE(command->Do());

    undo.Undo();
    EXPECT_EQ(Keyed(thing), 1.0);
    EXPECT_EQ(thing.value, 0);
    undo.Redo();
    EXPECT_EQ(Keyed(thing), 2.0);

    // The object's track replaced by another of the same type: the step
    // writes nothing onto it and fails.
    thing.track = std::make_unique<GDoubleAnimationTrack>(thing);
    Show(thing);
    EXPECT_FALSE(command->Undo());
    EXPECT_EQ(thing.track->getCount(), 0);
}
