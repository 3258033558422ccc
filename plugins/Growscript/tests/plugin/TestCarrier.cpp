// A plug-in of the tests: a box that carries a script text, standing for
// the objects that run their scripts while a scene is drawn.
#include "base/ModuleRegistry.h"
#include "base/pstream.h"
#include "gui/ScriptConsent.h"
#include "scene3d/SimpleObjects.h"

MRV_DEFINE_LIBRARY_MODULE(g_hGrowscriptTestCarrier)

class GsTestCarrier : public Box3D, public ScriptCarrier
{
public:
    GsTestCarrier()
        : Box3D(GBox(Vector3D(0, 0, 0), Vector3D(4, 0, 0), Vector3D(0, 4, 0), Vector3D(0, 0, 4)),
                RGB_Color(200, 10, 10))
    {
    }
    GString carrier_label() const override { return get_label(); }
    GString carrier_text() const override { return text; }
    GString carrier_place() const override { return "the project"; }
    void set_script_allowed(bool on) override { allowed = on; }
    /// The box, then the text.
    void write(opstream& os) override
    {
        Box3D::write(os);
        os.writeString(text.c_str());
    }
    void read(ipstream& is) override
    {
        Box3D::read(is);
        char* read = is.readString();
        text = GString(read ? read : "");
        delete[] read;
    }
    GString text;
    bool allowed = true;
    G_DECLARE_META()
};

G_IMPLEMENT_META(GsTestCarrier, Box3D, &g_hGrowscriptTestCarrier)
