/*
 * Sets up the grade boards' command module: two form commands, one naming the whole-class board
 * form and one the single-student board form, and a work folder always stored with a trailing
 * separator.
 */
#include "gev/board/dmdunActivations.h"

#include "framework/commands/KrAttCommands.h"
#include "platform/files/paths.h"

TdmdunActivations::TdmdunActivations(QObject* parent)
    : QObject(parent), xafCarCls(new TKrAttForm(this)), xafCarSng(new TKrAttForm(this)) {
    setObjectName(QStringLiteral("dmdunActivations"));
    xafCarCls->setObjectName(QStringLiteral("xafCarCls"));
    xafCarCls->ClasseForm = QStringLiteral("TfmdunCarCls");
    xafCarSng->setObjectName(QStringLiteral("xafCarSng"));
    xafCarSng->ClasseForm = QStringLiteral("TfmdunCarSng");
}

// The separator is added here, so readers of WorkFolder() never need to add it.
void TdmdunActivations::SetWorkFolder(const QString& folder) { m_workFolder = files::withTrailingSeparator(folder); }
