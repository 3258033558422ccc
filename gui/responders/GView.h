// GView: the responder class of an old view format, kept so that streams
// of that format can still be read.
#pragma once

#include "gui/responders/GResponder.h"

class GView : public GResponder
{
public:
    GView();
    GView(const GView& other);
    ~GView() override;

    /// The old view form: the responder block, a rectangle and a number
    /// (dropped), the sub-objects, a name and a font (dropped).
    void read(ipstream& is) override;
    /// The responder block, view part version 1 and the sub-objects.
    void write(opstream& os) override;

    /// Reads and drops a font of the old form.
    static void ReadOldGFont(ipstream& is);

    G_DECLARE_META()
};
