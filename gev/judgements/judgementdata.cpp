/*
 * Reads and writes the judgements window's data directly from a work folder's XML tables. Each
 * function loads the tables it needs anew through load and returns plain structs, so no call sees
 * another call's tables. The readers tolerate missing fields through intOf, textOf and lookupText,
 * which give 0 or an empty string instead. The two writes go through board code: SaveJudgement
 * through a one-cell judgement sheet, and SaveLetterCode through a ScopedSave over the letter
 * file. Texts pass through ToEditorText when read and ToStoredText when saved.
 */
#include "gev/judgements/judgementdata.h"

#include "gev/board/pagesheets.h"
#include "gev/board/scopedsave.h"
#include "gev/classdata/averages.h"
#include "gev/classdata/dunUSGConst.h"
#include "gev/classdata/workfolder.h"

#include "platform/datapacket/error.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace judgements {

namespace {

// Every reader goes through here; classdata::workFilePath resolves the name inside the work
// folder.
dpk::Table load(const QString& folder, const QString& name) {
    dpk::Table t;
    t.loadFromFile(classdata::workFilePath(folder, name));
    return t;
}

// Reads the current row; a field the table lacks gives 0 rather than an error.
int intOf(const dpk::Table& t, QStringView field) { return t.hasField(field) ? int(t.field(field).asInt()) : 0; }

QString textOf(const dpk::Table& t, QStringView field) {
    return t.hasField(field) ? t.field(field).asString() : QString();
}

// Only the result field is checked; the key fields go to lookup as they are.
QString lookupText(const dpk::Table& t, const QString& keys, const QVariantList& values, const QString& field) {
    if (!t.hasField(field))
        return {};
    return t.lookup(keys, values, field).toString();
}

// Italian formatting gives the comma as decimal point, with no group separator, so 1234.5 becomes
// "1234,5".
QLocale italian() {
    QLocale l(QLocale::Italian, QLocale::Italy);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

} // namespace

// Only the first row counts. An empty table throws, naming the loaded file, or ClsSes.xml when the
// table carries no file name.
Session ReadSession(const QString& workFolder) {
    dpk::Table t = load(workFolder, QStringLiteral("ClsSes.xml"));
    if (t.isEmpty())
        throw dpk::Error(QStringLiteral("%1: nessuna sessione")
                             .arg(t.fileName().isEmpty() ? QStringLiteral("ClsSes.xml") : t.fileName()));
    t.first();
    return {intOf(t, u"iClsSesId"), intOf(t, u"iClsId"), intOf(t, u"iAnsSesDwgId"), intOf(t, u"iAnsId"),
            intOf(t, u"iSfiId")};
}

// One Student per row, in file order, with no filter and no sort.
QList<Student> ReadStudents(const QString& workFolder) {
    dpk::Table t = load(workFolder, QStringLiteral("ClsAlu.xml"));
    QList<Student> out;
    for (t.first(); !t.eof(); t.next())
        out.append({intOf(t, u"iSitId"), intOf(t, u"iAnaId"), intOf(t, u"iPstId"), textOf(t, u"sAnaCognome"),
                    textOf(t, u"sAnaNome")});
    return out;
}

// --- Judgements --------------------------------------------------------------------------

QString ToEditorText(const QString& stored) {
    // The "\r\n" pairs are replaced before lone "\r", since the other order would turn each pair
    // into two line breaks.
    QString s = stored;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// Normalizing first keeps an existing "\r\n" from becoming "\r\r\n": "a\r\nb" turns into "a\nb"
// and then back into "a\r\nb".
QString ToStoredText(const QString& edited) {
    QString s = ToEditorText(edited);
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s;
}

// Locates the row by the pair iSitId and iClsSesId. With no match, the default Judgement comes
// back: iGdzId 0 and empty text.
Judgement ReadJudgement(const QString& workFolder, int iSitId, int iClsSesId) {
    dpk::Table t = load(workFolder, QStringLiteral("ClsGdz.xml"));
    if (!t.locate(QStringLiteral("iSitId;iClsSesId"), {iSitId, iClsSesId}))
        return {};
    return {t.field(u"iGdzId").asInt(), ToEditorText(t.field(u"bGdzGiudizio").asString())};
}

// Templates come first, in the sGdtTitolo order set by the index; stored judgements follow them.
QList<ChoiceEntry> ReadChoices(const QString& workFolder, const Session& session) {
    QList<ChoiceEntry> out;
    dpk::Table templates = load(workFolder, QStringLiteral("Gdt_GdzTemplate.xml"));
    templates.setIndexFieldNames(QStringLiteral("sGdtTitolo"));
    for (templates.first(); !templates.eof(); templates.next())
        out.append({textOf(templates, u"sGdtTitolo"), ToEditorText(textOf(templates, u"bGdtGiudizio"))});

    dpk::Table students = load(workFolder, QStringLiteral("ClsAlu.xml"));
    dpk::Table sessions = load(workFolder, QStringLiteral("ClsSes.xml"));
    dpk::Table judgements = load(workFolder, QStringLiteral("ClsGdz.xml"));
    struct Entry {
        QString surname, name;
        bool other;
        ChoiceEntry choice;
    };
    std::vector<Entry> entries;
    // A judgement is skipped when its text is blank after trimming or its iSitId is not in
    // ClsAlu.xml. A successful locate leaves students on the matched row, and the names are read
    // from there.
    for (judgements.first(); !judgements.eof(); judgements.next()) {
        const QString text = textOf(judgements, u"bGdzGiudizio");
        if (text.trimmed().isEmpty())
            continue;
        const QVariant sit = judgements.field(u"iSitId").variant();
        if (!students.locate(QStringLiteral("iSitId"), sit))
            continue; // not a student of the class
        Entry e{textOf(students, u"sAnaCognome"), textOf(students, u"sAnaNome"), false, {}};
        const int ses = intOf(judgements, u"iClsSesId");
        // A judgement of another session gets that session's sSesDesc after the name, or "sessione
        // N" when the description is empty: session 7 without one gives "surname name - sessione
        // 7".
        e.other = ses != session.iClsSesId;
        e.choice.caption = e.surname + QLatin1Char(' ') + e.name;
        if (e.other) {
            const QString desc = lookupText(sessions, QStringLiteral("iClsSesId"), {ses}, QStringLiteral("sSesDesc"));
            e.choice.caption +=
                QStringLiteral(" - ") + (desc.isEmpty() ? QStringLiteral("sessione %1").arg(ses) : desc);
        }
        e.choice.text = ToEditorText(text);
        entries.push_back(std::move(e));
    }
    // Sorts by surname, then first name, both compared by locale. With equal names, this session's
    // judgement goes before the others; the stable sort keeps file order for the remaining ties.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int bySurname = QString::localeAwareCompare(a.surname, b.surname);
        if (bySurname != 0)
            return bySurname < 0;
        const int byName = QString::localeAwareCompare(a.name, b.name);
        if (byName != 0)
            return byName < 0;
        return !a.other && b.other;
    });
    for (const Entry& e : entries)
        out.append(e.choice);
    return out;
}

// Loads the sheet with a single cell (column 0, row 0) for this student, so Record(0, 0) is that
// student's judgement. The record then takes the text in stored "\r\n" form.
qint64 SaveJudgement(const QString& workFolder, const Session& session, const Student& student, const QString& text) {
    // The board's judgement sheet with one cell: this student in this session.
    board::JudgementSheet sheet({.folder = workFolder,
                                 .clsId = session.iClsId,
                                 .clsSesId = session.iClsSesId,
                                 .ansSesDwgId = session.iAnsSesDwgId});
    TRecAna who;
    who.iSitId = student.iSitId;
    who.iAnaId = student.iAnaId;
    who.iPstId = student.iPstId;
    who.sAnaCognome = student.sAnaCognome;
    who.sAnaNome = student.sAnaNome;
    sheet.Load({{.col = 0, .row = 0, .student = &who}});
    TRecGdz* record = sheet.Record(0, 0);
    record->bGdzGiudizio = ToStoredText(text);
    // The school year's start and end come from Ans.xml by the session's iAnsId. A file lacking a
    // field gives an invalid QVariant. Save receives both dates with today's date.
    const dpk::Table years = load(workFolder, QStringLiteral("Ans.xml"));
    auto year = [&](const QString& field) {
        return years.hasField(field) ? years.lookup(QStringLiteral("iAnsId"), {session.iAnsId}, field) : QVariant();
    };
    sheet.Save({.start = year(QStringLiteral("dAnsCorvexInizio")),
                .end = year(QStringLiteral("dAnsCorvexFine")),
                .today = QDate::currentDate()});
    // The key is read from the record after Save has run.
    return record->iGdzId;
}

// --- Letter codes --------------------------------------------------------------------------

QString LetterFile(const QString& workFolder, int iSfiId) {
    // Only iSfiId 1 picks "out"; every other value, 0 included, picks "outfin".
    const QString folder =
        classdata::workFilePath(workFolder, iSfiId == 1 ? QStringLiteral("out") : QStringLiteral("outfin"));
    return classdata::workFilePath(folder, QStringLiteral("AluLet.cds"));
}

dpk::Table EmptyLetterTable() {
    return dpk::Table({dpk::intField(QStringLiteral("iSitId")), dpk::stringField(QStringLiteral("Alunno"), 65),
                       dpk::stringField(QStringLiteral("Tipo"), 1)});
}

// A missing file gives an empty code without any load; a file without a Tipo field gives an empty
// code too.
QString ReadLetterCode(const QString& file, int iSitId) {
    if (!QFileInfo::exists(file))
        return {};
    dpk::Table t;
    t.loadFromFile(file);
    return lookupText(t, QStringLiteral("iSitId"), {iSitId}, QStringLiteral("Tipo"));
}

// The folder is made first because the letter file may sit in a subfolder that does not exist yet;
// a failed mkpath throws before anything is written.
void SaveLetterCode(const QString& file, const Student& student, const QString& code) {
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder))
        throw dpk::Error(QStringLiteral("%1: impossibile creare la cartella").arg(folder));
    board::ScopedSave save(file, EmptyLetterTable(), QString()); // rows keyed by the student
    // The student's old rows are removed before any row is added, so one save leaves that student
    // with at most the single new row.
    save.RemoveOwned([&](const dpk::Table& row) { return row.field(u"iSitId").asInt() == student.iSitId; });
    // The code is trimmed and upper-cased, so " a " is stored as "A". A code that is only blanks
    // counts as empty and just removes the row.
    const QString upper = code.trimmed().toUpper();
    if (!upper.isEmpty())
        save.Add([&](dpk::Table& row) {
            row.field(u"iSitId").setInt(student.iSitId);
            row.field(u"Alunno").setString(student.Name());
            row.field(u"Tipo").setString(upper);
        });
    save.Write();
}

// --- Summary -------------------------------------------------------------------------------

QString SubjectCellText(double average) {
    // Formats with up to 15 significant digits, replaces the point with the comma, then cuts to
    // five characters without rounding. For example, 7.666666666666667 becomes "7.66666666666667",
    // then "7,66666666666667", then "7,666"; 10 stays "10".
    QString text = QString::number(average, 'g', 15);
    text.replace(QLatin1Char('.'), italian().decimalPoint());
    return text.left(5);
}

// Each part is built from its own tables, and a part without matching rows stays empty.
// BuildAverageInput makes the subject-average inputs once per table, for the scope of this
// student, plan and session, and the subject loop reuses them.
Summary ReadSummary(const QString& workFolder, const Session& session, const Student& student) {
    Summary s;
    const classdata::AverageScope scope{student.iSitId, student.iPstId, session.iClsSesId};
    dpk::Table grades = load(workFolder, QStringLiteral("ClsVot.xml"));
    dpk::Table proposals = load(workFolder, QStringLiteral("ClsVtp.xml"));
    dpk::Table gradeInput = classdata::BuildAverageInput(scope, grades, workFolder);
    dpk::Table proposalInput = classdata::BuildAverageInput(scope, proposals, workFolder);
    // The student's average as every board and gevctl compute it, written "0,00".
    if (const std::optional<double> avg = classdata::StudentAverage(scope, grades, workFolder))
        s.average = italian().toString(*avg, 'f', 2);

    // Outcome.
    dpk::Table outcomes = load(workFolder, QStringLiteral("ClsFin.xml"));
    // The outcome is looked up by iSitId alone.
    s.outcome = lookupText(outcomes, QStringLiteral("iSitId"), {student.iSitId}, QStringLiteral("sStaFinDettSDesc"));

    // Credit items of this year's credit row, and the total of every year's rows.
    dpk::Table credits = load(workFolder, QStringLiteral("ClsCre.xml"));
    // Only the student's row found by iSitId supplies items, and only when it has an iCreId. That
    // key selects training links in ClsCreFrm.xml and then school links in ClsCreSco.xml, and each
    // link's description is appended in that order.
    if (credits.locate(QStringLiteral("iSitId"), student.iSitId) && !credits.field(u"iCreId").isNull()) {
        const qint64 creId = credits.field(u"iCreId").asInt();
        dpk::Table links = load(workFolder, QStringLiteral("ClsCreFrm.xml"));
        dpk::Table items = load(workFolder, QStringLiteral("Frm_Form.xml"));
        for (links.first(); !links.eof(); links.next())
            if (!links.field(u"iCreId").isNull() && links.field(u"iCreId").asInt() == creId)
                s.credits.append(lookupText(items, QStringLiteral("iFrmId"), {links.field(u"iFrmId").variant()},
                                            QStringLiteral("sFrmLDesc")));
        dpk::Table schoolLinks = load(workFolder, QStringLiteral("ClsCreSco.xml"));
        dpk::Table school = load(workFolder, QStringLiteral("Sco_Scol.xml"));
        for (schoolLinks.first(); !schoolLinks.eof(); schoolLinks.next())
            if (!schoolLinks.field(u"iCreId").isNull() && schoolLinks.field(u"iCreId").asInt() == creId)
                s.credits.append(lookupText(school, QStringLiteral("iScoId"), {schoolLinks.field(u"iScoId").variant()},
                                            QStringLiteral("sScoLDesc")));
    }
    // The total adds iCreRecup, iCrePerMedia and iCreFrmSco over every row with the student's
    // iAnaId, whatever its year. Rows 3+4+1 and 2+5+0 give 15. The total stays empty when no row
    // matches or when iAnaId is 0.
    for (credits.first(); !credits.eof(); credits.next())
        if (credits.field(u"iAnaId").asInt() == student.iAnaId && student.iAnaId != 0)
            s.creditTotal = s.creditTotal.value_or(0) +
                            int(credits.field(u"iCreRecup").asInt() + credits.field(u"iCrePerMedia").asInt() +
                                credits.field(u"iCreFrmSco").asInt());

    // Last year's debts.
    dpk::Table debts = load(workFolder, QStringLiteral("ClsDeb.xml"));
    dpk::Table studentSubjects = load(workFolder, QStringLiteral("AluMat.xml"));
    // Only rows with the student's iAnaId and the year before the session's (iAnsId - 1) count.
    // The subject name comes from AluMat.xml, or from the debt row's own sMatLDesc when that
    // lookup is empty. An iDesDedId of 0 means no outcome yet (-1); otherwise iDesSufficiente 1
    // gives 1 and anything else gives 0.
    for (debts.first(); !debts.eof(); debts.next()) {
        if (debts.field(u"iAnaId").asInt() != student.iAnaId || debts.field(u"iAnsId").asInt() != session.iAnsId - 1)
            continue;
        PreviousDebt d;
        d.materia = lookupText(studentSubjects, QStringLiteral("iMatId"), {debts.field(u"iMatId").variant()},
                               QStringLiteral("sMatLDesc"));
        if (d.materia.isEmpty())
            d.materia = textOf(debts, u"sMatLDesc");
        if (debts.field(u"iDesDedId").asInt() == 0)
            d.iSanato = -1;
        else
            d.iSanato = debts.field(u"iDesSufficiente").asInt() == 1 ? 1 : 0;
        s.debts.append(d);
    }

    // Subject rows: the study plan's subjects that the session has.
    dpk::Table plan = load(workFolder, QStringLiteral("MatRmaPst.xml"));
    // The walk over the plan follows iMatRmaPstOrdine, which fixes the order of the subject rows.
    plan.setIndexFieldNames(QStringLiteral("iMatRmaPstOrdine"));
    dpk::Table subjects = load(workFolder, QStringLiteral("ClsMat.xml"));
    subjects.setIndexFieldNames(QStringLiteral("iClsSesId;iMatRmaId;iMatRmaPstOrdine;iCmpScaOrdine"));
    dpk::Table absences = load(workFolder, QStringLiteral("ClsAss.xml"));
    // When the absence file has an iClsSesId column, the session joins the lookup key; otherwise
    // the lookup uses student and subject alone.
    const bool absencesBySession = absences.hasField(u"iClsSesId");
    auto levelText = [&](const dpk::Table& rows, int subject) {
        return rows.hasField(u"iClsSesId")
                   ? lookupText(rows, QStringLiteral("iSitId;iClsSesMatId;iClsSesId"),
                                {student.iSitId, subject, session.iClsSesId}, QStringLiteral("sValSDesc"))
                   : lookupText(rows, QStringLiteral("iSitId;iClsSesMatId"), {student.iSitId, subject},
                                QStringLiteral("sValSDesc"));
    };
    // A computed subject average wins; otherwise the level text entered in the rows is shown, or
    // nothing.
    auto cell = [&](dpk::Table& input, const dpk::Table& rows, int subject) {
        if (const std::optional<double> avg = classdata::SubjectAverage(input, subject))
            return SubjectCellText(*avg);
        return levelText(rows, subject); // nothing counts: the level as entered, or nothing
    };
    // Keeps plan rows of the student's iPstId whose subject the session has in ClsMat.xml; a
    // successful locate leaves subjects on that row for the reads that follow.
    for (plan.first(); !plan.eof(); plan.next()) {
        if (plan.field(u"iPstId").asInt() != student.iPstId)
            continue;
        if (!subjects.locate(QStringLiteral("iClsSesId;iMatRmaId"),
                             {session.iClsSesId, plan.field(u"iMatRmaId").variant()}))
            continue;
        const int subject = int(subjects.field(u"iClsSesMatId").asInt());
        SubjectRow r;
        r.materia = textOf(subjects, u"sMatLDesc");
        const QVariant absence =
            absencesBySession ? absences.lookup(QStringLiteral("iSitId;iClsSesMatId;iClsSesId"),
                                                {student.iSitId, subject, session.iClsSesId}, QStringLiteral("iValId"))
                              : absences.lookup(QStringLiteral("iSitId;iClsSesMatId"), {student.iSitId, subject},
                                                QStringLiteral("iValId"));
        // An invalid lookup result leaves the text empty, which Show turns into a null Assenze
        // field.
        r.assenze = absence.isValid() ? absence.toString() : QString();
        // The debt column looks up this year's rows (iAnsId equal to the session's), unlike the
        // debt list above, which takes last year's.
        r.debito = lookupText(debts, QStringLiteral("iAnaId;iAnsId;iMatId"),
                              {student.iAnaId, session.iAnsId, subjects.field(u"iMatId").variant()},
                              QStringLiteral("sDtdLDesc"));
        r.proposta = cell(proposalInput, proposals, subject);
        r.voto = cell(gradeInput, grades, subject);
        s.subjects.append(r);
    }
    return s;
}

// --- Notes ---------------------------------------------------------------------------------

QList<Note> ReadNotes(const QString& workFolder, int iSitId) {
    // Notes are filtered by iSitId alone, not by session, and blank ones are dropped after the
    // line-break conversion. The subject name comes from ClsMat.xml by iClsSesMatId.
    dpk::Table notes = load(workFolder, QStringLiteral("ClsNot.xml"));
    dpk::Table subjects = load(workFolder, QStringLiteral("ClsMat.xml"));
    QList<Note> out;
    for (notes.first(); !notes.eof(); notes.next()) {
        if (notes.field(u"iSitId").asInt() != iSitId)
            continue;
        const QString text = ToEditorText(textOf(notes, u"bNotNota"));
        if (text.trimmed().isEmpty())
            continue;
        out.append({lookupText(subjects, QStringLiteral("iClsSesMatId"), {notes.field(u"iClsSesMatId").variant()},
                               QStringLiteral("sMatLDesc")),
                    text});
    }
    return out;
}

} // namespace judgements
