// Changes made on property pages as undoable steps: the catalogue's fields
// and texts of the page command and of the paste of copied page values.
// What they apply when undone and redone is still to be written; until
// then they refuse to run.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "math/Matrix3D.h"

#include <memory>

class GMetaClass;
class PEPage;
class PropertiesEditor;

class GeneralPEPageCommand : public GeneralCommand
{
public:
    /// The property page and the context layer.
    static constexpr unsigned long kUpdateMask = 0x28;

    GeneralPEPageCommand();
    ~GeneralPEPageCommand() override;
    bool execute_command() override { return false; }

    APP_ACTION_FRAME()

protected:
    GPointer editor_ref;
    PropertiesEditor* editor = nullptr;
    PropertiesEditor* editor_given = nullptr;
    const GMetaClass* handler_class = nullptr;
    GPointer object_ref;
    GObject* object = nullptr;
    GObject* object_given = nullptr;
    /// The pages before and after the change; the command's own.
    std::unique_ptr<PEPage> page_before;
    std::unique_ptr<PEPage> page_after;
    Matrix3D placement_before;
    Matrix3D placement_after;
};

/// The paste of copied page values. It has no texts of its own: those of
/// its base answer only for the base.
class CopyPastePEPageCommand : public GeneralPEPageCommand
{
public:
    CopyPastePEPageCommand();
    ~CopyPastePEPageCommand() override;

    /// Takes the page over as the page after the change.
    void set_curr_page(PEPage& page);
    void set_curr_loc_matr(const Matrix3D& matrix) { placement_after = matrix; }

    G_DECLARE_META()
};
