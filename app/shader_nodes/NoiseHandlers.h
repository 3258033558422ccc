// The noise shaders in the property editor: the noise colour and opacity
// textures (2-D and 3-D), the noise bumps and the location disturber. Each
// node has a small page of its own; its children edit the noise generator,
// the colour gradient and the bump amplitude. The noise-parameter and
// gradient nodes belong to the nature editors and are made by class name,
// so they are absent while those are not loaded. Children are made afresh
// for every sub-tree, so none outlives the list that owns it.
//
// The noise shaders' nodes: noise textures and opacities, noise bumps and the location disturber on
// their small table pages (dialogs 14085, 14087, 14086), their noise-parameter and gradient
// children made by class name, the bump amplitude in thousandths.
#pragma once

#include "app/controls/TablePages.h"
#include "app/shader_nodes/ShaderHandlers.h"
#include "app/shader_nodes/TableObjectHandler.h"
#include "scene3d/module/Forward.h"

/// Dialog 14085: a note, no values.
MRV_DECLARE_TABLE_PAGE(NoisyTexturePEPage)
/// Dialog 14087: a note, no values.
MRV_DECLARE_TABLE_PAGE(NoisyBumpingPEPage)
/// Dialog 14086: "Parametric Coordinates" (0) or "3D Coordinates" (1).
MRV_DECLARE_TABLE_PAGE(LocationDisturberPEPage)

/// A node whose page is one of the noise pages, for objects of one class.
class NoisyShaderHandler : public ShaderEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// The page is checked and nothing is written but by derived nodes.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;

protected:
    /// A page of the node's kind.
    virtual PEPage* make_page(CWnd* parent) const = 0;
    /// Whether the object is of the node's class.
    virtual bool edits(GObject* object) const = 0;
    /// A child made by class name, given `object`; null when the class is
    /// absent or the object is.
    static void AddChild(GEditorHandlerCollection& children, const char* handlerClass,
                         GObject* object);
};

class GNoisyTexture2DHandler : public NoisyShaderHandler
{
public:
    /// Keeps a kind of 2-D noise texture that has a colour deviation.
    void set_object(GObject* object) override;
    /// The noise parameters of the deviation, then its colour gradient.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()

protected:
    PEPage* make_page(CWnd* parent) const override;
    bool edits(GObject* object) const override;
    virtual const char* noise_handler() const;
};

class GNoisyOpacity2DHandler : public GNoisyTexture2DHandler
{
public:
    G_DECLARE_META()
};

class GNoisyTexture3DHandler : public GNoisyTexture2DHandler
{
public:
    /// Keeps a kind of 3-D noise texture whose deviation is a 3-D one.
    void set_object(GObject* object) override;
    G_DECLARE_META()

protected:
    bool edits(GObject* object) const override;
    const char* noise_handler() const override;
};

class GNoisyOpacity3DHandler : public GNoisyTexture3DHandler
{
public:
    G_DECLARE_META()
};

class GNoisyBumping2DHandler : public NoisyShaderHandler
{
public:
    void set_object(GObject* object) override;
    /// The shader's noise parameters, then the amplitude.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()

protected:
    PEPage* make_page(CWnd* parent) const override;
    bool edits(GObject* object) const override;
    virtual const char* noise_handler() const;
};

class GNoisyBumping3DHandler : public GNoisyBumping2DHandler
{
public:
    G_DECLARE_META()

protected:
    bool edits(GObject* object) const override;
    const char* noise_handler() const override;
};

class GLocationDisturberHandler : public NoisyShaderHandler
{
public:
    void set_object(GObject* object) override;
    /// The noise parameters of its function.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    /// The radio index into the shake type.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    G_DECLARE_META()

protected:
    PEPage* make_page(CWnd* parent) const override;
    bool edits(GObject* object) const override;
};

/// The bump value shown times 1000, on the bump amplitude page.
class NoisyBumpingAmplitudeHandler
    : public TableObjectHandler<ShaderPropertyEditorHandler, NoisyBumping2D>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    /// "Amplitude", times 1000.
    std::vector<PageCurve> curves() const override;
    G_DECLARE_META()
};
