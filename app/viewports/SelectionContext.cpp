#include "app/viewports/SelectionContext.h"

APP_ACTION_IMPLEMENT(SelectionContext, BaseViewportContext)
APP_ACTION_IMPLEMENT_HELP(SelectionContext, 40102)

SelectionContext::SelectionContext() = default;

SelectionContext::~SelectionContext() = default;
