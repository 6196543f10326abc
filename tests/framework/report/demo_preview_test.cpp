// The example template of the print catalogue over the demo class, in the preview as the
// programs show it. With MS_SCREENSHOT_DIR set, the preview is also saved there as PNG.
#include "../KrTestSupport.h"

#include "framework/report/KrPreviewChooser.h"
#include "platform/datapacket/table.h"
#include "platform/files/paths.h"
#include "platform/report/engine.h"
#include "platform/report/preview/reportpreview.h"
#include "platform/report/templatereader.h"
#include "qtprinters.h"
#include "tools/mkclass/democlass.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Each data set of the template reads the table of the same name in `folder`.
void bindFolder(const rpt::Template& t, const QString& folder, rpt::DataBinding& data) {
    for (const QString& name : t.dataSets) {
        auto table = std::make_unique<dpk::Table>();
        table->loadFromFile(files::resolvePath(QDir(folder).filePath(name + QStringLiteral(".xml"))));
        data.addOwned(name, std::make_unique<rpt::TableDataSet>(std::move(table)));
    }
}

TEST(DemoPreview, ExampleTemplateOnTheDemoClass) {
    krTestApp();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    mkclass::Options options;
    options.students = 22;
    mkclass::writeDemoClass(folder.path(), options);

    auto t = rpt::loadTemplate(QStringLiteral(MS_SOURCE_DIR "/tests/platform/report/data/esempio.frf"));
    rpt::DataBinding data;
    bindFolder(*t, folder.path(), data);
    rpt::RenderOptions when;
    when.now = QDateTime(QDate(2025, 6, 12), QTime(16, 45));
    rpt::ReportPreview preview;
    preview.setDocument(rpt::render(*t, data, when));
    preview.setChooser(KrPreviewChooser());
    preview.resize(1000, 800);
    preview.show();

    // The cover counts the class; every student has a grade page entry; the cross table and
    // the shaded list follow.
    const QString dump = rpt::dumpDocument(preview.document());
    EXPECT_TRUE(dump.contains(QStringLiteral("Classe di 22 alunni"))) << qPrintable(dump.left(2000));
    EXPECT_TRUE(dump.contains(QStringLiteral("Stampato il 12 giugno 2025 alle 16:45")));
    EXPECT_TRUE(dump.contains(QStringLiteral("Quadro dei voti: alunni per materie")));
    EXPECT_TRUE(dump.contains(QStringLiteral("fill=#c0c0c0")));
    EXPECT_TRUE(dump.contains(QStringLiteral("Righe stampate: 22")));
    // Every grade names its subject in full, long names on two lines.
    EXPECT_FALSE(dump.contains(QRegularExpression(QStringLiteral("\\bdata y=\\S+ h=\\S+ x=25\\.0 \"\""))));
    EXPECT_TRUE(dump.contains(QStringLiteral("\"Scienze naturali (biologia, chimica,|scienze della Terra)\"")));
    EXPECT_GE(preview.pageCount(), 6);
    EXPECT_TRUE(preview.findChild<QAction*>(QStringLiteral("actPrint"))->isEnabled());
    EXPECT_TRUE(preview.find(QStringLiteral("Media semplice dei voti")));

    if (const QByteArray dir = qgetenv("MS_SCREENSHOT_DIR"); !dir.isEmpty()) {
        const int quadro = rpt::findText(preview.document(), QStringLiteral("Quadro dei voti")).front().page;
        for (int p : {0, 1, quadro, preview.pageCount() - 1}) {
            preview.goToPage(p);
            preview.setZoom(0.9);
            QApplication::processEvents();
            preview.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/demo-preview-%1.png").arg(p + 1));
        }
    }
}

} // namespace
