// The command module: pages and commands with their orders, images and targets, the sorted
// pages, the work folder handed to the grade-board modules, the minutes form chosen by the
// session, and the command line of the statistics program.

#include "appfixture.h"

#include "gev/app/dmgevActivations.h"
#include "gev/board/dmdunActivations.h"
#include "gev/classdata/dmdunDataSets.h"

#include "framework/commands/KrAttCommands.h"
#include "framework/forms/KrShell.h"
#include "framework/params/KrCPar.h"
#include "framework/params/KrINIFile.h"

#include "qtprinters.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

// Base classes are built before members, so whatever WithKrApp sets up is already there when
// GevRoot writes a fresh registry file and clears the global work folder and phases. Every test
// therefore starts with no work folder chosen.
struct Activations : WithKrApp, testing::Test {
    apptest::GevRoot root;
};

// Reduces a page's command list to object names so a whole page can be compared with one
// QStringList in order; an empty page gives an empty list.
QStringList names(const QList<TKrCustomAtt*>& commands) {
    QStringList list;
    for (const TKrCustomAtt* c : commands)
        list.append(c->objectName());
    return list;
}

TEST_F(Activations, PagesInSideBarOrderWithTheirCommands) {
    TdmgevActivations dm;
    struct PageRow {
        TKrApgPage* page;
        const char* caption;
        int order;
        bool sorted;
        QStringList commands;
    };
    // Orders are compared as numbers, not positions: the folder page has 8 although it is the
    // seventh row. Sorted is true only for Valutazione and Verbali.
    const PageRow pages[] = {
        {dm.xpgVal, "Valutazione", 0, true, {"xafCarCls", "xafCarSng", "xafGiudizi"}},
        {dm.xpgControlli, "Recuperi / Esiti", 1, false, {"xafRecuperi", "xafSngRec", "xafEsiti"}},
        {dm.xpgRicognizione, "Ricognizione", 2, false, {"xafRicognizione"}},
        {dm.xpgVerbali, "Verbali", 3, true, {"xafPrepVerbali", "xafWizVerbale"}},
        {dm.xpgStatistiche, "Statistiche", 4, false, {"xasStatistiche"}},
        {dm.xpgStampe, "Stampe", 5, false, {"xafStampe"}},
        {dm.xpgUtil, "Scelta classe", 8, false, {"xafWDir"}},
    };
    for (const PageRow& row : pages) {
        // Labels each failure with the page caption; otherwise every row would report the same
        // source line.
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(row.page->Caption(), QString::fromUtf8(row.caption));
        EXPECT_EQ(row.page->Order(), row.order);
        EXPECT_EQ(row.page->Sorted(), row.sorted);
        EXPECT_TRUE(row.page->InMenu());
        EXPECT_TRUE(row.page->Visible());
        EXPECT_TRUE(row.page->Enabled());
        EXPECT_EQ(row.page->ImageIndex(), -1);
        // The comparison keeps list order. On the unsorted Recuperi page xafSngRec comes before
        // xafEsiti even though its order (30) is higher than xafEsiti's (20) below.
        EXPECT_EQ(names(row.page->Commands()), row.commands);
    }
}

TEST_F(Activations, CommandsWithCaptionsOrdersImagesAndTargets) {
    TdmgevActivations dm;
    struct CommandRow {
        TKrAttForm* command;
        const char* caption;
        int order;
        int image;
        const char* form;
        bool modal;
    };
    // The two class-board commands live in the grade-board module reached through
    // dunActivations(); all the others are members of this module. Orders count within a page, so
    // 10 and 30 each appear twice.
    const CommandRow rows[] = {
        {dm.dunActivations().xafCarCls, "Intera classe", 0, 0, "TfmdunCarCls", false},
        {dm.dunActivations().xafCarSng, "Singolo alunno", 2, 1, "TfmdunCarSng", false},
        {dm.xafGiudizi, "Giudizio", 4, 12, "TfmGevGiudizi", false},
        {dm.xafRecuperi, "Recuperi per classe", 10, 18, "TfmGevRec", false},
        {dm.xafSngRec, "Singolo alunno", 30, 16, "TfmGevSngRec", false},
        {dm.xafEsiti, "Esiti per classe", 20, 17, "TfmGevEsitiRec", false},
        {dm.xafRicognizione, "Ricognizione", 30, 6, "TfmzorRicognizione", false},
        {dm.xafPrepVerbali, "Preparazione", 10, 7, "TfmgevVerbale", false},
        {dm.xafWizVerbale, "Organizzazione allegati", 20, 19, "TfmGevWizVerbale", true},
        {dm.xafStampe, "Stampe", 1, 11, "TfmGevStampe", false},
        {dm.xafWDir, "Scelta Classe", 10, 9, "TfmgevWDir", true},
    };
    for (const CommandRow& row : rows) {
        SCOPED_TRACE(row.command->objectName().toStdString());
        EXPECT_EQ(row.command->Caption(), QString::fromUtf8(row.caption));
        EXPECT_EQ(row.command->Order(), row.order);
        EXPECT_EQ(row.command->ImageIndex(), row.image);
        // ClasseForm is the registered class name of the form the command opens; the later tests
        // register stub factories under these names. Only the minutes wizard and the folder choice
        // are modal.
        EXPECT_EQ(row.command->ClasseForm, QString::fromUtf8(row.form));
        EXPECT_EQ(row.command->ModalForm, row.modal);
        EXPECT_EQ(row.command->HelpContext(), -1);
        EXPECT_FALSE(row.command->MultipleInstance());
        EXPECT_TRUE(row.command->ShortCut().isEmpty());
        EXPECT_TRUE(row.command->Visible());
        EXPECT_TRUE(row.command->Enabled());
    }
    // Checked here because the class-board commands above behave according to this module's mode.
    EXPECT_EQ(dm.dunActivations().Mode(), QStringLiteral("Scrutinio"));

    EXPECT_EQ(dm.xasStatistiche->Caption(), QStringLiteral("Statistiche"));
    EXPECT_EQ(dm.xasStatistiche->Order(), 10);
    EXPECT_EQ(dm.xasStatistiche->ImageIndex(), 10);
    // root.root already ends in '/', so the path is the root joined directly with BIN/tav. The
    // path is set even though no program exists at it yet.
    EXPECT_EQ(dm.xasStatistiche->ProgramPath(), root.root + QStringLiteral("BIN/tav"));
    EXPECT_FALSE(dm.xasStatistiche->WaitEndOfProcess);
}

// Each check uses a freshly built module. The inner block destroys the first module before the
// script is written and the second one is made.
TEST_F(Activations, StatisticsIsEnabledOnlyWhileTheProgramExists) {
    {
        TdmgevActivations dm;
        EXPECT_FALSE(dm.xasStatistiche->Enabled());
    }
    // writeText creates BIN if needed and fails fatally when the file cannot be opened;
    // ASSERT_NO_FATAL_FAILURE stops the test at that point.
    ASSERT_NO_FATAL_FAILURE(apptest::writeText(root.root + QStringLiteral("BIN/tav"), "#!/bin/sh\n"));
    TdmgevActivations dm;
    EXPECT_TRUE(dm.xasStatistiche->Enabled());
}

TEST_F(Activations, TheWorkFolderReachesTheGradeBoardModulesAndTheSettingsFile) {
    // classFolder returns a path with a trailing '/', so the expectations compare it unchanged.
    // `other` below has no slash and comes back from every getter with one added.
    const QString folder = root.classFolder(QStringLiteral("5A"), QStringLiteral("5A"), 2, 242);
    root.setWorkFolder(folder);
    TdmgevActivations dm;
    EXPECT_EQ(dm.WorkFolder(), folder);
    EXPECT_EQ(dm.dunActivations().WorkFolder(), folder);
    EXPECT_EQ(dm.dunDataSets().WorkFolder(), folder);
    EXPECT_EQ(dm.xIniFile->FileName(), folder + QStringLiteral("Info.ini"));
    EXPECT_EQ(GevWorkFolder(), folder);

    const QString other = root.dir.filePath(QStringLiteral("altra"));
    // One call reaches all four places: both board modules, the name of Info.ini, and the global
    // GevWorkFolder.
    dm.SetWorkFolder(other);
    EXPECT_EQ(dm.dunActivations().WorkFolder(), other + QLatin1Char('/'));
    EXPECT_EQ(dm.dunDataSets().WorkFolder(), other + QLatin1Char('/'));
    EXPECT_EQ(dm.xIniFile->FileName(), other + QStringLiteral("/Info.ini"));
    EXPECT_EQ(GevWorkFolder(), other + QLatin1Char('/'));
    // Written at once: a new module reads it back.
    TdmgevActivations again;
    EXPECT_EQ(again.WorkFolder(), other + QLatin1Char('/'));
}

TEST_F(Activations, TheWorkFolderIsReadOnceAndChangesOnlyThroughTheProgram) {
    const QString chosen = root.classFolder(QStringLiteral("5A"), QStringLiteral("5A"), 2, 242);
    const QString other = root.classFolder(QStringLiteral("4B"), QStringLiteral("4B"), 1, 241);
    root.setWorkFolder(chosen);
    TdmgevActivations dm;
    ASSERT_EQ(dm.WorkFolder(), chosen);
    // Another program (or a second gev) writes the settings file underneath.
    root.setWorkFolder(other);
    EXPECT_EQ(dm.WorkFolder(), chosen);
    bool go = true;
    // BeforeExecute gets the sender and a bool by reference that it may clear to cancel the run.
    // Both hooks here must build on the 5A folder read at construction, not the rewritten file.
    dm.xasStatistiche->BeforeExecute(dm.xasStatistiche, go);
    EXPECT_EQ(dm.xasStatistiche->Param, TdmgevActivations::TavParameter(chosen));
    dm.xafPrepVerbali->BeforeExecute(dm.xafPrepVerbali, go);
    // The minutes form follows the session's iSfiId: 5A was made with 2 and 4B with 1. The session
    // test below maps 2 to the final form.
    EXPECT_EQ(dm.xafPrepVerbali->ClasseForm, QStringLiteral("TfmgevVerbaleFinale")); // 5A is final, 4B is not
    // The program's own choice is stored and used.
    dm.SetWorkFolder(other);
    EXPECT_EQ(dm.WorkFolder(), other);
}

// "classi/../5A" resolves against the current directory at the call and collapses to root.dir/5A/;
// the folder classi never has to exist. The stored value, the global and the settings file all
// keep the absolute form.
TEST_F(Activations, ARelativeFolderIsStoredAsAnAbsolutePath) {
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root.dir.path()));
    TdmgevActivations dm;
    dm.SetWorkFolder(QStringLiteral("classi/../5A"));
    // Restored straight after the only call that depends on it, so later expectations and tests
    // run in the usual directory.
    QDir::setCurrent(before);
    const QString absolute = root.dir.filePath(QStringLiteral("5A/"));
    EXPECT_EQ(dm.WorkFolder(), absolute);
    EXPECT_EQ(GevWorkFolder(), absolute);
    TdmgevActivations again; // from the settings file
    EXPECT_EQ(again.WorkFolder(), absolute);
}

// One module serves every step, so each step starts from the choice the previous one left. sfi 2
// picks the final minutes form and 1 the ordinary one, and the command is never cancelled.
TEST_F(Activations, PreparationOpensTheMinutesOfTheSession) {
    TdmgevActivations dm;
    struct Step {
        const char* folder; // nullptr: a folder without "ClsSes.xml"
        int sfi;
        const char* form;
    };
    const Step steps[] = {
        {nullptr, 0, "TfmgevVerbale"}, // nothing to read: the first choice
        {"finale", 2, "TfmgevVerbaleFinale"},
        {nullptr, 0, "TfmgevVerbaleFinale"}, // the last choice stays
        {"intermedia", 1, "TfmgevVerbale"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.form);
        // nullptr selects "vuota", a folder that is never created, so there is no ClsSes.xml to
        // read.
        dm.SetWorkFolder(s.folder ? root.classFolder(QString::fromUtf8(s.folder), QStringLiteral("5A"), s.sfi, 1)
                                  : root.dir.filePath(QStringLiteral("vuota")));
        bool go = true;
        dm.xafPrepVerbali->BeforeExecute(dm.xafPrepVerbali, go);
        EXPECT_TRUE(go);
        EXPECT_EQ(dm.xafPrepVerbali->ClasseForm, QString::fromUtf8(s.form));
    }
}

// The trailing '/' is dropped and the rest is wrapped in double quotes, except that the root "/"
// keeps its only character. Example: "/home/scuola/Classe 5A/" becomes "\"/home/scuola/Classe
// 5A\"", and KrSplitParameters turns that back into exactly one argument despite the space.
TEST_F(Activations, StatisticsGetsTheFolderInQuotesAsOneArgument) {
    struct Case {
        const char* folder;
        const char* parameter;
        QStringList arguments;
    };
    const Case cases[] = {
        {"/", "\"/\"", {"/"}},
        {"/home/scuola/classi/5A/", "\"/home/scuola/classi/5A\"", {"/home/scuola/classi/5A"}},
        {"/home/scuola/Classe 5A/", "\"/home/scuola/Classe 5A\"", {"/home/scuola/Classe 5A"}},
    };
    TdmgevActivations dm;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(TdmgevActivations::TavParameter(QString::fromUtf8(c.folder)), QString::fromUtf8(c.parameter));
        dm.SetWorkFolder(QString::fromUtf8(c.folder));
        bool go = true;
        dm.xasStatistiche->BeforeExecute(dm.xasStatistiche, go);
        EXPECT_TRUE(go);
        EXPECT_EQ(dm.xasStatistiche->Param, QString::fromUtf8(c.parameter));
        // A round trip: whatever the hook writes into Param must split back into the single
        // unquoted folder.
        EXPECT_EQ(KrSplitParameters(dm.xasStatistiche->Param), c.arguments);
    }
}

// A folder name that itself contains a double quote cannot be wrapped in quotes. BeforeExecute
// clears go and reports once through the responder, which records messages instead of showing
// dialogs.
TEST_F(Activations, StatisticsRefusesAFolderItCannotQuote) {
    ScriptedResponder responder;
    TdmgevActivations dm;
    dm.SetWorkFolder(QStringLiteral("/home/scuola/la \"5A\"/"));
    bool go = true;
    dm.xasStatistiche->BeforeExecute(dm.xasStatistiche, go);
    EXPECT_FALSE(go);
    ASSERT_EQ(responder.messages.size(), 1);
    // Only a key word of the message is checked, not its whole text.
    EXPECT_TRUE(responder.messages[0].text.contains(QStringLiteral("virgolette")));
}

} // namespace
