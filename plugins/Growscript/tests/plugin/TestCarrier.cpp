// A plug-in of the tests: a box that carries a script text, standing for
// the objects that run their scripts while a scene is drawn.
#include "base/ModuleRegistry.h"
#include "base/pstream.h"
#include "gui/application/ScriptConsent.h"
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
    GString carrier_place() const override { return place; }
    void set_script_allowed(bool on) override { allowed = on; }
    /// The box, the text, then the place it came from.
    void write(opstream& os) override
    {
        Box3D::write(os);
        os.writeString(text.c_str());
        os.writeString(place.c_str());
    }
    void read(ipstream& is) override
    {
        Box3D::read(is);
        text = ReadText(is);
        place = ReadText(is);
    }
    static GString ReadText(ipstream& is)
    {
        char* read = is.readString();
        GString text(read ? read : "");
        delete[] read;
        return text;
    }
    GString text;
    GString place = "the project";
    bool allowed = true;
    G_DECLARE_META()
};

G_IMPLEMENT_META(GsTestCarrier, Box3D, &g_hGrowscriptTestCarrier)

/// The tests give a carrier its text and the place it came from.
extern "C" __attribute__((visibility("default"))) void
GsSetCarrierScript(G3D_Object* object, const char* text, const char* place)
{
    if (auto* carrier = g_cast<GsTestCarrier>(object))
    {
        carrier->text = text;
        if (place && *place)
            carrier->place = place;
    }
}
