#include "tav/app/tavForms.h"

#include "tav/app/fmTavGraficiGen.h"
#include "tav/app/fmTavParametri.h"
#include "tav/app/fmTavQuadroGen.h"

#include "framework/forms/KrFormRegistry.h"

#include <QMdiSubWindow>

void TavRegisterForms() {
    KrRegisterForm<TfmTavQuadroGen>(QStringLiteral("TfmTavQuadroGen"));
    KrRegisterForm<TfmTavGraficiGen>(QStringLiteral("TfmTavGraficiGen"));
    KrRegisterForm<TfmTavParametri>(QStringLiteral("TfmTavParametri"));
}

void TavMaximise(TfmKrChildGen& form) {
    if (QMdiSubWindow* sub = form.SubWindow())
        sub->showMaximized();
    else
        form.setWindowState(form.windowState() | Qt::WindowMaximized);
}
