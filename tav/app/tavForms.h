#pragma once

class TfmKrChildGen;

// Registers tav's windows under their class names, for the commands that open them.
void TavRegisterForms();

// Shows `form` maximised in the main window's area (or on its own outside it).
void TavMaximise(TfmKrChildGen& form);
