#pragma once

// The class board opened on the demo class, in a root folder whose settings frame the
// selected row and column, colour insufficient grades and show where grades and proposals
// differ.

#include "classboard.h"

#include "framework/params/KrRootFolder.h"
#include "gev/board/dmdunActivations.h"
#include "gev/board/fmdunCarCls.h"
#include "gev/board/fmdunCarSave.h"
#include "gev/classdata/dmdunDataSets.h"
#include "platform/datapacket/table.h"
#include "tools/mkclass/democlass.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace boardtest {

// Every field of the rows of a work file whose school year (iAnsId) is not `iAnsId`, one text
// per row, in file order: what a save of this year's rows must leave as it was.
inline QStringList otherYearsRows(const QString& path, qint64 iAnsId) {
    dpk::Table t;
    t.open(path);
    QStringList rows;
    for (t.first(); !t.eof(); t.next()) {
        if (t.field(u"iAnsId").asInt() == iAnsId)
            continue;
        QStringList f;
        for (int i = 0; i < t.fieldCount(); ++i)
            f << t.field(i).asString();
        rows << f.join(QLatin1Char('|'));
    }
    return rows;
}

// The demo class and a root folder whose settings frame the selected row and column, colour
// insufficient grades and show where grades and proposals differ. Made before the modules,
// which bind the settings file of the root when they are created.
struct DemoFolders {
    QTemporaryDir dir;
    QString folder;
    explicit DemoFolders(const mkclass::Options& options = {}) {
        folder = dir.filePath(QStringLiteral("%1B").arg(options.courseYear));
        QDir().mkpath(folder);
        mkclass::writeDemoClass(folder, options);
        const QString root = dir.filePath(QStringLiteral("root/"));
        QDir().mkpath(root + QStringLiteral("ETC"));
        QFile settings(root + QStringLiteral("ETC/gevParVis.ini"));
        EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[0_0]\r\nEvRowCol=1\r\nEvInsuff=1\r\nEvContr=1\r\n");
        settings.close();
        QFile registry(dir.filePath(QStringLiteral("registry.ini")));
        EXPECT_TRUE(registry.open(QIODevice::WriteOnly));
        registry.write("[SOFTWARE\\CorvexLumbra]\r\nMainDir=" + root.toUtf8() + "\r\n");
        registry.close();
        KrSetRegistryFile(registry.fileName());
    }
};

struct DemoBoard : ::testing::Test, WithKrApp, DemoFolders {
    ScriptedResponder responder; // the taxonomy question: the default answer (load them)
    TdmdunDataSets ds;
    TdmdunActivations act;
    QPointer<TfmdunCarCls> board;

    DemoBoard() { board = boardtest::openClassBoard(ds, act, folder, QSize(1280, 720)); }
    ~DemoBoard() override {
        TfmdunCarSave::SetResponder({});
        delete board.data();
        KrSetRegistryFile(dir.filePath(QStringLiteral("nessuno.ini")));
    }

    TvikStringGrid& grades() const { return *board->frdunCarClsVot->grGrid; }
    int rowOf(int reg) const {
        for (int r = 2; r < grades().RowCount(); ++r)
            if (grades().ObjectAs<const TRecAna>(0, r)->posReg ==
                QStringLiteral("%1").arg(reg, 2, 10, QLatin1Char('0')))
                return r;
        return -1;
    }
    int columnOf(const char* userCode) const {
        for (int c = 1; c < grades().ColCount(); ++c)
            if (grades().ObjectAs<const TRecMat>(c, 0)->sMatCodUser == QLatin1String(userCode))
                return c;
        return -1;
    }
};

} // namespace boardtest
