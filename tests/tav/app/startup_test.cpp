// tav's start-up on the folder of the command line, with a scripted lup: when it runs, with
// what, and what the user is told.
#include "tavfixture.h"

#include "tav/app/dmTavAttivazioni.h"
#include "tav/app/fmTavMain.h"
#include "tav/app/fmTavQuadroGen.h"
#include "tav/app/tavForms.h"

#include "framework/commands/KrAttCommands.h"

#include <QDateTime>
#include <QTextStream>

using tavtest::TavRoot;

namespace {

// Sets a file's modification time, which the start-up compares between ClsVot.xml and the data
// files. The file is opened read-write first because setFileTime acts on an open file. A failed
// ASSERT_TRUE here returns only from this helper, so the calling test goes on.
void setTime(const QString& path, const QDateTime& when) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

struct StartUp : WithKrApp, testing::Test {
    StartUp() {
        TavRegisterForms();
        // Prepared data files that the scripted lup copies into the folder it is given.
        source = root.dataFolder(QStringLiteral("prepared"), true, true);
        // The space in the folder name lets the tests check that lup gets the whole path as one
        // argument, not split into words.
        folder = root.dir.filePath(QStringLiteral("classe con spazi"));
        QDir().mkpath(folder);
        writeFile(folder + QStringLiteral("/ClsVot.xml"), "");
        // t0 is the reference time. Data files written after the fixture is built are newer than
        // ClsVot.xml. Files backdated to before t0 are older, and older files make start-up run
        // lup again.
        setTime(folder + QStringLiteral("/ClsVot.xml"), t0);
        // No test but MissingLupWithoutDataStops leaves this path unwritten; there, no lup exists
        // at all.
        lupPath = root.root + QStringLiteral("BIN/lup");
        log = root.dir.filePath(QStringLiteral("lup.log"));
    }

    static void writeFile(const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    // A lup that records its arguments, then copies the prepared files, or fails.
    void scriptLup(bool fail = false) {
        // printf reuses its format for every argument. It logs "$#" and then each argument, each
        // followed by "|", and then a newline, so each run is one log line. A folder "/t/classe
        // con spazi" logs as "1|/t/classe con spazi|".
        QByteArray script =
            "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" >> '" + log.toUtf8() + "'\necho >> '" + log.toUtf8() + "'\n";
        // The failing script writes one line to stderr and exits with status 1.
        // FailingLupIsReportedWithItsStatusAndMessage expects both of these in the first message.
        if (fail)
            script += "echo 'lup: il file ClsMat.xml non si può leggere.' >&2\nexit 1\n";
        else
            script += "cp '" + source.toUtf8() + "/generale.cds' '" + source.toUtf8() + "/materie.cds' \"$1\"\n";
        writeFile(lupPath, script);
        // The owner-execute bit is added on top of the current permissions; without it, the script
        // could not be started as a program.
        QFile(lupPath).setPermissions(QFile::permissions(lupPath) | QFileDevice::ExeOwner);
    }

    // A missing log means lup never ran, so the list is empty. SkipEmptyParts drops the empty
    // piece after the last newline, so the list has one entry per run.
    QStringList lupRuns() const {
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Starts tav as the command line does and tells which windows it opened.
    QStringList start(const QString& startFolder) {
        // Builds the main window as the command line would, with the scripted lup and the start
        // folder. It then shows and activates the window and returns the object names of the child
        // windows that start-up opened.
        TdmTavAttivazioni dm;
        TfmTavMain main(&dm, 0);
        main.LupProgram = lupPath;
        main.StartFolder = startFolder;
        main.show();
        main.Activate();
        QStringList windows;
        for (QWidget* w : main.ChildWindows())
            windows << w->objectName();
        // The data folder is read while the window and its children are still open. The children
        // are closed only after that.
        dataFolder = main.DataFolder();
        main.CloseAllChildren();
        return windows;
    }

    // The texts of every message the scripted responder received, in the order they arrived.
    QStringList texts() const {
        QStringList t;
        for (const KrMessage& m : responder.messages)
            t << m.text;
        return t;
    }

    TavRoot root;
    ScriptedResponder responder;
    const QDateTime t0{QDate(2025, 6, 10), QTime(9, 0)};
    QString source, folder, lupPath, log, dataFolder;
};

} // namespace

TEST_F(StartUp, MissingFilesRunLupOnceWithTheFolderAsOneArgumentThenTheBoard) {
    scriptLup();
    EXPECT_EQ(start(folder), QStringList({"fmTavQuadroGen"}));
    // One log line means lup ran once. "1|" means it got exactly one argument, the folder with its
    // spaces.
    EXPECT_EQ(lupRuns(), QStringList({QStringLiteral("1|%1|").arg(folder)}));
    // After lup fills the folder, that folder becomes the data folder.
    EXPECT_EQ(dataFolder, folder);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(QLatin1Char('/')).toStdString();
}

TEST_F(StartUp, FilesNewerThanTheWorkFolderAreUsedAsTheyAre) {
    scriptLup();
    // Writes both data files now, after ClsVot.xml got t0, so they count as newer and lup is not
    // run.
    root.dataFolder(QStringLiteral("classe con spazi"), true, true);
    EXPECT_EQ(start(folder), QStringList({"fmTavQuadroGen"}));
    EXPECT_TRUE(lupRuns().isEmpty());
}

TEST_F(StartUp, AGradeSavedAfterTheExtractionRunsLupAgain) {
    scriptLup();
    root.dataFolder(QStringLiteral("classe con spazi"), true, true);
    // Both data files are backdated 60 s before ClsVot.xml, so they count as stale and lup runs
    // once.
    setTime(folder + QStringLiteral("/generale.cds"), t0.addSecs(-60));
    setTime(folder + QStringLiteral("/materie.cds"), t0.addSecs(-60));
    EXPECT_EQ(start(folder), QStringList({"fmTavQuadroGen"}));
    EXPECT_EQ(lupRuns().size(), 1);
}

TEST_F(StartUp, FailingLupIsReportedWithItsStatusAndMessage) {
    scriptLup(true);
    EXPECT_EQ(start(folder), QStringList({"fmTavQuadroGen"}));
    // The first message comes from the lup failure and the second from the board that then finds
    // nothing to load.
    ASSERT_EQ(texts().size(), 2);
    // Lup's exit status and its stderr line are joined by two carriage returns.
    EXPECT_EQ(texts()[0], QStringLiteral("Estrazione dei dati non riuscita: codice di uscita 1.\r\rlup: il file "
                                         "ClsMat.xml non si può leggere."));
    // The board then says that nothing could be loaded.
    EXPECT_EQ(texts()[1], QStringLiteral("File non caricato correttamente. Controllare i parametri impostati."));
}

TEST_F(StartUp, MissingLupWithoutDataStops) {
    // scriptLup is not called, so BIN/lup is absent, and the folder has no data files. Start-up
    // stops with one message and opens no window.
    EXPECT_TRUE(start(folder).isEmpty());
    EXPECT_EQ(texts(), QStringList({"Impossibile proseguire. Programma di estrazione dati non trovato."}));
}

TEST_F(StartUp, NoArgumentLeavesTheChoiceToTheUser) {
    scriptLup();
    // An empty string stands for a missing argument. Start-up opens nothing, runs nothing and says
    // nothing.
    EXPECT_TRUE(start(QString()).isEmpty());
    EXPECT_TRUE(lupRuns().isEmpty());
    EXPECT_TRUE(dataFolder.isEmpty());
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(StartUp, AnArgumentThatIsNoFolderIsReported) {
    scriptLup();
    // This path under the temporary directory is never created. Start-up reports it without
    // running lup.
    const QString missing = root.dir.filePath(QStringLiteral("manca"));
    EXPECT_TRUE(start(missing).isEmpty());
    EXPECT_TRUE(lupRuns().isEmpty());
    EXPECT_TRUE(dataFolder.isEmpty());
    EXPECT_EQ(texts(),
              QStringList({QStringLiteral("La cartella \"%1\" non esiste o non è una cartella.").arg(missing)}));
}

TEST_F(StartUp, SideBarPagesAndCommands) {
    TdmTavAttivazioni dm;
    QStringList pages;
    // Each page becomes "order:caption". Sorting these strings sorts by order, because every order
    // is a single digit.
    for (TKrApgPage* p : dm.findChildren<TKrApgPage*>())
        pages << QStringLiteral("%1:%2").arg(p->Order()).arg(p->Caption());
    pages.sort();
    EXPECT_EQ(pages, QStringList({"1:Quadro generale", "2:Quadri Materie", "3:Quadri debiti", "4:Stampe",
                                  "5:Strumenti / Parametri"}));
    // Extraction and update start disabled, while the general board command starts enabled.
    EXPECT_FALSE(dm.xasEstrazione->Enabled());
    EXPECT_FALSE(dm.xasAggiorna->Enabled());
    // The caption has two spaces between its words, and the test expects them literally.
    EXPECT_EQ(dm.xasEstrazione->Caption(), QStringLiteral("Estrazione  nuovi dati"));
    EXPECT_TRUE(dm.xafQuadro->Enabled());
    // The board command does not allow a second instance of its window.
    EXPECT_FALSE(dm.xafQuadro->MultipleInstance());
}
