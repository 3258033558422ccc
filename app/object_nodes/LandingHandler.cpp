/*
 * Links the landing page with the object's position. set_data takes the shift vector into global
 * space through the parent's matrix and shows its Z divided by the view scale; get_data goes the
 * opposite way and builds a new local matrix. The height of an object inside a moved or turned
 * parent is therefore measured in the scene, not from the parent.
 */
#include "app/object_nodes/LandingHandler.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/object_nodes/LandingHandlerDlg.h"
#include "app/viewports/ManipulatorContext.h"
#include "base/GSUSInfo.h"
#include "scene3d/G3D_Object.h"

G_IMPLEMENT_META(LandingHandler, GEditorHandler, &g_hAppModule)

unsigned LandingHandler::get_ID() const
{
    return IDD_LANDING;
}

PEPage* LandingHandler::get_editor(CWnd* parent)
{
    auto* page = new LandingHandlerDlg(this, parent);
    if (!page->Create(g_hAppModule, IDD_LANDING, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void LandingHandler::map_controls_to_tracks(PEPage& page)
{
    G3D_Object* object = edited();
    if (!object)
        return;
    if (CWnd* control = page.GetDlgItem(IDC_LANDING_HEIGHT))
        page.wnd_track_pair(*control, object->get_position_track());
}

void LandingHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    if (G3D_Object* object = edited(); object && tracks)
        AppendCurve(*tracks, object->get_position_track(), VectorTrackDivider::getZ(),
                    IDS_CURVE_HEIGHT_ABOVE_ZERO, 0, GCurveEditor::getDColor());
}

void LandingHandler::set_data(PEPage& pe)
{
    auto* page = dynamic_cast<LandingHandlerDlg*>(&pe);
    G3D_Object* object = edited();
    if (!page || !object)
        return;
    const Vector3D position =
        CommonManipulatorContext::ParentGlobal(*object) * object->get_shift_vector();
    page->height_above_zero = position.z / GSUSInfo::GetViewScale();
    page->update_lands_list();
    GEditorHandler::set_data(pe);
}

int LandingHandler::get_data(PEPage& pe)
{
    auto* page = dynamic_cast<LandingHandlerDlg*>(&pe);
    G3D_Object* object = edited();
    if (!page || !object || !GEditorHandler::get_data(pe))
        return 0;
    // The page listens for matrix_changed. If the object is itself a land, moving it would call
    // update_all, which reads the controls again in the middle of this write.
    page->unregister_callbacks();
    const Matrix3D parent = CommonManipulatorContext::ParentGlobal(*object);
    Vector3D position = parent * object->get_shift_vector();
    // With a view scale of 100, a typed 2.5 gives a global Z of 250. Under a parent that is only
    // raised by 50, the inverse matrix below turns that into a local Z of 200.
    position.z = page->height_above_zero.get() * GSUSInfo::GetViewScale();
    update_and_redraw_object(pe, object->construct_loc_matr(object->get_rot_scale_loc_matr(),
                                                            parent.inversed() * position));
    page->register_callbacks();
    return 1;
}
