// rpt as its users run it: a template over the data-packet files of a folder.
#include "platform/datapacket/table.h"
#include "runtool.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the rpt binary whose path is built in as RPT_PATH and returns its exit status together with
// its standard output and standard error.
ToolResult rpt(const QStringList& args) { return runTool(QStringLiteral(RPT_PATH), args); }

TEST(RptTool, TemplatesCallTheFrameworksReportFunctions) {
    QTemporaryDir dir;
    {
        using namespace dpk;
        // Builds a one-row table and saves it as alunni.xml in the temporary folder, so that
        // passing that folder with --dati lets the template's dataset "alunni" find its rows.
        Table t({intField(QStringLiteral("iVoto")), stringField(QStringLiteral("sAnaCognome"), 50)});
        t.append();
        t.field(0).setInt(8);
        t.field(1).setString(QStringLiteral("Rossi"));
        t.post();
        t.saveToFile(dir.filePath(QStringLiteral("alunni.xml")));
    }
    const QString frf = dir.filePath(QStringLiteral("voti.frf"));
    QFile f(frf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<report><dataset name="alunni"/>
      <data dataset="alunni"><band height="6">
        <text width="100" height="5">[alunni.sAnaCognome]: [KRNUMTOLETTERE(alunni.iVoto, 0)]</text>
      </band></data></report>)");
    f.close();
    // The expected text shows that KRNUMTOLETTERE turned the vote 8 into the word "otto" inside
    // the dumped band.
    const ToolResult r = rpt({frf, QStringLiteral("--dati"), dir.path(), QStringLiteral("--dump")});
    // When rpt fails, its standard error is shown to explain the status.
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("\"Rossi: otto\""))) << r.out.toStdString();
}

} // namespace
