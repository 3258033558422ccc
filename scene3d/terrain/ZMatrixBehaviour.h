// ZMatrixBehaviour: a behaviour older terrain records carry. It is read and
// never written again.
#pragma once

#include "gui/responders/GBehaviour.h"

class ZMatrixBehaviour : public GBehaviour
{
public:
    ZMatrixBehaviour();
    ~ZMatrixBehaviour() override;

    /// A version byte, then the behaviour's fields.
    void read(ipstream& is) override;
    /// Nothing.
    void write(opstream&) override {}

    G_DECLARE_META()
};
