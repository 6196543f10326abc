#pragma once

// gev's main window: the side bar of the command module, the status bar with class, session
// and school year of the work folder, the print package unpacked at creation, the forced
// choice of a work folder at the first activation, and the question before closing.

#include "gev/app/dmgevActivations.h"

#include "framework/forms/fmKrMDIMain.h"

#include <optional>

class QLabel;

class TfmgevMain : public TfmKrMDIMain {
    Q_OBJECT
public:
    // Raises EKrError when the image library is missing.
    explicit TfmgevMain(TdmgevActivations* activations, int secSleep = 2, QWidget* parent = nullptr);
    ~TfmgevMain() override;

    // The window's own 32×32 images, placed in ilLargeImages after the others.
    widgets::ImageList* ilLast;

    void Activate() override;
    // Reads the class session of the work folder once for the three panels; a damaged
    // "ClsSes.xml" empties them and says what is wrong with it.
    void UpdateStatusPanels() override;

    // Whether the first activation has been done.
    bool FirstActivationDone() const { return !m_firstActivation; }

protected:
    bool CanClose() override;

private:
    void BuildLargeImages();
    void ShowClassSession(QLabel* panel, int index);
    void UnpackPrintPackage();

    TdmgevActivations* m_activations;
    bool m_firstActivation = true;
    std::optional<TgevClassSession> m_session; // as of the last UpdateStatusPanels
};
