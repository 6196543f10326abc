/*
 * Builds the programs' main window and its splash. The constructor shows the splash and blocks for
 * lkMain->SecSleep seconds. The first showEvent destroys the splash and shows each manual item
 * only when its file exists. About, Manual and ReportManual route the base menu hooks to lkMain or
 * to the document viewer. Every activation maximises the window and requires lkMain->AreaType to
 * have been set.
 */
#include "framework/forms/fmKrMDIMain.h"

#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrImageLibrary.h"
#include "framework/forms/KrLink.h"
#include "framework/forms/KrShell.h"
#include "framework/params/KrRootFolder.h"

#include "platform/files/paths.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

namespace {
constexpr int kPanelBorder = 2;
}

TfmKrSplash::TfmKrSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), imSplash(new QLabel(this)) {
    setObjectName(QStringLiteral("fmKrSplash"));
    imSplash->setObjectName(QStringLiteral("imSplash"));
    const QPixmap image = KrLibraryBitmap(QStringLiteral("KRSPLASH"));
    imSplash->setPixmap(image);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPanelBorder, kPanelBorder, kPanelBorder, kPanelBorder);
    layout->addWidget(imSplash);
    // The window is the image plus the border on each side; a 400×300 image gives a fixed 404×304
    // window.
    setFixedSize(image.width() + 2 * kPanelBorder, image.height() + 2 * kPanelBorder);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

TfmKrMDIMain::TfmKrMDIMain(QWidget* parent, int secSleep) : TfmKrMDITaskBar(parent), lkMain(new TKrLink(this)) {
    lkMain->setObjectName(QStringLiteral("lkMain"));
    lkMain->SecSleep = secSleep;
    m_splash = new TfmKrSplash;
    m_splash->show();
    // Lets the splash paint before the sleep blocks the GUI thread.
    QCoreApplication::processEvents();
    // A value of 0 or less skips the wait.
    if (lkMain->SecSleep > 0)
        QThread::sleep(static_cast<unsigned long>(lkMain->SecSleep));
}

// The QPointer is null once showEvent has deleted the splash, so this deletes nothing in that
// case.
TfmKrMDIMain::~TfmKrMDIMain() { delete m_splash; }

QString TfmKrMDIMain::ReportManualPath() {
    return files::resolvePath(DocFolder() + QStringLiteral("HelpFastReport_20030708.pdf"));
}

void TfmKrMDIMain::showEvent(QShowEvent* event) {
    TfmKrMDITaskBar::showEvent(event);
    // An empty manual file name hides the item without checking the disk.
    acManuale->setVisible(!lkMain->ManualFileName.isEmpty() && QFileInfo(lkMain->ManualPath()).isFile());
    acManualeStampe->setVisible(QFileInfo(ReportManualPath()).isFile());
    // Only the first show finds a splash; the QPointer is null afterwards, so later shows delete
    // nothing.
    delete m_splash;
}

void TfmKrMDIMain::Activate() {
    TfmKrMDITaskBar::Activate();
    if (isVisible() && !isMaximized())
        setWindowState(windowState() | Qt::WindowMaximized);
    if (lkMain->AreaType == xayNone)
        throw EKrInternalError(QStringLiteral("AreaType non specificata in TKrLink.lkMain... Fallo!"));
}

void TfmKrMDIMain::About() { lkMain->Execute(this); }

void TfmKrMDIMain::Manual() { KrShowDocument(lkMain->ManualPath()); }

void TfmKrMDIMain::ReportManual() { KrShowDocument(ReportManualPath()); }
