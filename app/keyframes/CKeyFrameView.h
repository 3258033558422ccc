// The key view of the key-frame bar: the keys of the property editor's
// current track on a time ruler over the film, the current frame marked.
// The mouse selects keys by click and band, and moves, scales, slides,
// copies and creates them; the commands of the bar's two tool bars delete,
// align, select, zoom and open the key parameters dialog. Every change of
// keys is one undoable command.
//
// The key view (`CKeyFrameView`) shows the property editor's current track, which its idle step
// follows, on a ruler whose step leaves a key's width a frame (`checkRuler`; a film of one frame
// has one step), with the current-frame marker and the keys in the ten named colours of group
// "TrackBar"; it selects by click and band (replace, Ctrl toggles, Shift adds), and a drag of
// selected keys shifts, scales about the current frame or slides them, Shift copying except in a
// slide.
#pragma once

#include "app/animation/GKeySelection.h"
#include "gui/GIdler.h"
#include "image/Colors.h"
#include "platform/mfc/afxdoc.h"

#include <map>

class CBitmap;
class GAnimatableParameter;
class CButtonsControl;
class CScrollBar;

class CKeyFrameView : public CScrollView, public GIdler
{
    DECLARE_DYNCREATE(CKeyFrameView)
    DECLARE_MESSAGE_MAP()

public:
    enum EditMode
    {
        NoEdit = 0,
        MoveEdit = 1,
        ScaleEdit = 2,
        SlideEdit = 3,
        CreateKeyEdit = 4,
    };
    enum BandMode
    {
        NoBand = 0,
        ReplaceBand = 1,
        ToggleBand = 2,
        AddBand = 3,
    };
    /// The view's named colours (group "TrackBar"), by index.
    enum Colour
    {
        RulerBackground = 0,
        RulerLines = 1,
        RulerNumbers = 2,
        MarkerOutline = 3,
        MarkerFill = 4,
        BandColour = 5,
        StripBackground = 6,
        KeyOutline = 7,
        KeyFill = 8,
        SelectedKeyFill = 9,
        ColourCount = 10,
    };

    CKeyFrameView();
    ~CKeyFrameView() override;

    /// The dialog's scroll bar, hints and buttons; then the first update and
    /// the call-backs.
    void start(CScrollBar* scrollBar, CWnd* frameHint, CWnd* keyHint, CButtonsControl* buttons);
    CScrollBar* GetScrollBarCtrl(int bar) const override;

    /// Named colour `index`, its default without a user's colour.
    static RGB_Color getNamedColor(int index);

    /// Shows the track (and gives it to the selection, emptied).
    void setTrack(GAnimationTrack* track);
    GAnimationTrack* getTrack() const { return m_selection.get_track(); }
    GKeySelection& getSelection() { return m_selection; }
    int getEditMode() const { return m_editMode; }
    bool getSelectionLock() const { return m_selectionLock; }
    bool isDragging() const { return m_dragging; }
    bool isCopying() const { return m_copy; }
    int getStripHeight() const { return m_stripHeight; }

    /// The ruler's steps for the present film and total width.
    void checkRuler();
    int getFramesPerStep() const { return m_framesPerStep; }
    float getPixelsPerStep() const { return m_pixelsPerStep; }
    int frameToPixel(long frame) const;
    long pixelToFrame(int x) const;
    /// The key nearest to the frame within a step, or null.
    GAnimatableParameter* keyNear(long frame) const;
    /// The zoom limit of the total width: 16000 pixels on the older
    /// systems (version word's high bit set), 32000 on the others.
    static int ZoomLimit();

    void OnDraw(CDC* dc) override;
    void OnInitialUpdate() override;
    void idle() override;
    /// Enables and checks the buttons as the state allows.
    void updateButtons();
    /// The state of the button of command `id`: `checked` 1 or 0 for the
    /// mode and lock buttons (-1 for the others) and whether it is enabled;
    /// false for a command that is not one of the view's buttons.
    bool buttonState(unsigned id, int* checked, bool* enabled) const;

    /// Commands of the tool bars.
    void OnMove() { toggleMode(MoveEdit); }
    void OnScale() { toggleMode(ScaleEdit); }
    void OnSlide() { toggleMode(SlideEdit); }
    void OnCreateKey() { toggleMode(CreateKeyEdit); }
    void OnSelectionLock() { m_selectionLock = !m_selectionLock; }
    void OnDelete();
    void OnDeleteEdges();
    void OnAlign();
    void OnSelectPrevious();
    void OnSelectSubsequent();
    void OnConstantVelocity();
    void OnKeyParameters();
    void OnZoomIn() { zoom(true); }
    void OnZoomOut() { zoom(false); }
    /// Whether a button's command can run now.
    bool canDelete() const;
    bool canDeleteEdges() const;
    bool canConstantVelocity() const;

protected:
    void PostNcDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void toggleMode(int mode) { m_editMode = m_editMode == mode ? NoEdit : mode; }
    void zoom(bool in);
    /// Scrolls so that the frame is mid-client.
    void centreOn(long frame);
    long centreFrame() const;
    /// The frame under a client point.
    long frameAt(int x) const;
    void updateHints(long frame);
    void OnLButtonDown(UINT flags, int x);
    void OnMouseMove(UINT flags, int x);
    void OnLButtonUp(int x);
    void OnRButtonDown();
    void autoScroll(int x);
    void drawBand(CDC& dc);
    void redraw();
    void endDrag();
    void runCommand(UINT id);

    CScrollBar* m_scrollBar = nullptr;
    /// The dialog's two hint texts.
    CWnd* m_frameHint = nullptr;
    CWnd* m_keyHint = nullptr;
    CButtonsControl* m_buttons = nullptr;
    CBitmap* m_ruler = nullptr;
    int m_rulerWidth = 0;
    float m_pixelsPerStep = 1.0f;
    int m_framesPerStep = 1;
    long m_filmLength = 10;
    long m_filmStart = 0;
    GKeySelection m_selection;
    int m_editMode = MoveEdit;
    int m_bandMode = NoBand;
    bool m_copy = false;
    bool m_dragging = false;
    bool m_selectionLock = false;
    long m_dragStart = 0;
    long m_dragCurrent = 0;
    GAnimatableParameter* m_keyUnderCursor = nullptr;
    int m_stripHeight = 13;
    bool m_started = false;
    bool m_firstUpdate = true;
    /// The buttons' states as last set (by command id and kind).
    std::map<unsigned, bool> m_buttonStates;
};
