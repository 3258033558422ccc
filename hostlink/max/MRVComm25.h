// The Liaison atmospheric: while 3ds Max renders for the application it
// composes the application's depth-and-colour samples into every shaded
// segment, and runs the scene's other atmospheric effects itself (they
// stay disabled between its calls, so the renderer does not run them).
//
// There is one instance, which counts its users (the class descriptor's Create and the rendering
// that adds it to the scene; `DeleteThis` takes one back and never frees it) and whose parameter
// block holds the link: while it has one the link connects without asking, without one the link
// goes.
#pragma once

#include "hostsdk/max/include/MaxParams.h"
#include "hostsdk/max/include/MaxPlugin.h"
#include "hostsdk/max/include/MaxRender.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class MaxRenderInterface;
class MRVComm25ParamDlg;
namespace mix
{
class ZBF_ImageStream;
class ABF_ImageStream;
} // namespace mix

class MRVComm25 : public Atmospheric
{
public:
    /// The one instance, built on the first call (its parameter block then
    /// connects the link without asking); each call counts one user more.
    static MRVComm25& GetCreate();
    /// The instance, counting no user; built as GetCreate builds it when
    /// there is none yet.
    static MRVComm25& Get();
    /// One user fewer; the instance stays until the library unloads.
    void DeleteThis() override;
    /// The class name (version information 0x20002, "Lodestar" without it).
    static const char* Name();

    const char* GetName() override { return Name(); }
    /// The link's panels: the common rollup and the two import rollups.
    EffectParamDlg* CreateParamDialog(IRendParams* ip) override;
    /// The open parameter dialog (null when it closes).
    void SetDialog(MRVComm25ParamDlg* dialog) { m_dialog = dialog; }
    MRVComm25ParamDlg* Dialog() const { return m_dialog; }
    /// The block of no parameters that the panels' maps show: reference 0.
    IParamBlock* ParamBlock() const { return m_block; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override;
    /// Reference 0 is the parameter block, which holds the link: with a
    /// block the link connects without asking, without one it disconnects.
    void SetReference(int i, RefTargetHandle target) override;
    /// A change (0x50) draws the open rollups' maps again; the questions
    /// of parameter names and dimensions (0xFB, 0xFC) are answered as
    /// handled (3); the open panels hear of new names first.
    RefResult NotifyRefChanged(Interval changeInt, RefTargetHandle target, PartID& part,
                               RefMessage message) override;
    /// Of several Liaison entries in the scene's atmosphere list only the
    /// last stays; each other one goes with a message. True.
    bool CheckAtmpspheric();
    int RenderBegin(TimeValue t, ULONG flags = 0) override;
    void Update(TimeValue t, Interval& valid) override;
    int RenderEnd(TimeValue t) override;
    void Shade(ShadeContext& sc, const Point3& p0, const Point3& p1, Color& color, Color& trans,
               BOOL isBG = FALSE) override;

    /// Mode 3 (the depth-and-colour stream) or 5 (the A-buffer), with the
    /// stream of that mode; the link that renders.
    void SetMode(MaxRenderInterface& link, int mode, mix::ZBF_ImageStream* depth,
                 mix::ABF_ImageStream* coverage);
    int Mode() const { return m_mode; }
    /// Enables (on) or disables the marked effects.
    void EnableMarked(bool on);

private:
    MRVComm25();
    /// At library unload: the block goes, and with it the link.
    ~MRVComm25() override;
    /// The marked effects shade p0-p1 over `color` and `trans`.
    void ShadeMarked(ShadeContext& sc, const Point3& p0, const Point3& p1, Color& color,
                     Color& trans, BOOL isBG);
    void ShadeDepth(ShadeContext& sc, const Point3& p0, const Point3& p1, Color& color,
                    Color& trans, BOOL isBG);
    void ShadeCoverage(ShadeContext& sc, const Point3& p0, const Point3& p1, Color& color,
                       Color& trans, BOOL isBG);
    /// The band row that holds image line y, asked for when it is not
    /// there; -1 when it did not come within the bound.
    int BandRowOf(int y);
    /// The segment clipped by the request's first half-space; false when
    /// nothing is left (the sample is then cleared).
    bool Clipped(const Point3& p0, const Point3& p1, Point3& q0, Point3& q1, Color& color,
                 Color& trans) const;

    friend class MRVComm25ExternalAtmosphere;

    IParamBlock* m_block = nullptr;
    MRVComm25ParamDlg* m_dialog = nullptr;
    int m_mode = 0;
    MaxRenderInterface* m_link = nullptr;
    mix::ZBF_ImageStream* m_depth = nullptr;
    mix::ABF_ImageStream* m_coverage = nullptr;
    std::vector<Atmospheric*> m_marked;
    TimeValue m_lastUpdate = 0;
    /// The band row of the line being shaded; -1 after each Update.
    int m_slot = -1;
    /// Shade is called from the renderer's threads one at a time.
    std::mutex m_shading;
};

/// The atmospheric's class descriptor (class index 4).
ClassDesc* MRVComm25Desc();
