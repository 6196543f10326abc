// "Selezione cartella": the report on the chosen folder, when it becomes current, and the
// refusal while a window is open.
#include "tavfixture.h"

#include "tav/app/dmTavAttivazioni.h"
#include "tav/app/fmTavMain.h"
#include "tav/app/fmTavParametri.h"
#include "tav/app/tavForms.h"

#include "framework/commands/KrAttCommands.h"

#include <QPushButton>
#include <QTest>
#include <QTreeView>

using tavtest::TavRoot;

namespace {

// The fixture only gives each test a fresh folder tree and a recording responder.
struct Parametri : WithKrApp, testing::Test {
    TavRoot root;
    ScriptedResponder responder;
};

} // namespace

TEST_F(Parametri, OkReportsTheFilesAndChangesTheFolderWhenOneIsThere) {
    struct Case {
        bool general, subjects;
        const char* report;
        bool becomesCurrent;
    };
    // Each case combines which files the chosen folder holds with the expected report, whose lines
    // are joined by "\r". Only when both files are missing does the report gain a blank line and a
    // closing sentence, and the current folder stay as it was.
    const Case cases[] = {
        {true, true, "File generale caricato correttamente.\rFile delle materie caricato correttamente.", true},
        {false, true,
         "File generale non presente nella cartella selezionata.\rFile delle materie caricato correttamente.", true},
        {true, false,
         "File generale caricato correttamente.\rFile delle materie non presente nella cartella selezionata.", true},
        {false, false,
         "File generale non presente nella cartella selezionata.\rFile delle materie non presente nella cartella "
         "selezionata.\r\rNessun file verrà caricato.",
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own numbered pair of folders, "prima0"/"scelta0" and so on. The
        // previous folder always holds both files.
        const QString previous = root.dataFolder(QStringLiteral("prima%1").arg(n), true, true);
        const QString chosen = root.dataFolder(QStringLiteral("scelta%1").arg(n++), c.general, c.subjects);
        SetTavDataFolder(previous);
        responder.messages.clear();
        auto* dialog = new TfmTavParametri;
        // Keeping the dialog alive after OK lets result() be read; it is deleted by hand at the
        // end of the loop.
        dialog->SetFreeOnClose(false);
        dialog->SetSelectedFolder(chosen);
        ASSERT_EQ(dialog->SelectedFolder(), chosen);
        QTest::mouseClick(dialog->bbOk, Qt::LeftButton);
        ASSERT_EQ(responder.messages.size(), 1);
        EXPECT_EQ(responder.messages[0].text, QString::fromUtf8(c.report));
        // The chosen folder becomes current if at least one file is there; otherwise the previous
        // one stays.
        EXPECT_EQ(TavDataFolder(), c.becomesCurrent ? chosen : previous);
        // OK accepts the dialog even when the folder is refused.
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        delete dialog;
    }
}

TEST_F(Parametri, FileNamesInOtherCaseAreFound) {
    const QString folder = root.dataFolder(QStringLiteral("maiuscole"), false, false);
    // Upper-case and mixed-case names, with no rows: the files are found regardless of letter
    // case, and their presence alone is enough.
    tavtest::writeRows(folder + QStringLiteral("/GENERALE.CDS"), tav::generalFields(), {});
    tavtest::writeRows(folder + QStringLiteral("/Materie.cds"), tav::subjectFields(), {});
    bool usable = false;
    // FolderReport is static and also sets usable through the pointer.
    EXPECT_EQ(TfmTavParametri::FolderReport(folder, &usable),
              QStringLiteral("File generale caricato correttamente.\rFile delle materie caricato correttamente."));
    EXPECT_TRUE(usable);
}

TEST_F(Parametri, RefusedWhileAWindowIsOpen) {
    TavRegisterForms();
    SetTavDataFolder(root.dataFolder(QStringLiteral("classe"), true, true));
    TdmTavAttivazioni dm;
    TfmTavMain main(&dm, 0);
    main.show();
    // Opening the general board gives the main window one child.
    dm.xafQuadro->Execute();
    ASSERT_EQ(main.ChildWindows().size(), 1);
    // With a child open, the folder choice is refused with a message and opens no window.
    dm.xafParametri->Execute();
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].text, QStringLiteral("Chiudere tutte le finestre prima di continuare."));
    EXPECT_EQ(main.ChildWindows().size(), 1);
    // The children are closed before main and dm go out of scope.
    main.CloseAllChildren();
}
