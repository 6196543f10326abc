// The report data of gev's prints over the demo class and small folders: the data sets a
// template declares, their linkage, the variables and the functions.
#include "gev/classdata/workfolder.h"
#include "gev/minutes/dmgevVrbDs.h"
#include "gev/minutes/minutesfiles.h"
#include "gev/prints/dmgevReport.h"
#include "platform/datapacket/error.h"
#include "platform/report/error.h"
#include "platform/report/templatereader.h"
#include "tools/mkclass/democlass.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The text lines of a document, each box's lines joined by a blank, in page order.
QStringList linesOf(const rpt::Document& doc) {
    QStringList out;
    for (const rpt::Page& p : doc.pages)
        for (const rpt::Box& b : p.boxes)
            if (b.kind == rpt::Box::Kind::Text)
                out << b.lines.join(QLatin1Char(' '));
    return out;
}

// A template of one data band per line: `body` holds the <data> elements.
std::unique_ptr<rpt::Template> tpl(const QString& datasets, const QString& body) {
    QString xml = QStringLiteral("<report version=\"1\" title=\"prova\"><page size=\"A4\" orientation=\"portrait\" "
                                 "left=\"10\" right=\"10\" top=\"10\" bottom=\"10\"/>");
    for (const QString& d : datasets.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        xml += QStringLiteral("<dataset name=\"%1\"/>").arg(d);
    xml += body + QStringLiteral("</report>");
    return rpt::parseTemplate(xml.toUtf8(), QStringLiteral("prova.frf"), &TdmgevReport::TemplateFunctions());
}

// One text line of 190 mm.
QString line(const QString& text) {
    return QStringLiteral("<band height=\"5\"><text width=\"190\" height=\"5\">%1</text></band>").arg(text);
}

dpk::Table load(const QString& folder, const char* file) {
    dpk::Table t;
    t.loadFromFile(classdata::workFilePath(folder, QString::fromLatin1(file)));
    return t;
}

QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rpt::Error& e) {
        return e.message();
    }
    return {};
}

// Text measuring needs a GUI application (offscreen in tests).
void ensureApp() {
    if (!QGuiApplication::instance()) {
        static int argc = 1;
        static char name[] = "prints_report_test";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
}

class DemoPrint : public ::testing::Test {
protected:
    void SetUp() override { ensureApp(); }
    void make(mkclass::Session session, int year = 5) {
        folder = dir.path() + QStringLiteral("/c%1%2").arg(int(session)).arg(year);
        QDir().mkpath(folder);
        mkclass::writeDemoClass(folder, {.session = session, .courseYear = year});
    }
    rpt::Document render(const rpt::Template& t) { return report.Render({&t}, folder); }
    QStringList print(const QString& datasets, const QString& body) { return linesOf(render(*tpl(datasets, body))); }

    QTemporaryDir dir;
    QString folder;
    TdmgevReport report;
};

TEST_F(DemoPrint, EveryGradeCellShowsTheGradeOfItsStudentSubjectAndComponent) {
    make(mkclass::Session::Finale);
    const QStringList got =
        print(QStringLiteral("cdsClsAlu cdsClsMatAss cdsClsVot"),
              QStringLiteral("<data dataset=\"cdsClsAlu\">%1<data dataset=\"cdsClsMatAss\">%2</data></data>")
                  .arg(line(QStringLiteral("#[cdsClsAlu.iSitId]")),
                       line(QStringLiteral("[cdsClsAlu.iSitId]/[cdsClsMatAss.iClsSesMatId]/[cdsClsMatAss.iCmpScaId]="
                                           "[cdsClsVot.sValSDesc]"))));
    // Expected: every grade of the file for the session's subject columns.
    const dpk::Table votes = load(folder, "ClsVot.xml");
    QHash<QString, QString> expected;
    for (int r = 0; r < votes.recordCount(); ++r)
        expected.insert(QStringLiteral("%1/%2/%3")
                            .arg(votes.stringAt(r, votes.fieldIndex(u"iSitId")),
                                 votes.stringAt(r, votes.fieldIndex(u"iClsSesMatId")),
                                 votes.stringAt(r, votes.fieldIndex(u"iCmpScaId"))),
                        votes.stringAt(r, votes.fieldIndex(u"sValSDesc")));
    ASSERT_FALSE(got.isEmpty());
    int graded = 0;
    for (const QString& l : got) {
        if (l.startsWith(QLatin1Char('#')))
            continue;
        const QString key = l.section(QLatin1Char('='), 0, 0);
        const QString value = l.section(QLatin1Char('='), 1);
        EXPECT_EQ(value, expected.value(key)) << key.toStdString();
        graded += value.isEmpty() ? 0 : 1;
    }
    EXPECT_GT(graded, 100);
}

} // namespace
