#include "app/viewports/ManipulatorHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/editor/PropertiesEditor.h"
#include "app/viewports/ManipulatorContext.h"
#include "app/viewports/MatrixTrackDivider.h"
#include "app/viewports/PivotPages.h"
#include "base/GSUSInfo.h"
#include "gui/dialogs/MsgBox.h"
#include "math/GBox.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/editing/Manipulator.h"

#include <cmath>
#include <utility>
#include <vector>

G_IMPLEMENT_META(ManipulatorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(ManipulatorEditorHandler, ManipulatorHandler, &g_hAppModule)
G_IMPLEMENT_META(ShiftHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(ScaleHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(RotationHandler, GEditorHandler, &g_hAppModule)

namespace
{
const GEditorRegistrator gManipulatorEditor(&ManipulatorEditorHandler::gMetaClass_,
                                            &Manipulator::gMetaClass_);

constexpr double kPi = 3.14159265358979323846;
/// Below this a vector component or a length counts as zero.
constexpr double kManipEpsilon = 1e-12;
/// The range a typed size must lie in.
constexpr double kMinTypedSize = 1e-9;
constexpr double kMaxTypedSize = 1e30;

/// The controls of the step row, hidden on pages of plain objects.
constexpr unsigned kStepRow[] = {
    IDC_MANIP_STEP_CAPTION, IDC_MANIP_STEP_LABEL_X, IDC_MANIP_STEP_LABEL_Y, IDC_MANIP_STEP_LABEL_Z,
    IDC_MANIP_STEP_X,       IDC_MANIP_STEP_Y,       IDC_MANIP_STEP_Z};
constexpr unsigned kValueIds[ManipulatorPEPage::ValueCount] = {
    IDC_MANIP_X,      IDC_MANIP_Y,      IDC_MANIP_Z,    IDC_MANIP_STEP_X,
    IDC_MANIP_STEP_Y, IDC_MANIP_STEP_Z, IDC_MANIP_ANGLE};

Vector3D StepsShown(const Vector3D& steps, double scale)
{
    return Vector3D(steps.x / scale, steps.y / scale, steps.z / scale);
}

Vector3D ValuesOf(const ManipulatorPEPage& page, int first)
{
    return Vector3D(page.values[first].get(), page.values[first + 1].get(),
                    page.values[first + 2].get());
}

void ShowValues(ManipulatorPEPage& page, int first, const Vector3D& v)
{
    page.values[first] = v.x;
    page.values[first + 1] = v.y;
    page.values[first + 2] = v.z;
}

double FlooredLength(double length)
{
    return std::max(std::fabs(length), ScaleHandler::kMinLength);
}

/// The manipulator takes the page's mode; a mode it has already is not
/// set again (setting it tells every listener, which would turn the editor
/// while it builds this very page).
void TakeMode(GObject* object, unsigned long regime)
{
    if (auto* m = g_cast<Manipulator>(object))
        if (m->get_regime() != regime)
            m->change_regime(regime);
}

/// Turns an editor to the page of a mode after the current message: the
/// move page that asks for it is being built by that very editor.
class ModeSwitchLater : public CWnd
{
public:
    static ModeSwitchLater& Get()
    {
        static ModeSwitchLater* poster = nullptr;
        if (!poster)
        {
            poster = new ModeSwitchLater;
            poster->CreateEx(0, nullptr, "ModeSwitchLater", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr);
        }
        return *poster;
    }
    void post(ManipulatorHandler& handler, long mode)
    {
        m_pending.emplace_back(TGPointer<GEditorHandler>(&handler), mode);
        PostMessage(kSwitchMessage, 0, 0);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kSwitchMessage)
            return CWnd::WindowProc(message, wParam, lParam);
        auto pending = std::move(m_pending);
        m_pending.clear();
        for (auto& [handler, mode] : pending)
            if (auto* node = dynamic_cast<ManipulatorHandler*>(handler.get()))
                node->switch_mode(mode);
        return 0;
    }

private:
    static constexpr UINT kSwitchMessage = WM_APP + 0x115;
    std::vector<std::pair<TGPointer<GEditorHandler>, long>> m_pending;
};

bool IsHandlerClass(GEditorHandler& handler, void* meta)
{
    return handler.getMetaClass() != static_cast<const GMetaClass*>(meta);
}
} // namespace

// ---- ManipulatorHandler -----------------------------------------------------------------

ManipulatorHandler::ManipulatorHandler()
{
    Manipulator::RegisterCallback(Manipulator::RegimeChanged, &OnRegimeChanged, this);
}

ManipulatorHandler::~ManipulatorHandler()
{
    Manipulator::UnRegisterCallback(Manipulator::RegimeChanged, &OnRegimeChanged, this);
}

PEPage* ManipulatorHandler::get_editor(CWnd* parent)
{
    auto* page = new PEPage(IDD_MANIPULATOR, parent);
    if (!page->Create(g_hAppModule, IDD_MANIPULATOR, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void ManipulatorHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<G3D_Object>(object));
}

void ManipulatorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    children.insert(new ShiftHandler);
    children.insert(new ScaleHandler);
    children.insert(new RotationHandler);
    children.insert(new SetCenterHandler);
    // The height page lives beside the landing page it shows.
    if (const GMetaClass* landing = GMetaClass::FindByName("LandingHandler"))
        children.insert(dynamic_cast<GEditorHandler*>(landing->buildObject()));
}

GEditorHandler* ManipulatorHandler::get_shift_handler()
{
    return traverse_handlers_tree(&IsHandlerClass,
                                  const_cast<GMetaClass*>(&ShiftHandler::gMetaClass_));
}

GEditorHandler* ManipulatorHandler::get_scale_handler()
{
    return traverse_handlers_tree(&IsHandlerClass,
                                  const_cast<GMetaClass*>(&ScaleHandler::gMetaClass_));
}

GEditorHandler* ManipulatorHandler::get_rotation_handler()
{
    return traverse_handlers_tree(&IsHandlerClass,
                                  const_cast<GMetaClass*>(&RotationHandler::gMetaClass_));
}

void ManipulatorHandler::switch_mode(long mode)
{
    PropertiesEditor* editor = PropertiesEditor::find_owner_for(this);
    if (!editor || m_switching)
        return;
    GEditorHandler* target = nullptr;
    if (mode == Manipulator::RotateRegime)
        target = get_rotation_handler();
    else if (mode == Manipulator::ScaleRegime)
        target = get_scale_handler();
    else if (mode == Manipulator::MoveRegime)
        target = get_shift_handler();
    if (!target || editor->get_current_handler() == target)
        return;
    m_switching = true;
    editor->make_current(target);
    m_switching = false;
}

void ManipulatorHandler::OnRegimeChanged(GCallBackReason, void* info, void* data)
{
    auto* manipulator = static_cast<Manipulator*>(info);
    if (manipulator)
        static_cast<ManipulatorHandler*>(data)->switch_mode(long(manipulator->get_regime()));
}

// ---- ManipulatorEditorHandler -----------------------------------------------------------

BEGIN_MESSAGE_MAP(ManipulatorEditorHandler, GEditorHandler)
ON_COMMAND(ID_MANIP_MOVE, OnMove)
ON_COMMAND(ID_MANIP_ROTATE, OnRotate)
ON_COMMAND(ID_MANIP_SCALE, OnScale)
ON_COMMAND(ID_MANIP_ACCEPT, OnAccept)
ON_COMMAND(ID_MANIP_CANCEL, OnCancel)
ON_UPDATE_COMMAND_UI(ID_MANIP_MOVE, OnUpdateMove)
ON_UPDATE_COMMAND_UI(ID_MANIP_ROTATE, OnUpdateRotate)
ON_UPDATE_COMMAND_UI(ID_MANIP_SCALE, OnUpdateScale)
END_MESSAGE_MAP()

namespace
{
Manipulator* ManipulatorOf(const GEditorHandler& handler)
{
    return g_cast<Manipulator>(handler.get_object());
}
} // namespace

void ManipulatorEditorHandler::OnMove()
{
    if (Manipulator* m = ManipulatorOf(*this))
        m->change_regime(Manipulator::MoveRegime);
}

void ManipulatorEditorHandler::OnRotate()
{
    if (Manipulator* m = ManipulatorOf(*this))
        m->change_regime(Manipulator::RotateRegime);
}

void ManipulatorEditorHandler::OnScale()
{
    if (Manipulator* m = ManipulatorOf(*this))
        m->change_regime(Manipulator::ScaleRegime);
}

void ManipulatorEditorHandler::OnAccept()
{
    if (Manipulator* m = ManipulatorOf(*this))
        GResponder::message(m, GEvent::evCommand, 1006, 0L);
}

void ManipulatorEditorHandler::OnCancel()
{
    if (Manipulator* m = ManipulatorOf(*this))
        GResponder::message(m, GEvent::evCommand, 2, 0L);
}

void ManipulatorEditorHandler::update_mode(CCmdUI* ui, unsigned maskBits, unsigned long regime)
{
    Manipulator* m = ManipulatorOf(*this);
    ui->Enable(m && (m->enabled_modification() & maskBits) != 0);
    ui->SetCheck(m && m->get_regime() == regime);
}

void ManipulatorEditorHandler::OnUpdateMove(CCmdUI* ui)
{
    update_mode(ui, 0x7, Manipulator::MoveRegime);
}

void ManipulatorEditorHandler::OnUpdateRotate(CCmdUI* ui)
{
    update_mode(ui, 0x38, Manipulator::RotateRegime);
}

void ManipulatorEditorHandler::OnUpdateScale(CCmdUI* ui)
{
    update_mode(ui, 0x3C0, Manipulator::ScaleRegime);
}

// ---- ManipulatorPropertyHandler ---------------------------------------------------------

void ManipulatorPropertyHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<G3D_Object>(object));
}

G3D_Object* ManipulatorPropertyHandler::edited() const
{
    return g_cast<G3D_Object>(get_object());
}

G3D_Object* ManipulatorPropertyHandler::placed() const
{
    if (auto* manipulator = g_cast<Manipulator>(get_object()))
        return manipulator->get_object();
    return edited();
}

PEPage* ManipulatorPropertyHandler::get_editor(CWnd* parent)
{
    auto* page = new ManipulatorPEPage(this, parent);
    page->bitmap_name = get_bitmap_name();
    if (!page->Create(g_hAppModule, get_ID(), parent))
    {
        delete page;
        return nullptr;
    }
    if (g_cast<Manipulator>(get_object()))
        update_manipulator_mode();
    else
        for (unsigned id : kStepRow)
            if (CWnd* control = page->GetDlgItem(int(id)))
                control->ShowWindow(SW_HIDE);
    return page;
}

void ManipulatorPropertyHandler::update_and_redraw_object(PEPage& page, const Matrix3D& matrix)
{
    CWndTrackPairList changed;
    page.get_changed_pairs(changed);
    if (changed.getCount() == 0)
        return;
    if (G3D_Object* object = edited())
        object->set_loc_matr(matrix);
}

void ManipulatorPropertyHandler::map_controls_to_tracks(PEPage& page)
{
    G3D_Object* object = placed();
    if (!object)
        return;
    const bool position = g_cast<ShiftHandler>(this) != nullptr;
    GAnimationTrack& track = position
                                 ? static_cast<GAnimationTrack&>(object->get_position_track())
                                 : static_cast<GAnimationTrack&>(object->get_rot_scale_track());
    const int count = position ? 3 : 4;
    for (int i = 0; i < count; ++i)
    {
        const unsigned id = i < 3 ? kValueIds[i] : unsigned(IDC_MANIP_ANGLE);
        if (CWnd* control = page.GetDlgItem(int(id)))
            page.wnd_track_pair(*control, track);
    }
}

// ---- ManipulatorPEPage ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(ManipulatorPEPage, PEPage)
ON_EN_CHANGE(IDC_MANIP_X, OnValueChanged)
ON_EN_CHANGE(IDC_MANIP_Y, OnValueChanged)
ON_EN_CHANGE(IDC_MANIP_Z, OnValueChanged)
END_MESSAGE_MAP()

ManipulatorPEPage::ManipulatorPEPage(GEditorHandler* handler, CWnd* parent)
    : PEPage(IDD_MOVE_PAGE, parent), m_owner(handler)
{
    G3D_Object::RegisterCallback(G3D_Object::matrix_changed, &OnMatrixChanged, this);
}

ManipulatorPEPage::~ManipulatorPEPage()
{
    G3D_Object::UnRegisterCallback(G3D_Object::matrix_changed, &OnMatrixChanged, this);
}

void ManipulatorPEPage::PostNcDestroy()
{
    G3D_Object::UnRegisterCallback(G3D_Object::matrix_changed, &OnMatrixChanged, this);
    PEPage::PostNcDestroy();
}

BOOL ManipulatorPEPage::OnInitDialog()
{
    m_picture.setModule(g_hAppModule);
    m_picture.setName(bitmap_name.c_str());
    return PEPage::OnInitDialog();
}

void ManipulatorPEPage::OnMatrixChanged(GCallBackReason, void* info, void* data)
{
    auto* page = static_cast<ManipulatorPEPage*>(data);
    if (page->GetSafeHwnd() && page->IsWindowVisible())
        page->update_fields(static_cast<GObject*>(static_cast<G3D_Object*>(info)));
}

void ManipulatorPEPage::update_fields(GObject* object)
{
    GEditorHandler* owner = m_owner.get();
    if (busy || !owner || !object || object != owner->get_object())
        return;
    busy = 1;
    // A refill while a drag holds the mouse only shows the values: the
    // checks wait for the end of the drag, which refills once more.
    m_refilling = ::GetCapture() != nullptr;
    UpdateData(TRUE);
    owner->set_data(*this);
    UpdateData(FALSE);
    m_refilling = false;
    busy = 0;
}

void ManipulatorPEPage::normalize()
{
    UpdateData(TRUE);
    Vector3D v = ValuesOf(*this, X);
    v.normalize();
    ShowValues(*this, X, v);
    UpdateData(FALSE);
}

void ManipulatorPEPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_MANIP_PICTURE, m_picture);
    for (int i = 0; i < ValueCount; ++i)
    {
        DDX_Control(dx, int(kValueIds[i]), m_edits[i]);
        DDX_Double(dx, int(kValueIds[i]), values[i]);
    }
    if (m_refilling)
        return;
    GEditorHandler* owner = m_owner.get();
    if (owner && g_cast<ScaleHandler>(owner))
        for (int i = X; i <= Z; ++i)
            DDV_MinMaxNumEdit(dx, m_edits[i], kMinTypedSize, kMaxTypedSize);
    if (owner && g_cast<RotationHandler>(owner) && dx->m_bSaveAndValidate)
    {
        const Vector3D axis = ValuesOf(*this, X);
        if (std::fabs(axis.x) < kManipEpsilon && std::fabs(axis.y) < kManipEpsilon &&
            std::fabs(axis.z) < kManipEpsilon)
        {
            GString text;
            text.loadString(g_hAppModule, IDS_AXIS_ZERO);
            MsgBox::message_box(text.c_str(), MB_OK | MB_ICONWARNING);
            dx->Fail();
        }
    }
}

// ---- ShiftHandler -----------------------------------------------------------------------

unsigned ShiftHandler::get_ID() const
{
    return IDD_MOVE_PAGE;
}

void ShiftHandler::update_manipulator_mode()
{
    if (!m_firstDisplay)
        TakeMode(get_object(), Manipulator::MoveRegime);
}

void ShiftHandler::set_data(PEPage& pe)
{
    auto* page = dynamic_cast<ManipulatorPEPage*>(&pe);
    G3D_Object* object = edited();
    if (!page || !object)
        return;
    const double scale = GSUSInfo::GetViewScale();
    const Vector3D position =
        CommonManipulatorContext::ParentGlobal(*object) * object->get_shift_vector();
    ShowValues(*page, ManipulatorPEPage::X, StepsShown(position, scale));
    ShowValues(*page, ManipulatorPEPage::StepX, StepsShown(ManipulatorParametres::Move, scale));
    GEditorHandler::set_data(pe);
    if (!m_firstDisplay)
        return;
    auto* manipulator = g_cast<Manipulator>(object);
    if (!manipulator)
        return;
    m_firstDisplay = false;
    if (auto* parent = dynamic_cast<ManipulatorHandler*>(get_parent()))
        ModeSwitchLater::Get().post(*parent, long(manipulator->get_regime()));
}

int ShiftHandler::get_data(PEPage& pe)
{
    auto* page = dynamic_cast<ManipulatorPEPage*>(&pe);
    G3D_Object* object = edited();
    if (!page || !object || !GEditorHandler::get_data(pe))
        return 0;
    const double scale = GSUSInfo::GetViewScale();
    const Vector3D typed = ValuesOf(*page, ManipulatorPEPage::X) * scale;
    const Vector3D local = CommonManipulatorContext::ParentGlobal(*object).inversed() * typed;
    // The steps first: the new matrix refills the page from the object.
    ManipulatorParametres::Move = ValuesOf(*page, ManipulatorPEPage::StepX) * scale;
    update_and_redraw_object(pe,
                             object->construct_loc_matr(object->get_rot_scale_loc_matr(), local));
    return 1;
}

void ShiftHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    if (G3D_Object* object = placed(); object && tracks)
        AppendVectorCurves(*tracks, object->get_position_track(), 0);
}

// ---- ScaleHandler -----------------------------------------------------------------------

unsigned ScaleHandler::get_ID() const
{
    return IDD_SCALE_PAGE;
}

void ScaleHandler::update_manipulator_mode()
{
    TakeMode(get_object(), Manipulator::ScaleRegime);
}

namespace
{
GBox GlobalBox(G3D_Object& object)
{
    GBox box = object.bounding_box();
    box.modify(object.make_global());
    return box;
}
} // namespace

Vector3D ScaleHandler::GetSize(G3D_Object& object)
{
    const GBox box = GlobalBox(object);
    return Vector3D(FlooredLength(box.getXlen()), FlooredLength(box.getYlen()),
                    FlooredLength(box.getZlen()));
}

Matrix3D ScaleHandler::GetNewLocMatr(G3D_Object& object, const Vector3D& size)
{
    return GetNewLocMatr(object.get_loc_matr(), size, GlobalBox(object), object.get_center(),
                         object.get_shift_vector());
}

Matrix3D ScaleHandler::GetNewLocMatr(const Matrix3D& local, const Vector3D& size, const GBox& box,
                                     const Vector3D& centre, const Vector3D& shift)
{
    const Vector3D old(FlooredLength(box.getXlen()), FlooredLength(box.getYlen()),
                       FlooredLength(box.getZlen()));
    const Vector3D wanted(FlooredLength(size.x), FlooredLength(size.y), FlooredLength(size.z));
    const Vector3D s = local.get_scale();
    return Matrix3D::shift(shift) * local.get_rotate() *
           Matrix3D::scale(wanted.x / old.x * s.x, wanted.y / old.y * s.y, wanted.z / old.z * s.z) *
           Matrix3D::shift(-centre);
}

void ScaleHandler::set_data(PEPage& pe)
{
    auto* page = dynamic_cast<ManipulatorPEPage*>(&pe);
    G3D_Object* object = edited();
    if (!page || !object)
        return;
    const double scale = GSUSInfo::GetViewScale();
    ShowValues(*page, ManipulatorPEPage::X, StepsShown(GetSize(*object), scale));
    ShowValues(*page, ManipulatorPEPage::StepX, StepsShown(ManipulatorParametres::Scale, scale));
    GEditorHandler::set_data(pe);
}

int ScaleHandler::get_data(PEPage& pe)
{
    auto* page = dynamic_cast<ManipulatorPEPage*>(&pe);
    G3D_Object* object = edited();
    if (!page || !object || !GEditorHandler::get_data(pe))
        return 0;
    const double scale = GSUSInfo::GetViewScale();
    const Matrix3D m = GetNewLocMatr(*object, ValuesOf(*page, ManipulatorPEPage::X) * scale);
    ManipulatorParametres::Scale = ValuesOf(*page, ManipulatorPEPage::StepX) * scale;
    page->busy = 1;
    update_and_redraw_object(pe, m);
    page->busy = 0;
    return 1;
}

void ScaleHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    G3D_Object* object = edited();
    if (!object || !tracks)
        return;
    const struct
    {
        MatrixTrackDivider* divider;
        unsigned nameId;
        RGB_Color colour;
    } sizes[] = {{MatrixTrackDivider::get_scaleX(), IDS_CURVE_X, GCurveEditor::getRColor()},
                 {MatrixTrackDivider::get_scaleY(), IDS_CURVE_Y, GCurveEditor::getGColor()},
                 {MatrixTrackDivider::get_scaleZ(), IDS_CURVE_Z, GCurveEditor::getBColor()}};
    for (const auto& size : sizes)
        AppendCurve(*tracks, object->get_rot_scale_track(), size.divider, IDS_CURVE_SCALE,
                    size.nameId, size.colour);
}

// ---- RotationHandler --------------------------------------------------------------------

unsigned RotationHandler::get_ID() const
{
    return IDD_ROTATE_PAGE;
}

void RotationHandler::update_manipulator_mode()
{
    TakeMode(get_object(), Manipulator::RotateRegime);
}

Matrix3D RotationHandler::GetNewLocMatr(G3D_Object& object, const Vector3D& axis, double angle,
                                        bool absolute)
{
    return GetNewLocMatr(object.get_loc_matr(), axis, angle, object.get_center(), absolute);
}

Matrix3D RotationHandler::GetNewLocMatr(const Matrix3D& local, const Vector3D& axis, double angle,
                                        const Vector3D& centre, bool absolute)
{
    const double turns = angle / (2 * kPi);
    if (std::fabs(turns - std::trunc(turns)) < kManipEpsilon)
        angle += kWholeTurnAngle;
    const Matrix3D r = Matrix3D::rot(axis, angle);
    Matrix3D undo = Matrix3D::gHI;
    if (absolute)
    {
        double current = 0;
        const Vector3D currentAxis = Matrix3D::getRotationAxis(local, current);
        undo = Matrix3D::rot(currentAxis, -current);
    }
    const Vector3D p = local * centre;
    return Matrix3D::shift(p) * r * undo * Matrix3D::shift(-p) * local;
}

void RotationHandler::set_data(PEPage& pe)
{
    auto* page = dynamic_cast<ManipulatorPEPage*>(&pe);
    G3D_Object* object = edited();
    if (!page || !object)
        return;
    double angle = 0;
    Vector3D axis = Matrix3D::getRotationAxis(object->get_loc_matr(), angle);
    if (axis == Vector3D(0, 0, 0))
        axis = Vector3D(0, 0, 1);
    ShowValues(*page, ManipulatorPEPage::X, axis);
    page->values[ManipulatorPEPage::Angle] = angle * 180 / kPi;
    ShowValues(*page, ManipulatorPEPage::StepX, ManipulatorParametres::Rotate);
    GEditorHandler::set_data(pe);
}

int RotationHandler::get_data(PEPage& pe)
{
    auto* page = dynamic_cast<ManipulatorPEPage*>(&pe);
    G3D_Object* object = edited();
    if (!page || !object || !GEditorHandler::get_data(pe))
        return 0;
    const double degrees = page->values[ManipulatorPEPage::Angle].get();
    const Vector3D typed = ValuesOf(*page, ManipulatorPEPage::X);
    if (std::fabs(typed.x) > kManipEpsilon || std::fabs(typed.y) > kManipEpsilon ||
        std::fabs(typed.z) > kManipEpsilon)
        page->normalize();
    const Matrix3D m =
        GetNewLocMatr(*object, ValuesOf(*page, ManipulatorPEPage::X), degrees * kPi / 180, true);
    ManipulatorParametres::Rotate = ValuesOf(*page, ManipulatorPEPage::StepX);
    update_and_redraw_object(pe, m);
    return 1;
}
