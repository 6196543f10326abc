#pragma once

// The programs' main-window base: a splash at creation held `secSleep` seconds, the manual
// items shown only when their files exist, the about box, and the area check at every
// activation.

#include "framework/forms/fmKrMDIOLBar.h"

#include <QPointer>

class QLabel;
class TKrLink;

// The borderless splash window showing "KRSPLASH" from the image library.
class TfmKrSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfmKrSplash(QWidget* parent = nullptr);
    QLabel* imSplash;
};

class TfmKrMDIMain : public TfmKrMDITaskBar {
    Q_OBJECT
public:
    // Shows the splash for `secSleep` seconds (blocking) before the window is built further.
    explicit TfmKrMDIMain(QWidget* parent = nullptr, int secSleep = 2);
    ~TfmKrMDIMain() override;

    TKrLink* lkMain;

    // Raises EKrInternalError when the program did not set lkMain's AreaType.
    void Activate() override;

    TfmKrSplash* Splash() const { return m_splash; }
    // root + "DOC/" + the report designer's manual.
    static QString ReportManualPath();

protected:
    void About() override;
    void Manual() override;
    void ReportManual() override;
    void showEvent(QShowEvent* event) override;

private:
    QPointer<TfmKrSplash> m_splash;
};
