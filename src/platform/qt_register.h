// Each subsystem registers its windows with the registry (qt_forms.h); the
// program calls RegisterAllForms once at start.
#pragma once

namespace tavrin {

void RegisterStoreForms();
void RegisterAccessForms();
void RegisterPasswordForms();  // called by RegisterAccessForms
void RegisterEditorForms();
void RegisterViewerForms();
void RegisterSetupForms();
void RegisterShellForms();

void RegisterAllForms();

}  // namespace tavrin
