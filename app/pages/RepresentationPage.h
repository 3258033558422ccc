// A property page that shows the picture that represents its object (a
// material's rendered sample, a population's, a texture's) beside the name
// of the object's class. The picture is the object's representation
// picture, so it outlives the page: the page takes it from the preview
// window when that has just rendered the object, asks the deriving page to
// render one when there is none, draws it scaled into its picture button
// and renders again on a click.
//
// Beside it the three backgrounds of a preview view port: a checker board,
// a plain colour, or none.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "base/Geometry.h"
#include "image/Colors.h"
#include "platform/mfc/afxstring.h"
#include "scene3d/module/Forward.h"

class PixelMap;

class PEPageWithRepresentation : public PEPage
{
    DECLARE_DYNAMIC(PEPageWithRepresentation)
    DECLARE_MESSAGE_MAP()
public:
    /// The cells of the checker board across and down.
    static constexpr int kCheckerCells = 5;

    /// A page of dialog 14177; the class name shown is the user name of
    /// the class of the handler's object.
    PEPageWithRepresentation(GEditorHandler* handler, CWnd* parent);
    /// A deriving page's dialog with the same controls.
    PEPageWithRepresentation(unsigned dialogId, GEditorHandler* handler, CWnd* parent);
    /// The preview window's background map is deleted.
    ~PEPageWithRepresentation() override;

    /// The class name (14138), the background colour button (14350) and
    /// its switch (14361).
    CString m_className;
    int m_useBackground = 0;
    GColorButtonCtrl& background_button() { return m_background; }

    /// The object's representation picture (kept by the table), or null.
    PixelMap* get_representation() const;
    /// Becomes the object's picture (taken).
    void set_representation(PixelMap* picture);
    /// The picture button is painted again.
    void invalidate_representation();

    /// A picture from the preview, else a new one when there is none; the
    /// button is painted again.
    virtual void update_representation();
    /// A deriving page renders a picture of `size` and sets it; nothing here.
    virtual void render_new_representation(const GPoint& size);
    /// render_new_representation at the size of the picture button.
    virtual void renderNewRepresentation();
    /// 1 when the preview's finished rendering of the object was taken.
    virtual int try_get_new_representation();

    bool can_copy_clipboard() override { return false; }
    void DoDataExchange(CDataExchange* dx) override;
    /// The picture button draws the picture, scaled to it when it is of
    /// another size; other items draw themselves.
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    void OnPixelmap();

    G_DECLARE_RTTI()

protected:
    GEditorHandler* representation_handler() const { return m_owner; }
    /// The picture button's client size, false before it exists.
    bool picture_size(GPoint& size);

private:
    GEditorHandler* m_owner;
    CEdit m_nameEdit;
    GCheckBoxCtrl m_useBackgroundBox;
    GColorButtonCtrl m_background;
    bool m_bound = false;
};

/// A picture of the view port's size, white with a checker board of 5 x 5
/// black and white cells (the cell size the size divided by 5; the strips
/// the division leaves stay white), becomes the port's background map.
void set_checkered_preview_background(WorldViewPort& port);
/// A picture of the view port's size in the colour becomes its background.
void set_preview_background_color(WorldViewPort& port, const RGB_Color& colour);
/// The background map is deleted and the port's own colour shown.
void reset_preview_background(WorldViewPort& port);
