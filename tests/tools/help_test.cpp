#include "runtool.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

// Every command answers --help on standard output with status 0, with a line of its own that
// says what the command does (the first, or the second after Qt's usage line): the manual
// pages are written from that text and take their name line from there.
TEST(Help, EveryCommandSaysWhatItDoesFirst) {
    int argc = 1;
    char name[] = "help_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const struct {
        const char* path;
        int line;
        const char* summary;
    } cases[] = {
        {DPK_PATH, 0, "dpk: mostra, converte e verifica i file dei pacchetti dati (XML e binari)"},
        {GEVCTL_PATH, 0, "gevctl: controlla la cartella di lavoro di gev e ne calcola medie e crediti"},
        {LUP_PATH, 0, "lup: scrive i file dei dati delle statistiche (tav) di una cartella di lavoro"},
        {MKCLASS_PATH, 0, "mkclass: scrive una classe d'esempio completa come cartella di lavoro di gev"},
        {RPT_PATH, 0, "rpt: stampa uno o più modelli di stampa (.frf) sui file dei dati di una cartella"},
        {GEV_PATH, 1,
         "Mirello Scrutinio: lo scrutinio di fine periodo di una classe (voti, medie, crediti, debiti, esiti, "
         "giudizi, verbale e stampe)"},
        {TAV_PATH, 1,
         "Scrutinio - Statistiche: quadri, punti Z, mediane e grafici della classe di una cartella di dati"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ToolResult r = runTool(QString::fromUtf8(c.path), {QStringLiteral("--help")});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        const QStringList lines = r.out.split(QLatin1Char('\n'));
        ASSERT_GT(lines.size(), c.line + 1) << r.out.toStdString();
        EXPECT_EQ(lines[c.line], QString::fromUtf8(c.summary));
        EXPECT_TRUE(r.out.contains(QLatin1String("Uso"))) << r.out.toStdString();
    }
}
