// The Liaison atmospheric's parameter dialog with its three rollups, and
// the legacy utility's import rollups.
#include "hostlink/max/LiaisonPanels.h"
#include "hostlink/max/MainThreadLocker.h"

#include "hostlink/max/MRVComm25.h"
#include "hostlink/max/MRV_MAX_Interface.h"
#include "hostlink/max/MaxLinkGlobals.h"
#include "hostlink/max/MaxLinkResource.h"
#include "hostlink/mix/MixObjects.h"

#include "base/GSUSInfo.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/module.h"
#include "platform/windows_ui.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace
{
/// The link's word to an open panel that the connection ended.
constexpr UINT kConnectionEnded = WM_APP + 0x141;
/// A legacy import panel looks whether the link is quiet, to update.
constexpr UINT_PTR kQuietTimer = 0x141;
/// How long after a connection, and between looks, the panels wait for
/// the application's first requests to be handled.
constexpr UINT kQuietLook = 250;
// Shown both for a 3ds Max unit type outside kUnits and for an application id that the base
// library's table does not hold.
constexpr const char* kUndefinedUnit = "Undefined unit";
// The size of the text buffers with their terminator, so 255 characters at most are kept.
constexpr int kTextLength = 256;
constexpr int kLogoWidth = 300, kLogoHeight = 60;

/// A 3ds Max display unit type, its name and the application's unit id:
/// the id of the base library's unit table, which the application reads.
struct UnitOfType
{
    int type;
    const char* name;
    int applicationId;
};
// A type that is not listed here is shown as undefined, and FitUnits sends -1 for it.
constexpr UnitOfType kUnits[] = {
    {UNITS_INCHES, "inches", SUSUnit::Inches},
    {UNITS_FEET, "feet", SUSUnit::Feet},
    {UNITS_MILES, "miles", SUSUnit::Miles},
    {UNITS_MILLIMETERS, "millimeters", SUSUnit::Millimetres},
    {UNITS_CENTIMETERS, "centimeters", SUSUnit::Centimetres},
    {UNITS_METERS, "meters", SUSUnit::Metres},
    {UNITS_KILOMETERS, "kilometers", SUSUnit::Kilometres},
};

// Null for a type outside the table, which the callers have to check before they read the name or
// the id.
const UnitOfType* UnitOf(int type)
{
    for (const UnitOfType& u : kUnits)
        if (u.type == type)
            return &u;
    return nullptr;
}

std::string UnitText(float scale, const char* name)
{
    // A scale of 1 with "feet" gives "Unit = 1.00 feet". Two decimals are kept, so a scale of
    // 0.001 reads as 0.00.
    char text[kTextLength];
    std::snprintf(text, sizeof text, "Unit = %.2f %s", double(scale), name);
    return text;
}

std::string FramesText(int first, int last)
{
    char text[kTextLength];
    std::snprintf(text, sizeof text, "Frames: %d to %d", first, last);
    return text;
}

/// The application's unit by the base library's unit table.
const char* ApplicationUnitName(int id)
{
    const SUSUnit* unit = GSUSInfo::atID(id);
    return unit ? unit->name : kUndefinedUnit;
}

/// The 3ds Max animation range in whole frames (rounded toward zero).
void MaxFrames(int& first, int& last)
{
    // The range is in ticks. With 160 ticks per frame, a range of 0 to 16000 gives frames 0 to
    // 100, and the last frame belongs to the range.
    const Interval range = GetCOREInterface()->GetAnimRange();
    first = range.Start() / GetTicksPerFrame();
    last = range.End() / GetTicksPerFrame();
}

std::string ResourceText(UINT id)
{
    // Zeroed first, so that a string the module does not have comes back as an empty text.
    char text[kTextLength] = {};
    LoadStringA(MaxLinkModule(), id, text, sizeof text);
    return text;
}

void Enable(HWND dialog, int id, bool on)
{
    EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

/// An import list: emptied and disabled without a connection; the
/// application's objects of `type` that the scene does not hold yet; kept
/// but disabled when the application does not answer.
void UpdateImportList(HWND dialog, int listId, int importId, int updateId, int type)
{
    // The panels register themselves in their constructors, before WM_INITDIALOG gives them a
    // window, so an update can arrive with no dialog yet.
    if (!dialog)
        return;
    MRV_MAX_Interface& link = TheMaxInterface();
    HWND list = GetDlgItem(dialog, listId);
    auto enable = [&](bool on)
    {
        Enable(dialog, listId, on);
        Enable(dialog, importId, on);
        Enable(dialog, updateId, on);
    };
    if (!link.IsConnected())
    {
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        return enable(false);
    }
    enable(true);
    if (!link.GetObjectList(type) || !link.DataStream())
        return enable(false);
    mix::MIX_ObjectList objects;
    // The object list does not start at the beginning of the data stream; the extraction reads
    // from the current position, so the seek has to come first.
    link.DataStream()->Seek(mix::kAnswerOffset, 0);
    objects.ExtractFrom(*link.DataStream());
    // The old entries go only now, after the answer has been read. Emptying the list earlier would
    // lose them when the request fails.
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    Interface* core = GetCOREInterface();
    for (const auto& entry : objects.m_ObjPtrArr)
    {
        // An application object "Key" is imported as the node "MRV_Key", so the next update leaves
        // it out. The test goes by the node's name alone: a node that is renamed or deleted in the
        // scene brings its entry back. Entries without a name or an object are passed over.
        if (!entry->m_Name.get() || !entry->m_Object ||
            core->GetINodeByName(ImportedName(entry->m_Name.get()).c_str()))
            continue;
        // The index returned is used for the item data because a sorted list may insert the string
        // anywhere; a negative result means that nothing was added. The object id kept there is
        // what the import later reads back to ask for the animation.
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, LPARAM(entry->m_Name.get()));
        if (at >= 0)
            SendMessageA(list, LB_SETITEMDATA, WPARAM(at), LPARAM(entry->m_Object->m_ObjectId));
    }
}

/// The open panels of the atmospheric's dialog, one of each kind.
struct OpenPanels
{
    // Guards the three pointers and the window list. It is not recursive, and the common panel's
    // Update takes it, so no panel may be updated while it is held.
    std::mutex lock;
    // Set by the panel's constructor and cleared by its DeleteThis; a newer panel of the same kind
    // replaces the older one.
    MRVComm25DlgProcCommon* common = nullptr;
    MRVComm25DlgProcImport* lights = nullptr;
    MRVComm25DlgProcImport* cameras = nullptr;
    // The dialogs that are told when the connection ends: added at WM_INITDIALOG, removed in
    // DeleteThis.
    std::vector<HWND> windows;
};
/// Made as the library loads, so that it outlives the Liaison, whose end
/// at unload tells the open panels that the link went.
OpenPanels g_panels;
OpenPanels& Panels()
{
    return g_panels;
}

/// The open panels as they are now, taken under the lock; what is done
/// with them is done outside it (their states ask the application).
struct PanelsNow
{
    MRVComm25DlgProcCommon* common;
    MRVComm25DlgProcImport* lights;
    MRVComm25DlgProcImport* cameras;
};
PanelsNow OpenPanelsNow()
{
    // The copies do not keep the panels alive. They are for use at once, before a panel can be
    // deleted.
    std::lock_guard<std::mutex> held(Panels().lock);
    return {Panels().common, Panels().lights, Panels().cameras};
}

void AddWindow(HWND window)
{
    std::lock_guard<std::mutex> held(Panels().lock);
    Panels().windows.push_back(window);
}

void RemoveWindow(HWND window)
{
    std::lock_guard<std::mutex> held(Panels().lock);
    auto& w = Panels().windows;
    // After an erase the index steps back so that the element moved into its place is looked at
    // too. At index 0 it wraps round, and the loop's increment brings it back to 0.
    for (size_t i = 0; i < w.size(); ++i)
        if (w[i] == window)
            w.erase(w.begin() + long(i)), --i;
}

/// The open legacy import panels.
std::vector<LegacyImportPanel*>& LegacyPanels()
{
    // No lock goes with this list, unlike the atmospheric's panels, so it has to be used from one
    // thread. The panels are not owned here; they add and remove themselves.
    static std::vector<LegacyImportPanel*> panels;
    return panels;
}

INT_PTR CALLBACK LiaisonAboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    // Escape and the close box arrive as IDCANCEL, so they end the dialog as OK does.
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
    {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}
} // namespace

// The import names its nodes with this and UpdateImportList looks them up with it. Both must use
// the same prefix, or imported objects would be offered again. A null name gives just "MRV_".
std::string ImportedName(const char* name)
{
    return std::string("MRV_") + (name ? name : "");
}

void LiaisonPanelsUpdateNames()
{
    const PanelsNow open = OpenPanelsNow();
    if (open.common)
        open.common->UpdateNames();
    for (MRVComm25DlgProcImport* panel : {open.lights, open.cameras})
        if (panel)
            panel->UpdateNames();
}

void LiaisonPanelsConnectionEnded()
{
    std::lock_guard<std::mutex> held(Panels().lock);
    // Posted, not sent: the call returns without waiting for a panel, so the lock can be held
    // here, and the panel handles the message on the thread that owns its window.
    for (HWND window : Panels().windows)
        PostMessageA(window, kConnectionEnded, 0, 0);
}

// ---- the parameter dialog ---------------------------------------------------------------

MRVComm25ParamDlg::MRVComm25ParamDlg(MRVComm25* effect, IRendParams* ip)
    : m_effect(effect), m_ip(ip)
{
    MaxLinkTrace("MRVComm25ParamDlg::MRVComm25ParamDlg");
    IParamBlock* block = effect->ParamBlock();
    const TimeValue t = ip->GetTime();
    // The three rollups share the effect's one parameter block. Each dialog procedure is made with
    // new here, enters itself in the open panels and deletes itself in its DeleteThis.
    m_common = CreateRParamMap(
        nullptr, 0, block, t, ip, MaxLinkModule(), MAKEINTRESOURCE(IDD_LIAISON_COMMON),
        ResourceText(IDS_LIAISON_TITLE).c_str(), 0, new MRVComm25DlgProcCommon(effect));
    m_lights = CreateRParamMap(nullptr, 0, block, t, ip, MaxLinkModule(),
                               MAKEINTRESOURCE(IDD_LIAISON_IMPORT),
                               ResourceText(IDS_LIGHTS_IMPORT).c_str(), APPENDROLL_CLOSED,
                               new MRVComm25DlgProcImport(MRVComm25DlgProcImport::kLights, effect));
    m_cameras = CreateRParamMap(
        nullptr, 0, block, t, ip, MaxLinkModule(), MAKEINTRESOURCE(IDD_LIAISON_IMPORT),
        ResourceText(IDS_CAMERA_IMPORT).c_str(), APPENDROLL_CLOSED,
        new MRVComm25DlgProcImport(MRVComm25DlgProcImport::kCameras, effect));
}

Class_ID MRVComm25ParamDlg::ClassID()
{
    return MRVComm25Desc()->ClassID();
}

// Points the open dialog at another effect without building it again. The object must be a
// non-null MRVComm25: the cast checks nothing, and its parameter block is read when a map is
// there.
void MRVComm25ParamDlg::SetThing(Atmospheric* thing)
{
    MaxLinkTrace("MRVComm25ParamDlg::SetThing");
    m_effect = static_cast<MRVComm25*>(thing);
    for (IParamMap* map : {m_common, m_lights, m_cameras})
        if (map)
            map->SetParamBlock(m_effect->ParamBlock());
    // The maps already have the new block when the panels are told, and the panels are called
    // after the lock has been released.
    const PanelsNow open = OpenPanelsNow();
    if (open.common)
        open.common->SetThing(m_effect), open.common->SetStates();
    for (MRVComm25DlgProcImport* panel : {open.lights, open.cameras})
        if (panel)
            panel->SetThing(m_effect), panel->SetStates();
}

Atmospheric* MRVComm25ParamDlg::GetThing()
{
    return m_effect;
}

void MRVComm25ParamDlg::InvalidateMaps()
{
    for (IParamMap* map : {m_common, m_lights, m_cameras})
        if (map)
            map->Invalidate();
}

void MRVComm25ParamDlg::DeleteThis()
{
    MaxLinkTrace("MRVComm25ParamDlg::DeleteThis");
    // The effect lets go of its dialog first, so that it holds no pointer to it once the maps and
    // this object are gone.
    if (m_effect)
        m_effect->SetDialog(nullptr);
    DestroyRParamMap(m_common);
    DestroyRParamMap(m_lights);
    DestroyRParamMap(m_cameras);
    // This must stay the last statement, and the object must have been made with new.
    delete this;
}

// ---- the common rollup ------------------------------------------------------------------

MRVComm25DlgProcCommon::MRVComm25DlgProcCommon(MRVComm25* effect) : m_effect(effect)
{
    std::lock_guard<std::mutex> held(Panels().lock);
    Panels().common = this;
}

void MRVComm25DlgProcCommon::DeleteThis()
{
    MaxLinkTrace("MRVComm25DlgProcCommon::DeleteThis");
    {
        std::lock_guard<std::mutex> held(Panels().lock);
        // When another panel has already taken the slot, this one must not clear it, or the newer
        // panel would get no more updates. The inner block ends the lock before RemoveWindow takes
        // the same mutex.
        if (Panels().common == this)
            Panels().common = nullptr;
    }
    RemoveWindow(m_dialog);
    for (ICustButton* button : {m_connect, m_logoButton, m_fitUnits, m_fitFrames})
        ReleaseICustButton(button);
    for (ICustStatus* status : {m_state, m_mvUnits, m_maxUnits, m_mvFrames, m_maxFrames})
        ReleaseICustStatus(status);
    // The list goes after the logo button that draws from it has been released.
    if (m_logo)
        ImageList_Destroy(m_logo);
    delete this;
}

void MRVComm25DlgProcCommon::UpdateNames()
{
    MaxLinkTrace("MRVComm25DlgProcCommon::UpdateNames");
}

void MRVComm25DlgProcCommon::SetText(int id, const std::string& text)
{
    char now[kTextLength] = {};
    // Reads 255 characters at most, so a longer text would never compare equal and would be set at
    // each call.
    GetDlgItemTextA(m_dialog, id, now, sizeof now);
    // The same text again would draw the control for nothing.
    if (text != now)
        SetDlgItemTextA(m_dialog, id, text.c_str());
}

void MRVComm25DlgProcCommon::ReadPartner()
{
    MRV_MAX_Interface& link = TheMaxInterface();
    // Reset first, so that without a connection the fields hold unit 0, scale 0 and frames 0 to 0
    // and nothing from an earlier session.
    m_unitId = 0;
    m_unitScale = 0.0f;
    m_firstFrame = m_lastFrame = 0;
    if (!link.IsConnected())
        return;
    link.GetPartnerSUS(m_unitId, m_unitScale);
    // Both frames are set back together, so that a failed request cannot leave half a range.
    if (!link.GetPartnerTimeSegment(m_firstFrame, m_lastFrame))
        m_firstFrame = m_lastFrame = 0;
}

void MRVComm25DlgProcCommon::TakeControls(HWND dialog)
{
    auto button = [&](int id) { return GetICustButton(GetDlgItem(dialog, id)); };
    auto status = [&](int id) { return GetICustStatus(GetDlgItem(dialog, id)); };
    // Each control taken here is given back in DeleteThis, so a control added to one list has to
    // be added to the other. A control the dialog lacks may be null, which is why the later uses
    // test the pointer.
    m_connect = button(IDC_LIAISON_CONNECT);
    m_logoButton = button(IDC_LIAISON_LOGO);
    m_fitUnits = button(IDC_LIAISON_FIT_UNITS);
    m_fitFrames = button(IDC_LIAISON_FIT_FRAMES);
    m_state = status(IDC_LIAISON_STATE);
    m_mvUnits = status(IDC_LIAISON_MV_UNITS);
    m_maxUnits = status(IDC_LIAISON_MAX_UNITS);
    m_mvFrames = status(IDC_LIAISON_MV_FRAMES);
    m_maxFrames = status(IDC_LIAISON_MAX_FRAMES);
    const std::pair<ICustButton*, const char*> tips[] = {
        {m_connect, "Connect with Morvane"},
        {m_logoButton, "About MRV Communication Plugin"},
        {m_fitUnits, "Fit MV Units to 3DS MAX Units"},
        {m_fitFrames, "Fit MV Frames to 3DS MAX Frames"}};
    for (const auto& [control, tip] : tips)
        if (control)
            control->SetTooltip(TRUE, tip);
    m_logo = ImageList_Create(kLogoWidth, kLogoHeight, ILC_COLOR16, 1, 0);
    if (HBITMAP logo = LoadBitmapA(MaxLinkModule(), MAKEINTRESOURCE(IDB_LIAISON_LOGO)))
    {
        // The image list keeps a copy of the bitmap, so the loaded one can be deleted at once.
        ImageList_Add(m_logo, logo, nullptr);
        DeleteObject(logo);
    }
    // Index 0 is given for the four button states, pressed or not and enabled or not, so the logo
    // looks the same in all of them.
    if (m_logoButton && m_logo)
        m_logoButton->SetImage(m_logo, 0, 0, 0, 0, kLogoWidth, kLogoHeight);
}

void MRVComm25DlgProcCommon::SetStates()
{
    // The button stays enabled with and without a connection, since the same button connects and
    // disconnects.
    if (m_connect)
        m_connect->Enable();
}

// Shows the 3ds Max values as they are now, but the application's unit and frames from the fields
// that ReadPartner and the two fit methods fill. After a new connection ReadPartner has to run
// first. While connected, updating the import panels also asks the application for their object
// lists.
void MRVComm25DlgProcCommon::Update()
{
    if (!m_dialog)
        return;
    int type = 0;
    float scale = 0.0f;
    GetMasterUnitInfo(&type, &scale);
    // Null for a unit type outside the table; the scale is still shown, followed by the undefined
    // name.
    const UnitOfType* unit = UnitOf(type);
    SetText(IDC_LIAISON_MAX_UNITS, UnitText(scale, unit ? unit->name : kUndefinedUnit));
    int first = 0, last = 0;
    MaxFrames(first, last);
    SetText(IDC_LIAISON_MAX_FRAMES, FramesText(first, last));
    if (TheMaxInterface().IsConnected())
    {
        SetText(IDC_LIAISON_CONNECT, "Disconnect");
        SetText(IDC_LIAISON_STATE, "Connected");
        EnableFits(true);
        SetText(IDC_LIAISON_MV_UNITS, UnitText(m_unitScale, ApplicationUnitName(m_unitId)));
        SetText(IDC_LIAISON_MV_FRAMES, FramesText(m_firstFrame, m_lastFrame));
    }
    else
        UpdateOnCancel();
    MRVComm25DlgProcImport* lights = nullptr;
    MRVComm25DlgProcImport* cameras = nullptr;
    {
        // The lock covers only the copying of the two pointers, as the updates below wait for the
        // application's answers.
        std::lock_guard<std::mutex> held(Panels().lock);
        lights = Panels().lights;
        cameras = Panels().cameras;
    }
    if (lights)
        lights->Update();
    if (cameras)
        cameras->Update();
}

void MRVComm25DlgProcCommon::EnableFits(bool on)
{
    for (ICustButton* fit : {m_fitUnits, m_fitFrames})
        if (fit)
            on ? fit->Enable() : fit->Disable();
}

// Reached from Update when there is no connection and from the posted message when one ends. The
// 3ds Max unit and frames stay in place, because they do not depend on the link.
void MRVComm25DlgProcCommon::UpdateOnCancel()
{
    if (!m_dialog)
        return;
    SetText(IDC_LIAISON_CONNECT, "Connect");
    SetText(IDC_LIAISON_STATE, "Disconnected");
    EnableFits(false);
    SetText(IDC_LIAISON_MV_UNITS, "");
    SetText(IDC_LIAISON_MV_FRAMES, "");
}

void MRVComm25DlgProcCommon::ToggleConnection()
{
    MRV_MAX_Interface& link = TheMaxInterface();
    if (link.IsConnected())
    {
        link.Disconnect();
        // The link is asked again after the call, and the panel changes to its disconnected state
        // only when the connection is really gone.
        if (!link.IsConnected())
            Update();
        return;
    }
    link.Connect(true);
    // A connection that did not come about leaves the panel as it was.
    if (!link.IsConnected())
        return;
    // Has to come before Update, which shows the fields filled here; the other way round, the
    // panel would show the values of an earlier read.
    ReadPartner();
    Update();
}

void MRVComm25DlgProcCommon::FitUnits()
{
    int type = 0;
    float scale = 0.0f;
    GetMasterUnitInfo(&type, &scale);
    const UnitOfType* unit = UnitOf(type);
    MRV_MAX_Interface& link = TheMaxInterface();
    // For a 3ds Max unit in feet with scale 1 this sends the id of feet and 1; for a type outside
    // the table it sends -1 with the scale unchanged.
    link.SetPartnerSUS(unit ? unit->applicationId : -1, scale);
    // The values are read back from the application, so the text shows what it now holds and not
    // what was sent.
    link.GetPartnerSUS(m_unitId, m_unitScale);
    SetText(IDC_LIAISON_MV_UNITS, UnitText(m_unitScale, ApplicationUnitName(m_unitId)));
}

void MRVComm25DlgProcCommon::FitFrames()
{
    int first = 0, last = 0;
    MaxFrames(first, last);
    MRV_MAX_Interface& link = TheMaxInterface();
    link.SetPartnerTimeSegment(first, last);
    // Read back as in FitUnits; when the application does not answer, the text becomes "Frames: 0
    // to 0".
    if (!link.GetPartnerTimeSegment(m_firstFrame, m_lastFrame))
        m_firstFrame = m_lastFrame = 0;
    SetText(IDC_LIAISON_MV_FRAMES, FramesText(m_firstFrame, m_lastFrame));
}

BOOL MRVComm25DlgProcCommon::DlgProc(TimeValue, IParamMap* map, HWND hWnd, UINT msg, WPARAM wParam,
                                     LPARAM)
{
    switch (msg)
    {
    case WM_INITDIALOG:
        MaxLinkTrace("MRVComm25DlgProcCommon::WM_INITDIALOG");
        m_map = map;
        // The window must be kept before the calls below: SetText writes to it, and Update returns
        // at once without it. ReadPartner in turn comes before Update, which shows what it read.
        m_dialog = hWnd;
        AddWindow(hWnd);
        TakeControls(hWnd);
        ReadPartner();
        MRVComm25::Get().CheckAtmpspheric();
        SetStates();
        Update();
        break;
    case WM_PAINT:
        // Refreshing at each paint picks up a changed 3ds Max unit or animation range without any
        // notice of it. This relies on SetText leaving equal texts alone, since setting them again
        // would call for another paint.
        Update();
        break;
    case kConnectionEnded:
        // Only this panel's texts and buttons change here; the import panels have their windows in
        // the same list and get the message themselves.
        UpdateOnCancel();
        break;
    case WM_COMMAND:
        switch (LOWORD(wParam))
        {
        case IDC_LIAISON_CONNECT:
            ToggleConnection();
            break;
        case IDC_LIAISON_FIT_UNITS:
            FitUnits();
            break;
        case IDC_LIAISON_FIT_FRAMES:
            FitFrames();
            break;
        case IDC_LIAISON_LOGO:
            // Modal, so the call returns only after LiaisonAboutProc has ended the dialog.
            DialogBoxParamA(MaxLinkModule(), MAKEINTRESOURCE(IDD_LIAISON_ABOUT), nullptr,
                            LiaisonAboutProc, 0);
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

// ---- the import rollups -----------------------------------------------------------------

MRVComm25DlgProcImport::MRVComm25DlgProcImport(int kind, MRVComm25* effect)
    : m_kind(kind), m_effect(effect)
{
    // A kind other than kLights takes the cameras' slot; DeleteThis chooses by the same test, so
    // that it clears the slot taken here.
    std::lock_guard<std::mutex> held(Panels().lock);
    (kind == kLights ? Panels().lights : Panels().cameras) = this;
}

void MRVComm25DlgProcImport::DeleteThis()
{
    MaxLinkTrace("MRVComm25DlgProcImport::DeleteThis");
    {
        std::lock_guard<std::mutex> held(Panels().lock);
        auto& open = m_kind == kLights ? Panels().lights : Panels().cameras;
        // Cleared only while it still points here, as in the common panel. The button releases
        // below match the two controls taken at WM_INITDIALOG.
        if (open == this)
            open = nullptr;
    }
    RemoveWindow(m_dialog);
    ReleaseICustButton(m_import);
    ReleaseICustButton(m_update);
    delete this;
}

void MRVComm25DlgProcImport::UpdateNames()
{
    MaxLinkTrace("MRVComm25DlgProcImport::UpdateNames");
}

void MRVComm25DlgProcImport::Update()
{
    // The kind selects the type id sent with the request, so lights and cameras share one dialog
    // template and one update function.
    UpdateImportList(m_dialog, IDC_IMPORT_LIST, IDC_IMPORT_IMPORT, IDC_IMPORT_UPDATE,
                     m_kind == kLights ? mix::kTypeUniLight : mix::kTypeCamera);
}

BOOL MRVComm25DlgProcImport::DlgProc(TimeValue, IParamMap* map, HWND hWnd, UINT msg, WPARAM wParam,
                                     LPARAM)
{
    switch (msg)
    {
    case WM_INITDIALOG:
        m_map = map;
        // Kept first, since Update passes this window on and does nothing while it is null.
        m_dialog = hWnd;
        AddWindow(hWnd);
        m_import = GetICustButton(GetDlgItem(hWnd, IDC_IMPORT_IMPORT));
        m_update = GetICustButton(GetDlgItem(hWnd, IDC_IMPORT_UPDATE));
        if (m_import)
            m_import->SetTooltip(TRUE, m_kind == kLights ? "Import Light Sources from Morvane"
                                                         : "Import Cameras from Morvane");
        if (m_update)
            m_update->SetTooltip(TRUE, m_kind == kLights ? "Update Light Sources List from Morvane"
                                                         : "Update Cameras List from Morvane");
        SetStates();
        break;
    case kConnectionEnded:
        UpdateOnCancel();
        break;
    case WM_COMMAND:
        // The import works on the entries selected in the list and then removes them from it; only
        // the update button asks the application for the list again.
        if (LOWORD(wParam) == IDC_IMPORT_IMPORT)
            ImportSelection(GetDlgItem(hWnd, IDC_IMPORT_LIST), m_kind);
        else if (LOWORD(wParam) == IDC_IMPORT_UPDATE)
            Update();
        break;
    default:
        break;
    }
    return FALSE;
}

// ---- the legacy utility's import rollups ------------------------------------------------

LegacyImportPanel::LegacyImportPanel(Interface* ip, int kind) : m_ip(ip), m_kind(kind)
{
    LegacyPanels().push_back(this);
    // The pointer passed here reaches Proc as the lParam of WM_INITDIALOG. Proc then updates the
    // panel, so the kind must be set before this call, as the initializer list does.
    m_ip->AddRollupPage(MaxLinkModule(), MAKEINTRESOURCE(IDD_LEGACY_IMPORT), Proc,
                        kind == kLights ? "Light Import" : "Camera Import", LPARAM(this),
                        APPENDROLL_CLOSED, ROLLUP_CAT_STANDARD);
}

LegacyImportPanel::~LegacyImportPanel()
{
    // Leaves the list first, so that no update over the open panels can reach a panel that is
    // being destroyed. The page goes while the members still exist, because its window keeps a
    // pointer to this object.
    auto& open = LegacyPanels();
    for (size_t i = 0; i < open.size(); ++i)
        if (open[i] == this)
            open.erase(open.begin() + long(i)), --i;
    if (m_window)
        m_ip->DeleteRollupPage(m_window);
}

void LegacyImportPanel::Update()
{
    UpdateImportList(m_window, IDC_LEGACY_LIST, IDC_LEGACY_IMPORT, IDC_LEGACY_UPDATE,
                     m_kind == kLights ? mix::kTypeUniLight : mix::kTypeCamera);
}

INT_PTR CALLBACK LegacyImportPanel::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
    {
        auto* panel = reinterpret_cast<LegacyImportPanel*>(lParam);
        // Later messages bring no panel pointer of their own, so it is kept with the window and
        // must be stored before any of them is handled.
        SetWindowLongPtrA(hwnd, DWLP_USER, LONG_PTR(panel));
        panel->m_window = hwnd;
        panel->Update();
        return TRUE;
    }
    // Null for the messages that arrive before WM_INITDIALOG; the tests below let those pass
    // unhandled.
    auto* panel = reinterpret_cast<LegacyImportPanel*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    if (panel && message == WM_TIMER && wParam == kQuietTimer)
    {
        // An application request under way holds the exchange: later.
        if (mix::MRV_Interface::AnsweringPartner() || TheMainThreadLocker().Dialog())
            return TRUE;
        // A window timer repeats until it is killed. It is left running while the link is busy,
        // which gives the next look, and ends before the one update that it was set for.
        KillTimer(hwnd, kQuietTimer);
        panel->Update();
        return TRUE;
    }
    if (!panel || message != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wParam))
    {
    case IDC_LEGACY_IMPORT:
        LegacyImportSelection(GetDlgItem(hwnd, IDC_LEGACY_LIST), panel->m_kind);
        return TRUE;
    case IDC_LEGACY_UPDATE:
        panel->Update();
        return TRUE;
    default:
        return FALSE;
    }
}

// Updates at once, so it is for moments when the application can answer; the function below waits
// for a quiet link.
void UpdateLegacyImportPanels()
{
    for (LegacyImportPanel* panel : LegacyPanels())
        panel->Update();
}

void UpdateLegacyImportPanelsOnceAnswered()
{
    // A panel without a window is passed over, since a timer set without one would belong to no
    // panel. Setting the same timer again restarts it, so several calls close together end in one
    // update. If the link is busy at 250 and 500 ms and quiet at 750 ms, the list is updated at
    // about 750 ms.
    for (LegacyImportPanel* panel : LegacyPanels())
        if (panel->Window())
            SetTimer(panel->Window(), kQuietTimer, kQuietLook, nullptr);
}
