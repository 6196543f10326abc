// The judgements window on the demo class, driven through its widgets: the student list and
// summary, what "Salva Giudizio" writes, the letter code, the question about a change not
// saved, and the texts copied into the judgement.
#include "../../framework/KrTestSupport.h"
#include "qtprinters.h"

#include "framework/dataforms/KrDBGrid.h"
#include "framework/dataforms/KrTableModel.h"
#include "gev/classdata/workfolder.h"
#include "gev/judgements/fmGevGiudizi.h"
#include "gev/judgements/frGevGiudizi.h"
#include "gev/judgements/frGevRiepGdz.h"
#include "gev/judgements/judgementdata.h"
#include "tools/mkclass/democlass.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// EXPECT_TRUE records a failed open but goes on, so the function then returns an empty array.
QByteArray judgementRow(const QString& folder, int id) {
    QFile f(classdata::workFilePath(folder, QStringLiteral("ClsGdz.xml")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QRegularExpression row(QStringLiteral("<ROW iGdzId=\"%1\"[^>]*/>").arg(id));
    return row.match(QString::fromUtf8(f.readAll())).captured(0).toUtf8();
}

int judgementRows(const QString& folder) {
    dpk::Table t;
    t.loadFromFile(classdata::workFilePath(folder, QStringLiteral("ClsGdz.xml")));
    return t.recordCount();
}

// The cells of a grid's column, as shown.
QStringList column(TKrDBGrid* grid, int c) {
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, c).data().toString();
    return out;
}

class JudgementsWindow : public ::testing::Test, public WithKrApp {
protected:
    JudgementsWindow() {
        folder = dir.path() + QStringLiteral("/5B/");
        QDir().mkpath(folder);
        mkclass::writeDemoClass(folder, {});
        window = new TfmGevGiudizi(nullptr, folder);
        // Without this, the close() in the unsaved-change test would delete the window, and the
        // destructor would delete it a second time.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(1200, 800);
        window->show();
        // Making the window active lets QTest key clicks reach the widget that has focus.
        QApplication::setActiveWindow(window);
        memo = window->frGevGiudizi->mmGiudizio;
    }
    ~JudgementsWindow() override {
        delete window; // without closing: nothing is asked
    }
    // Moving to the end makes the typing append: "Ottimo anno." and then " Davvero." give "Ottimo
    // anno. Davvero.".
    void typeInMemo(const QString& text) {
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, text);
    }
    // selectAll followed by Backspace clears the field through the keyboard, so the window sees an
    // edit even when the new code is empty.
    void typeCode(const QString& code) {
        window->edTipoLettera->setFocus();
        window->edTipoLettera->selectAll();
        QTest::keyClick(window->edTipoLettera, Qt::Key_Backspace);
        if (!code.isEmpty())
            QTest::keyClicks(window->edTipoLettera, code);
    }
    void save() { QTest::mouseClick(window->sbSalva, Qt::LeftButton); }
    // The path is fixed to "outfin", the folder LetterFile gives for the final session this window
    // opens on.
    QString letterFile() const { return folder + QStringLiteral("outfin/AluLet.cds"); }

    QTemporaryDir dir;
    QString folder;
    TfmGevGiudizi* window = nullptr;
    QPlainTextEdit* memo = nullptr;
};

TEST_F(JudgementsWindow, ListsTheStudentsAndShowsTheSummaryOfTheSelectedOne) {
    const QList<judgements::Student> students = judgements::ReadStudents(folder);
    // The combo box lists the students in the order of ReadStudents and with the same names.
    ASSERT_EQ(window->cbAlunni->count(), students.size());
    for (int i = 0; i < students.size(); ++i)
        EXPECT_EQ(window->cbAlunni->itemText(i), students[i].Name());
    EXPECT_EQ(window->cbAlunni->currentIndex(), 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Giudizio finale"));

    // Combo index = register number - 1.
    window->cbAlunni->setCurrentIndex(mkclass::kRegOnlyReligionConduct - 1);
    const TfrGevRiepGdz* summary = window->frGevRiepGdz;
    EXPECT_EQ(summary->laNome->text(), students[mkclass::kRegOnlyReligionConduct - 1].Name());
    // With nothing counted, the label shows only its prefix.
    EXPECT_EQ(summary->laMedia->text(), QStringLiteral("Media: ")); // nothing counts
    const QStringList subjects = column(summary->grMaterie, 0);
    // Column 0 holds the subject and column 2 the grade.
    const QStringList grades = column(summary->grMaterie, 2);
    const qsizetype religion = subjects.indexOf(QStringLiteral("Religione cattolica"));
    const qsizetype conduct = subjects.indexOf(QStringLiteral("Comportamento"));
    ASSERT_GE(religion, 0);
    ASSERT_GE(conduct, 0);
    EXPECT_FALSE(grades[religion].isEmpty());
    EXPECT_NE(grades[religion], QStringLiteral("0"));
    EXPECT_FALSE(grades[conduct].isEmpty());
    EXPECT_EQ(grades[0], QString()); // no grade in the first subject: an empty cell

    // Last year's debts in their colours: register 2 made good a debt in mathematics.
    window->cbAlunni->setCurrentIndex(mkclass::kRegInsufficient - 1);
    ASSERT_GE(summary->grDebiti->model()->rowCount(), 1);
    const QModelIndex debt = summary->grDebiti->model()->index(0, 0);
    EXPECT_EQ(debt.data().toString(), QStringLiteral("Matematica"));
    // A debt that was made good is shown in white on green.
    EXPECT_EQ(debt.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::green));
    EXPECT_EQ(debt.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_TRUE(summary->laEsito->isVisibleTo(window));
}

TEST_F(JudgementsWindow, SavingWritesThisSessionsJudgementOnly) {
    // The responder records every question asked; an empty list means no message box came up.
    ScriptedResponder responder;
    window->cbAlunni->setCurrentIndex(mkclass::kRegInsufficient - 1);
    EXPECT_TRUE(memo->toPlainText().startsWith(QStringLiteral("Il Consiglio di classe"))); // this session's
    const QByteArray firstTerm = judgementRow(folder, 1);
    const int rows = judgementRows(folder);
    typeInMemo(QStringLiteral(" Buon recupero."));
    EXPECT_TRUE(window->IsModified());
    save();
    EXPECT_TRUE(responder.messages.isEmpty());
    EXPECT_FALSE(window->IsModified());
    EXPECT_EQ(judgementRow(folder, 1), firstTerm);
    // The row count is unchanged, because the save updated row 2 in place.
    EXPECT_EQ(judgementRows(folder), rows);
    EXPECT_TRUE(judgementRow(folder, 2).contains("Buon recupero.")) << judgementRow(folder, 2).toStdString();

    // A student without a judgement: one new row for this session, once.
    window->cbAlunni->setCurrentIndex(0);
    EXPECT_EQ(memo->toPlainText(), QString());
    typeInMemo(QStringLiteral("Ottimo anno."));
    save();
    typeInMemo(QStringLiteral(" Davvero."));
    save();
    // Two saves of the same student add only one row.
    EXPECT_EQ(judgementRows(folder), rows + 1);
    EXPECT_EQ(judgementRow(folder, 1), firstTerm);
    const judgements::Judgement stored = judgements::ReadJudgement(folder, judgements::ReadStudents(folder)[0].iSitId,
                                                                   mkclass::classSessionId(mkclass::Session::Finale));
    EXPECT_EQ(stored.text, QStringLiteral("Ottimo anno. Davvero."));
    // The new key is rows + 1 only because the demo numbers its judgements from 1.
    EXPECT_EQ(stored.iGdzId, rows + 1);
}

TEST_F(JudgementsWindow, TheLetterCodeIsWrittenAtOnceAndOtherCodesSurvive) {
    ScriptedResponder responder;
    const QList<judgements::Student> students = judgements::ReadStudents(folder);
    // The code is typed for the student shown at start, index 0.
    typeCode(QStringLiteral("b"));
    save();
    EXPECT_EQ(judgements::ReadLetterCode(letterFile(), students[0].iSitId), QStringLiteral("B"));
    // After saving, the field shows the code in uppercase, as stored.
    EXPECT_EQ(window->edTipoLettera->text(), QStringLiteral("B"));
    EXPECT_EQ(window->LetterFile(), classdata::workFilePath(folder, QStringLiteral("outfin/AluLet.cds")));

    judgements::SaveLetterCode(letterFile(), students[4], QStringLiteral("A")); // another writer
    typeCode(QString());
    save();
    EXPECT_EQ(judgements::ReadLetterCode(letterFile(), students[0].iSitId), QString());
    EXPECT_EQ(judgements::ReadLetterCode(letterFile(), students[4].iSitId), QStringLiteral("A"));
    dpk::Table t;
    t.loadFromFile(letterFile());
    EXPECT_EQ(t.recordCount(), 1);

    // A code is read when its student is shown.
    window->cbAlunni->setCurrentIndex(4);
    EXPECT_EQ(window->edTipoLettera->text(), QStringLiteral("A"));
    EXPECT_TRUE(responder.messages.isEmpty());
}

TEST_F(JudgementsWindow, AChangeNotSavedIsAskedAboutBeforeLeavingTheStudent) {
    ScriptedResponder responder;
    const QList<judgements::Student> students = judgements::ReadStudents(folder);
    const int rows = judgementRows(folder);
    const QString question = QStringLiteral("Salvare il giudizio di %1?").arg(students[0].Name());
    struct Step {
        const char* what;
        int answer;
        int expectedIndex;
        int expectedRows;
    } steps[] = {
        {"cancel keeps the student", mrCancel, 0, rows},
        {"no drops the change", mrNo, 1, rows},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        window->cbAlunni->setCurrentIndex(0);
        typeInMemo(QStringLiteral("Testo"));
        // Old messages are cleared so that only the question raised by this switch is counted.
        responder.messages.clear();
        responder.answers = {s.answer};
        window->cbAlunni->setCurrentIndex(1);
        ASSERT_EQ(responder.messages.size(), 1);
        EXPECT_EQ(responder.messages[0].text, question);
        EXPECT_EQ(responder.messages[0].buttons, (QList<int>{mrYes, mrNo, mrCancel}));
        EXPECT_EQ(window->cbAlunni->currentIndex(), s.expectedIndex);
        // The window's own current student must follow the combo box, and on Cancel it must go
        // back to index 0 as well.
        EXPECT_EQ(window->CurrentStudent(), s.expectedIndex);
        EXPECT_EQ(judgementRows(folder), s.expectedRows);
    }

    // A code alone counts as a change; closing asks too: "Sì" saves and closes.
    window->cbAlunni->setCurrentIndex(0);
    typeCode(QStringLiteral("c"));
    responder.messages.clear();
    responder.answers = {mrCancel};
    // Cancel makes close() return false and the window stays open; the Yes that follows saves and
    // closes.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(responder.messages.size(), 1);
    responder.answers = {mrYes};
    EXPECT_TRUE(window->close());
    EXPECT_EQ(judgements::ReadLetterCode(letterFile(), students[0].iSitId), QStringLiteral("C"));
    // Only the code changed, so closing with Yes adds no judgement row.
    EXPECT_EQ(judgementRows(folder), rows);
}

TEST_F(JudgementsWindow, ChosenTextsAndNotesAreCopiedIntoTheJudgement) {
    TfrGevGiudizi* frame = window->frGevGiudizi;
    window->cbAlunni->setCurrentIndex(mkclass::kRegInsufficient - 1);
    EXPECT_FALSE(frame->PanelOpen());
    EXPECT_EQ(frame->cbGiudizi->placeholderText(), QStringLiteral("(Scegli un giudizio)"));
    // The copy button stays disabled until a judgement is chosen.
    EXPECT_FALSE(frame->sbCopiaGiudizio->isEnabled());
    QTest::mouseClick(frame->sbEspandi, Qt::LeftButton);
    EXPECT_TRUE(frame->PanelOpen());
    EXPECT_EQ(frame->sbEspandi->text(), QStringLiteral("<<"));
    // Index 0 is a template, since templates come first among the choices; the preview shows its
    // text.
    frame->cbGiudizi->setCurrentIndex(0);
    const QString chosen = frame->mmAnteprima->toPlainText();
    ASSERT_FALSE(chosen.isEmpty());
    const QString before = memo->toPlainText();
    QTest::mouseClick(frame->sbCopiaGiudizio, Qt::LeftButton);
    // The chosen text is appended after a newline, and copying also closes the panel.
    EXPECT_EQ(memo->toPlainText(), before + QLatin1Char('\n') + chosen);
    EXPECT_FALSE(frame->PanelOpen());
    EXPECT_TRUE(window->IsModified());

    // Register 2's note in mathematics.
    ASSERT_GE(frame->grNote->model()->rowCount(), 1);
    const QString subject = frame->grNote->model()->index(0, 0).data().toString();
    QTest::mouseClick(frame->sbCopiaNota, Qt::LeftButton);
    // A note is appended as the subject, a colon, a newline and then the note's text.
    EXPECT_TRUE(
        memo->toPlainText().endsWith(subject + QStringLiteral(":\nLacune nel calcolo differenziale e integrale.\n"
                                                              "Studio discontinuo; si consiglia la frequenza "
                                                              "dello sportello didattico.")))
        << memo->toPlainText().toStdString();
    frame->SetUnmodified();
}

} // namespace
