#include "gev/board/frdunCarVot.h"

#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/KrToolBar.h"
#include "framework/forms/KrWaitCursor.h"
#include "gev/board/dmdunActivations.h"
#include "gev/board/dmdunParVis.h"
#include "gev/board/frdunEsMeCr.h"
#include "gev/board/levelcodes.h"
#include "gev/classdata/averages.h"
#include "gev/classdata/workfolder.h"
#include "platform/datapacket/error.h"
#include "platform/files/atomicfile.h"
#include "platform/files/paths.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QStyle>

#include <algorithm>
#include <tuple>

namespace {

bool hasLevels(int kind) { return kind <= tdTassonomie; }

int asInt(const dpk::Table& t, int field) {
    bool ok = false;
    const int v = t.field(field).variant().toInt(&ok);
    return ok ? v : 0;
}

// The key of a stored value: student, subject and, for the grade-like kinds, component.
struct CellKey {
    int sit, mat, cmp;
    bool operator==(const CellKey&) const = default;
};
size_t qHash(const CellKey& k, size_t seed = 0) { return qHashMulti(seed, k.sit, k.mat, k.cmp); }

// The level part of a cell record: everything but its key and its read-only mark.
template <typename Rec> auto levelOf(Rec& r) {
    return std::tie(r.iValId, r.sValSDesc, r.sValLDesc, r.iValDato, r.bValSuff, r.bValInMed);
}

// The fields of a stored value in one table (grades, proposals, taxonomies, absences, aids).
class StoredFields {
public:
    StoredFields(const dpk::Table& t, bool grades)
        : ses(t.requireField(u"iClsSesId")), sit(t.requireField(u"iSitId")), mat(t.requireField(u"iClsSesMatId")),
          cmp(grades ? t.requireField(u"iCmpScaId") : -1), key(t.requireField(u"iPKId")),
          val(t.requireField(u"iValId")), shortText(t.requireField(u"sValSDesc")),
          longText(t.requireField(u"sValLDesc")), suff(grades ? t.requireField(u"bValSuff") : -1),
          inMed(grades ? t.requireField(u"bValInMed") : -1), value(grades ? t.requireField(u"iValDato") : -1) {}

    int session(const dpk::Table& t) const { return asInt(t, ses); }
    CellKey cell(const dpk::Table& t) const { return {asInt(t, sit), asInt(t, mat), cmp >= 0 ? asInt(t, cmp) : 0}; }
    // The current row as the board holds it in a cell.
    TRecVot record(const dpk::Table& t) const {
        TRecVot v;
        v.iPKId = asInt(t, key);
        v.iValId = asInt(t, val);
        v.sValSDesc = t.field(shortText).asString().left(100);
        v.sValLDesc = t.field(longText).asString().left(250);
        if (cmp >= 0) {
            v.bValSuff = asInt(t, suff) == 1;
            v.bValInMed = asInt(t, inMed) == 1;
            v.iValDato = t.field(value).asFloat();
        }
        return v;
    }
    // Whether two records would be stored alike: absences and aids store no flags and value.
    bool sameValue(const TRecVot& a, const TRecVot& b) const {
        if (cmp >= 0)
            return levelOf(a) == levelOf(b);
        return std::tie(a.iValId, a.sValSDesc, a.sValLDesc) == std::tie(b.iValId, b.sValSDesc, b.sValLDesc);
    }
    // The first stored row of every cell of `session` (the one the board shows).
    QHash<CellKey, TRecVot> firstRecords(dpk::Table& t, int session) const {
        QHash<CellKey, TRecVot> out;
        for (t.first(); !t.eof(); t.next())
            if (this->session(t) == session && !out.contains(cell(t)))
                out.insert(cell(t), record(t));
        return out;
    }

private:
    int ses, sit, mat, cmp, key, val, shortText, longText, suff, inMed, value;
};

// A parameter of the working copy's packet, present once an edit has written the copy (a
// copy made from the saved file is the file's own bytes and has none): it names the file
// copied. A copy that has it may hold values nobody saved.
const QString kCopiaDiLavoro = QStringLiteral("COPIA_DI_LAVORO");

// The caption of a page of the class board, for the messages about its file.
QString pageCaption(int kind) {
    switch (kind) {
    case tdVoti: return QStringLiteral("Voti");
    case tdVotiProposti: return QStringLiteral("Voti proposti");
    case tdTassonomie: return QStringLiteral("Tassonomie");
    case tdAssenze: return QStringLiteral("Assenze");
    case tdAiuti: return QStringLiteral("Aiuti");
    default: return QString();
    }
}

bool isEmptyValue(const TRecVot& r) { return r.iValId == 0 && r.sValSDesc.isEmpty() && r.iValDato == 0; }

// A blank cell counts for nothing: no level, no text, no value, not in the average.
void clearValue(TRecVot& r) { levelOf(r) = std::make_tuple(0, QString(), QString(), 0.0, false, false); }

} // namespace

TfrdunCarVot::TfrdunCarVot(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* parent)
    : TfrdunCarBs(dataSets, activations, parent), frdunEsMeCr1(new TfrdunEsMeCr(dataSets)) {
    aPass = makeAction("aPass", QStringLiteral("Passaggio voti proposti a voti"),
                       QStringLiteral("Passaggio dei voti proposti a voti"), QStyle::SP_ArrowRight);
    tbDebiti = makeAction("tbDebiti", QStringLiteral("Calcola i crediti"), QStringLiteral("Calcola i crediti"),
                          QStyle::SP_FileDialogEnd);
    tbTraccia = makeAction("tbTraccia", QStringLiteral("Tracciabilità"), QStringLiteral("Colora i voti modificati"),
                           QStyle::SP_FileDialogBack);
    tbTraccia->setCheckable(true);
    xoaCustom->addSeparator();
    for (QAction* a : {aPass, tbDebiti, tbTraccia}) {
        xoaCustom->addAction(a);
        a->setVisible(false);
    }
    connect(tbTraccia, &QAction::toggled, this, [this](bool on) { cambiaTracciabilita(on); });

    // The side summary stands at the right of the grid and scrolls with it.
    AddBesideGrid(frdunEsMeCr1);
    frdunEsMeCr1->GrigliaPagina = grGrid;
    connect(frdunEsMeCr1->grDettaglio->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { grGrid->SetTopRow(frdunEsMeCr1->grDettaglio->TopRow() + 1); });
    connect(grGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (frdunEsMeCr1->isVisible())
            frdunEsMeCr1->grDettaglio->SetTopRow(grGrid->TopRow() - 1);
    });

    grGrid->OnSetEditText = [this](int col, int row, const QString& text) { testoModificato(col, row, text); };
    grGrid->OnKeyUp = [this](int key, Qt::KeyboardModifiers) { tastoRilasciato(key); };
    frdunEsMeCr1->OnAlunnoScelto = [this](int row) { scegliAlunno(row); };
}

TfrdunCarVot::~TfrdunCarVot() = default;

QString TfrdunCarVot::FileCopia(int tipoDati) {
    switch (tipoDati) {
    case tdVoti: return QStringLiteral("TmpClsVot.xml");
    case tdVotiProposti: return QStringLiteral("TmpClsVtp.xml");
    default: return QString();
    }
}

// --- Set-up --------------------------------------------------------------------------------

void TfrdunCarVot::Inizializza(int tipoDati) {
    TfrdunCarBs::Inizializza(tipoDati);
    // The class board's averages are computed from the working copy from the start. A copy
    // that still holds values a previous run of the program did not save (it was ended
    // before saving) can give them back; otherwise it is made again from the saved file.
    cdsTmp = dpk::Table();
    std::vector<ValoreNonSalvato> nonSalvati;
    if (TipoCar() == tcClasse && !FileCopia(tipoDati).isEmpty()) {
        nonSalvati = valoriNonSalvati();
        if (!nonSalvati.empty() &&
            KrMsgDlg(tipoDati == tdVoti
                         ? QStringLiteral("Sono presenti voti non salvati di una sessione precedente. Recuperarli?")
                         : QStringLiteral(
                               "Sono presenti voti proposti non salvati di una sessione precedente. Recuperarli?"),
                     kmConferma, mbYes | mbNo) != mrYes)
            nonSalvati.clear();
        if (nonSalvati.empty()) {
            RinnovaCopiaDiLavoro();
        } else {
            // The old copy stays on disk until the values are back in the cells.
            QByteArray bytes;
            cdsTmp = copiaDalFile(bytes);
        }
    }
    grGrid->SetColCount(0);
    grGrid->SetRowCount(0);
    m_ds.ResetStudyPlanCache();

    static const char* const questions[] = {
        "Confermi il salvataggio dei voti?",         "Confermi il salvataggio dei voti proposti?",
        "Confermi il salvataggio delle tassonomie?", "Confermi il salvataggio delle assenze?",
        "Confermi il salvataggio degli aiuti?",
    };
    m_domanda = QString::fromUtf8(questions[tipoDati]);
    aFormSel->setVisible(hasLevels(tipoDati));
    aPass->setVisible(tipoDati == tdVoti && m_ds.Flags.Vot != 0 && m_ds.Flags.Vtp != 0);
    aPass->setEnabled(!(TipoCar() == tcAlunno && m_act.ClassBoardOpen));

    caricaLivelli();
    impostaGriglia();
    ApplicaParametri();
    Ricarica();
    if (!nonSalvati.empty())
        recuperaValori(nonSalvati);
    AggiornaMedia(grGrid->nRowIntest());

    frdunEsMeCr1->hide();
    tbDebiti->setVisible(false);
    tbTraccia->setVisible(false);
    if (TipoCar() == tcClasse && (tipoDati == tdVoti || tipoDati == tdVotiProposti)) {
        frdunEsMeCr1->SoloVisione = tipoDati == tdVotiProposti;
        frdunEsMeCr1->Visualizza();
        frdunEsMeCr1->RidimensionaGriglia(grGrid->ShownRowHeight());
        frdunEsMeCr1->show();
        if (tipoDati == tdVoti) {
            AggiornaRiepiloghi();
            tbTraccia->setVisible(true);
        }
    }
}

void TfrdunCarVot::caricaLivelli() {
    m_livelli.clear();
    if (!hasLevels(TipoDati()))
        return;
    const bool proposals = TipoDati() == tdVotiProposti;
    const QString file = PercorsoFile(proposals ? QStringLiteral("LivVtp.xml") : QStringLiteral("LivVot_Tas.xml"));
    dpk::Table levels;
    levels.open(file);
    const int taxonomy = TipoDati() == tdTassonomie ? 1 : 0;
    const int fCmp = levels.requireField(u"iCmpScaId");
    const int fTass = levels.fieldIndex(u"iCmpScaTass");
    const int fId = levels.requireField(u"iValId");
    const int fShort = levels.requireField(u"sValSDesc");
    const int fLong = levels.requireField(u"sValLDesc");
    const int fValue = levels.requireField(u"iValDato");
    const int fSuff = levels.requireField(u"bValSuff");
    const int fInMed = levels.requireField(u"bValInMed");
    for (levels.first(); !levels.eof(); levels.next()) {
        if (!proposals && fTass >= 0 && asInt(levels, fTass) != taxonomy)
            continue;
        const QString code = levels.field(fShort).asString();
        QList<Livello>& scale = m_livelli[asInt(levels, fCmp)];
        if (std::any_of(scale.cbegin(), scale.cend(), [&](const Livello& l) { return l.sValSDesc == code; }))
            continue; // the first level with a code decides
        Livello l;
        l.iValId = asInt(levels, fId);
        l.sValSDesc = code;
        l.sValLDesc = levels.field(fLong).asString();
        l.iValDato = levels.field(fValue).asFloat();
        l.bValSuff = asInt(levels, fSuff) == 1;
        l.bValInMed = asInt(levels, fInMed) == 1;
        scale.append(l);
    }
}

// The level of a component's scale that a typed text stands for (nullptr when none).
const TfrdunCarVot::Livello* TfrdunCarVot::livello(int iCmpScaId, const QString& text) const {
    const auto it = m_livelli.constFind(iCmpScaId);
    if (it == m_livelli.constEnd())
        return nullptr;
    QStringList codes;
    for (const Livello& l : *it)
        codes << l.sValSDesc;
    const int i = board::MatchLevelCode(text, codes);
    return i < 0 ? nullptr : &it->at(i);
}

// Rows are the students; columns the subjects (with their components for the grade-like
// kinds, in a second heading row).
void TfrdunCarVot::impostaGriglia() {
    m_headings.clear();
    const THeadingList<TRecMat>* subjects = &m_ds.ClassSubjects;
    const THeadingList<TRecCmp>* components = nullptr;
    if (TipoDati() == tdVoti || TipoDati() == tdVotiProposti) {
        subjects = &m_ds.ClassGradeSubjects;
        components = &m_ds.ClassGradeComponents;
    } else if (TipoDati() == tdTassonomie) {
        subjects = &m_ds.ClassTaxonomySubjects;
        components = &m_ds.ClassTaxonomyComponents;
    }
    const int headingRows = components ? 2 : 1;
    TvikStringGrid& g = *grGrid;
    g.SetnRowIntest(headingRows);
    g.SetnColIntest(1);
    g.SetColCount(subjects->count());
    g.SetRowCount(headingRows + m_ds.Students.count() - 1);
    for (int c = 1; c < subjects->count(); ++c) {
        g.SetObjects(c, 0, Conserva(subjects->sharedRecord(c)));
        g.SetCells(c, 0, subjects->text(c));
        if (components) {
            g.SetObjects(c, 1, Conserva(components->sharedRecord(c)));
            g.SetCells(c, 1, components->text(c));
        }
    }
    for (int i = 1; i < m_ds.Students.count(); ++i) {
        const int r = headingRows + i - 1;
        g.SetObjects(0, r, Conserva(m_ds.Students.sharedRecord(i)));
        g.SetCells(0, r, m_ds.Students.text(i));
    }
}

// --- Loading -------------------------------------------------------------------------------

void TfrdunCarVot::Carica() {
    const KrWaitCursor wait;
    grGrid->SetModificato(false);
    const bool grades = hasLevels(TipoDati());

    // The session's stored values by cell; the first stored row of a cell decides.
    QHash<CellKey, TRecVot> stored;
    const QString file = scdSitDati.fileName();
    m_prima.reset();
    const dpk::Table layout = classdata::emptyWorkTable(FileDelTipo(TipoDati()));
    m_larghezza = layout.fields()[std::size_t(layout.requireField(u"sValSDesc"))].width;
    if (QFileInfo::exists(file)) {
        dpk::Table t;
        t.open(file);
        if (const int w = t.fields()[std::size_t(t.requireField(u"sValSDesc"))].width; w > 0)
            m_larghezza = w;
        stored = StoredFields(t, grades).firstRecords(t, m_ds.ClsSesId);
    } else {
        KrMsgDlg(
            QStringLiteral("Il file %1 non è nella cartella di lavoro %2.\r\rLa pagina \"%3\" si apre vuota; "
                           "i dati che vi saranno salvati formeranno un nuovo file %1.")
                .arg(QFileInfo(file).fileName(), files::withoutTrailingSeparator(Cartella()), pageCaption(TipoDati())),
            kmAvviso, mbOK);
    }

    TvikStringGrid& g = *grGrid;
    std::deque<TRecVot> records;
    m_livelliOriginali.clear();
    for (int r = g.nRowIntest(); r < g.RowCount(); ++r) {
        const TRecAna* a = StudenteRiga(r);
        QSet<int> admissible;
        if (a) {
            // Each student's own list: two students of one study plan may still differ.
            m_ds.StudentStudyPlan(a->iAnaId, m_ds.AnsId, false, m_pianoStudi,
                                  QStringLiteral("%1|%2|%3").arg(a->iAnaId).arg(m_ds.AnsId).arg(a->iPstId));
            for (const auto& entry : std::as_const(m_pianoStudi))
                admissible.insert(entry.first.toInt());
        }
        for (int c = g.nColIntest(); c < g.ColCount(); ++c) {
            const TRecMat* m = g.ObjectAs<const TRecMat>(c, 0);
            const TRecCmp* k = grades ? g.ObjectAs<const TRecCmp>(c, 1) : nullptr;
            // Admissible: the stored value, or an empty editable record; otherwise a read-only one.
            const bool admissibleCell = a && m && admissible.contains(m->id);
            TRecVot& rec = records.emplace_back(
                admissibleCell ? stored.value(CellKey{a->iSitId, m->id, k ? k->iCmpScaId : 0}, TRecVot(false))
                               : TRecVot(true));
            g.SetObjects(c, r, &rec);
            g.SetCells(c, r, rec.sValSDesc);
            m_livelliOriginali.insert({r, c}, rec.iValId);
        }
    }
    m_records.swap(records);
    g.SetModificato(false);
    g.ShowCurrentHelp(); // the records it held are gone
    g.viewport()->update();
}

// --- Validation and editing ----------------------------------------------------------------

bool TfrdunCarVot::controllaCella(int col, int row, QString* motivo) {
    if (!grGrid->IsDataCell(col, row) || !grGrid->IsValidCell(col, row))
        return true;
    TRecVot* rec = grGrid->ObjectAs<TRecVot>(col, row);
    if (rec && rec->readOnly)
        return true;
    const QString text = grGrid->Cells(col, row).trimmed();
    if (text.isEmpty())
        return true;
    auto refuse = [&](const QString& rule) {
        if (motivo)
            *motivo = QStringLiteral("Valore non ammesso: \"%1\" (%2)").arg(text, rule);
        return false;
    };
    TRecVot value;
    switch (TipoDati()) {
    case tdAssenze: {
        // No more digits than the file keeps: what is shown is what is stored.
        const int digits = m_larghezza > 0 ? std::min(m_larghezza, 9) : 9;
        int most = 9;
        for (int d = 1; d < digits; ++d)
            most = most * 10 + 9;
        bool ok = false;
        const int hours = text.toInt(&ok);
        if (!ok || hours < 0 || hours > most)
            return refuse(QStringLiteral("sono ammessi i numeri interi da 0 a %1").arg(most));
        value.iValId = hours;
        value.sValSDesc = value.sValLDesc = QString::number(hours);
        value.bValSuff = value.bValInMed = true;
        break;
    }
    case tdAiuti: {
        const int most = m_larghezza > 0 ? std::min(m_larghezza, 4) : 4;
        if (text.size() > most)
            return refuse(QStringLiteral("sono ammessi al massimo %1 caratteri").arg(most));
        value.sValSDesc = value.sValLDesc = text;
        value.bValSuff = value.bValInMed = true;
        break;
    }
    default: {
        const TRecCmp* cmp = grGrid->ObjectAs<const TRecCmp>(col, TipoCar() == tcClasse ? 1 : 0);
        const int component = cmp ? cmp->iCmpScaId : 0;
        const Livello* l = livello(component, text);
        if (!l) {
            QStringList codes;
            for (const Livello& each : m_livelli.value(component))
                codes << each.sValSDesc;
            return refuse(codes.isEmpty() ? QStringLiteral("la scala non ha livelli")
                                          : QStringLiteral("valori ammessi: %1").arg(codes.join(QLatin1Char(' '))));
        }
        value.iValId = l->iValId;
        value.sValSDesc = l->sValSDesc;
        value.sValLDesc = l->sValLDesc;
        value.iValDato = l->iValDato;
        value.bValSuff = l->bValSuff;
        value.bValInMed = l->bValInMed;
        break;
    }
    }
    if (!rec)
        return true;
    // The cell keeps its stored key; everything else comes from the value.
    const bool changed = levelOf(*rec) != levelOf(value);
    levelOf(*rec) = levelOf(value);
    if (grGrid->Cells(col, row) != rec->sValSDesc)
        grGrid->SetCells(col, row, rec->sValSDesc);
    if (changed)
        dopoModifica(col, row);
    return true;
}

void TfrdunCarVot::SelezioneCella(int col, int row, bool& canSelect) {
    canSelect = true;
    if (!grGrid->IsDataCell(col, row))
        return;
    QString motivo;
    if (!controllaCella(grGrid->Col(), grGrid->Row(), &motivo)) {
        canSelect = false;
        grGrid->ShowRefusal(motivo);
        QApplication::beep();
        return;
    }
    if (m_prima && m_prima->col == grGrid->Col() && m_prima->row == grGrid->Row())
        m_prima.reset(); // the cell's value is settled
    if (TipoCar() == tcClasse && TipoDati() == tdVoti && frdunEsMeCr1->isVisible()) {
        AggiornaRiepilogo(row);
        frdunEsMeCr1->grDettaglio->MoveTo(TfrdunEsMeCr::colEsito, row - 1);
    }
    AggiornaMedia(row);
}

void TfrdunCarVot::tastoRilasciato(int key) {
    if (key != Qt::Key_Backspace)
        return;
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    TRecVot* rec = grGrid->ObjectAs<TRecVot>(col, row);
    if (!rec || rec->readOnly || !grGrid->Cells(col, row).trimmed().isEmpty() || isEmptyValue(*rec))
        return;
    clearValue(*rec);
    grGrid->SetModificato(true);
    dopoModifica(col, row);
    grGrid->ShowCurrentHelp();
}

// The editor changed the text of a cell. However it was emptied, a blank cell counts for
// nothing at once; a text back to the one the cell had before the edit brings its value back.
void TfrdunCarVot::testoModificato(int col, int row, const QString& text) {
    TRecVot* rec = grGrid->ObjectAs<TRecVot>(col, row);
    if (!rec || rec->readOnly)
        return;
    const bool tracked = m_prima && m_prima->col == col && m_prima->row == row;
    if (tracked && text == m_prima->rec.sValSDesc) {
        const bool changed = levelOf(*rec) != levelOf(m_prima->rec);
        levelOf(*rec) = levelOf(m_prima->rec);
        m_prima.reset();
        if (changed) {
            dopoModifica(col, row);
            grGrid->ShowCurrentHelp();
        }
        return;
    }
    if (!tracked && text != rec->sValSDesc)
        m_prima = PrimaDellaModifica{col, row, *rec};
    if (text.trimmed().isEmpty() && !isEmptyValue(*rec)) {
        clearValue(*rec);
        dopoModifica(col, row);
        grGrid->ShowCurrentHelp();
    }
}

// After a cell's record changed: the working copy, the modification log, the side summary
// and the summary label follow.
void TfrdunCarVot::dopoModifica(int col, int row) {
    const bool changed = sincronizzaCopia(col, row);
    const TRecVot* rec = grGrid->ObjectAs<TRecVot>(col, row);
    if (TipoDati() == tdVoti && TipoCar() == tcClasse && rec) {
        const int original = m_livelliOriginali.value({row, col});
        if (rec->iValId != original && !cdsModifiche.contains({row, col})) {
            const TRecCmp* cmp = grGrid->ObjectAs<const TRecCmp>(col, 1);
            cdsModifiche.insert({row, col}, TdunModifica{row, col, 1, original, cmp ? cmp->iCmpScaId : 0});
        }
        if (changed)
            AggiornaRiepilogo(row);
    }
    if (row == grGrid->Row())
        AggiornaMedia(row);
    grGrid->InvalidateRow(row);
}

// Brings the working-copy row of a cell in line with the cell's record; true when the copy
// changed (it is then written at once).
bool TfrdunCarVot::sincronizzaCopia(int col, int row) {
    if (!cdsTmp.isActive())
        return false;
    const TRecVot* rec = grGrid->ObjectAs<TRecVot>(col, row);
    const TRecAna* student = StudenteRiga(row);
    if (!rec || rec->readOnly || !student)
        return false;
    const qint64 key = rec->iPKId != 0 ? rec->iPKId : ChiaveProvvisoria(col, row);
    dpk::Table& t = cdsTmp;
    auto writeLevel = [&] {
        t.field(u"iValDato").setFloat(rec->iValDato);
        t.field(u"iValId").setInt(rec->iValId);
        t.field(u"sValSDesc").setString(rec->sValSDesc);
        t.field(u"sValLDesc").setString(rec->sValLDesc);
        t.field(u"bValSuff").setInt(rec->bValSuff ? 1 : 0);
        t.field(u"bValInMed").setInt(rec->bValInMed ? 1 : 0);
    };
    t.setFiltered(false);
    const bool found = t.locate(QStringLiteral("iPKId"), key);
    bool changed = false;
    if (rec->iValId == 0) {
        if (found) {
            std::vector<dpk::Value> values(std::size_t(t.fieldCount()));
            for (int f = 0; f < t.fieldCount(); ++f)
                values[std::size_t(f)] = t.currentValue(f);
            m_righeTolte.insert(key, std::move(values));
            t.remove();
            changed = true;
        }
    } else if (const auto taken = m_righeTolte.constFind(key); !found && taken != m_righeTolte.constEnd()) {
        // The row the blank cell took out comes back as it was, with the cell's level.
        t.append();
        for (int f = 0; f < t.fieldCount() && f < int(taken->size()); ++f)
            t.setCurrentValue(f, (*taken)[std::size_t(f)]);
        writeLevel();
        t.post();
        m_righeTolte.erase(taken);
        changed = true;
    } else if (found) {
        if (t.field(u"iValDato").asFloat() != rec->iValDato || t.field(u"iValId").asInt() != rec->iValId) {
            t.edit();
            writeLevel();
            t.post();
            changed = true;
        }
    } else {
        const TRecMat* mat = grGrid->ObjectAs<const TRecMat>(col, 0);
        const TRecCmp* cmp = grGrid->ObjectAs<const TRecCmp>(col, 1);
        t.append();
        t.field(u"iPKId").setInt(key);
        t.field(u"iSitId").setInt(student->iSitId);
        writeLevel();
        t.field(u"iCmpScaId").setInt(cmp ? cmp->iCmpScaId : 0);
        t.field(u"iClsSesMatId").setInt(mat ? mat->id : 0);
        t.field(u"iClsId").setInt(m_ds.ClsId);
        t.field(u"iClsSesId").setInt(m_ds.ClsSesId);
        t.post();
        changed = true;
    }
    if (changed && !m_scritturaRinviata) {
        t.mergeChangeLog();
        t.saveToFile(t.fileName());
    }
    return changed;
}

// The saved file's rows as the working copy starts from them, bound to the copy's name,
// indexed on iPKId and marked as a working copy for the writes that edits make; `bytes`
// receives what the copy's file is to hold now (the saved file's own bytes). A saved file
// that cannot be read is reported by its own name.
dpk::Table TfrdunCarVot::copiaDalFile(QByteArray& bytes) const {
    const QString name = FileCopia(TipoDati());
    const QString saved = scdSitDati.fileName();
    dpk::Table t;
    if (QFileInfo::exists(saved)) {
        QFile f(saved);
        if (!f.open(QIODevice::ReadOnly))
            throw EKrError(QStringLiteral("Impossibile leggere il file %1: %2").arg(saved, f.errorString()));
        bytes = f.readAll();
    } else {
        bytes = classdata::emptyWorkTable(name).saveToBytes(dpk::FileForm::Xml);
    }
    t.setFileName(PercorsoFile(name)); // before loading: a new name closes the table
    t.loadFromBytes(bytes, saved);
    QList<QPair<QString, QString>> params = t.params();
    params.removeIf([](const auto& p) { return p.first == kCopiaDiLavoro; });
    params.append({kCopiaDiLavoro, FileDelTipo(TipoDati())});
    t.setParams(params);
    t.setIndexFieldNames(QStringLiteral("iPKId"));
    return t;
}

void TfrdunCarVot::RinnovaCopiaDiLavoro() {
    if (FileCopia(TipoDati()).isEmpty())
        return;
    QByteArray bytes;
    dpk::Table copy = copiaDalFile(bytes);
    files::writeFileAtomically(copy.fileName(), bytes);
    cdsTmp = std::move(copy);
    m_righeTolte.clear();
}

// What the working copy left on disk holds for the session's cells that the saved file
// does not: values typed and never saved. Nothing when there is no copy, it cannot be read,
// or no edit ever wrote it (then it is only an older copy of the file).
std::vector<TfrdunCarVot::ValoreNonSalvato> TfrdunCarVot::valoriNonSalvati() const {
    const QString copyName = PercorsoFile(FileCopia(TipoDati()));
    if (!QFileInfo::exists(copyName))
        return {};
    dpk::Table held;
    QHash<CellKey, TRecVot> kept;
    try {
        held.open(copyName);
        const auto& params = held.params();
        if (std::none_of(params.begin(), params.end(), [](const auto& p) { return p.first == kCopiaDiLavoro; }))
            return {};
        kept = StoredFields(held, true).firstRecords(held, m_ds.ClsSesId);
    } catch (const dpk::Error&) {
        return {};
    }
    QByteArray bytes;
    dpk::Table saved = copiaDalFile(bytes);
    const StoredFields fields(saved, true);
    const QHash<CellKey, TRecVot> stored = fields.firstRecords(saved, m_ds.ClsSesId);

    std::vector<ValoreNonSalvato> out;
    // In the copy's order, then the cells the copy cleared in the saved file's order.
    auto add = [&](const CellKey& k, const TRecVot& v) { out.push_back({k.sit, k.mat, k.cmp, v}); };
    const StoredFields heldFields(held, true);
    QSet<CellKey> seen;
    for (held.first(); !held.eof(); held.next()) {
        const CellKey k = heldFields.cell(held);
        if (heldFields.session(held) != m_ds.ClsSesId || seen.contains(k))
            continue;
        seen.insert(k);
        const auto it = stored.constFind(k);
        if (it == stored.constEnd() || !fields.sameValue(*it, kept.value(k)))
            add(k, kept.value(k));
    }
    for (saved.first(); !saved.eof(); saved.next()) {
        const CellKey k = fields.cell(saved);
        if (fields.session(saved) != m_ds.ClsSesId || seen.contains(k))
            continue;
        seen.insert(k);
        add(k, TRecVot());
    }
    return out;
}

// Puts values kept by the working copy back into their cells as unsaved changes: the cells
// and the page are modified, the modification log and the averages follow, and the copy
// is written once, from the saved file with these values.
void TfrdunCarVot::recuperaValori(const std::vector<ValoreNonSalvato>& valori) {
    QHash<CellKey, QPoint> where;
    const TvikStringGrid& g = *grGrid;
    for (int r = g.nRowIntest(); r < g.RowCount(); ++r) {
        const TRecAna* a = StudenteRiga(r);
        for (int c = g.nColIntest(); c < g.ColCount(); ++c) {
            const TRecMat* m = g.ObjectAs<const TRecMat>(c, 0);
            const TRecCmp* k = g.ObjectAs<const TRecCmp>(c, 1);
            if (a && m && k)
                where.insert({a->iSitId, m->id, k->iCmpScaId}, QPoint(c, r));
        }
    }
    int recovered = 0;
    {
        m_scritturaRinviata = true;
        const auto writeLater = qScopeGuard([this] { m_scritturaRinviata = false; });
        for (const ValoreNonSalvato& v : valori) {
            const QPoint at = where.value({v.iSitId, v.iClsSesMatId, v.iCmpScaId}, QPoint(-1, -1));
            TRecVot* rec = at.x() < 0 ? nullptr : grGrid->ObjectAs<TRecVot>(at.x(), at.y());
            if (!rec || rec->readOnly) // a cell the student no longer has
                continue;
            levelOf(*rec) = levelOf(v.valore);
            grGrid->SetCells(at.x(), at.y(), rec->sValSDesc);
            dopoModifica(at.x(), at.y());
            ++recovered;
        }
    }
    cdsTmp.mergeChangeLog();
    cdsTmp.saveToFile(cdsTmp.fileName());
    if (recovered > 0)
        grGrid->SetModificato(true);
    grGrid->viewport()->update();
}

std::optional<double> TfrdunCarVot::MediaStudente(const TRecAna& student) {
    if (!cdsTmp.isActive())
        return TfrdunCarBs::MediaStudente(student);
    return classdata::StudentAverage(AmbitoMedia(student), cdsTmp, Cartella());
}

void TfrdunCarVot::AggiornaRiepilogo(int row) {
    const TRecAna* student = StudenteRiga(row);
    if (!student || frdunEsMeCr1->grDettaglio->RowCount() <= 1)
        return;
    frdunEsMeCr1->ScriviMedia(row - 1, MediaStudente(*student));
}

void TfrdunCarVot::AggiornaRiepiloghi() {
    for (int r = grGrid->nRowIntest(); r < grGrid->RowCount(); ++r)
        AggiornaRiepilogo(r);
}

// A click on a row of the side summary selects its student in the grid, in the same column.
void TfrdunCarVot::scegliAlunno(int summaryRow) {
    const int row = summaryRow + 1; // the summary has one heading row, the grid two
    if (row >= grGrid->nRowIntest() && row < grGrid->RowCount())
        grGrid->MoveTo(std::max(grGrid->Col(), grGrid->nColIntest()), row);
    FocusGrid();
}

void TfrdunCarVot::cambiaTracciabilita(bool on) {
    m_act.Traceability = on;
    grGrid->viewport()->update();
    frdunEsMeCr1->grDettaglio->viewport()->update();
}

// --- Saving --------------------------------------------------------------------------------

void TfrdunCarVot::SalvaFile() {
    const KrWaitCursor wait;
    const bool grades = hasLevels(TipoDati());
    const QString file = scdSitDati.fileName();
    // Everything is done on a copy in memory and written in one atomic step at the end.
    dpk::Table t;
    if (QFileInfo::exists(file))
        t.loadFromFile(file);
    else
        t = classdata::emptyWorkTable(FileDelTipo(TipoDati()));

    const int fKey = t.requireField(u"iPKId");
    qint64 nextKey = 1;
    for (t.first(); !t.eof(); t.next())
        nextKey = std::max(nextKey, t.field(fKey).asInt() + 1);

    // The cells this board can edit. Stored rows of other cells (other sessions, subjects a
    // student does not take) are left alone.
    struct Cell {
        TRecVot* rec;
        bool blank;
    };
    QHash<CellKey, Cell> cells;
    std::vector<CellKey> order; // grid order, for the new rows
    const TvikStringGrid& g = *grGrid;
    for (int r = g.nRowIntest(); r < g.RowCount(); ++r) {
        const TRecAna* a = StudenteRiga(r);
        for (int c = g.nColIntest(); c < g.ColCount(); ++c) {
            TRecVot* rec = g.ObjectAs<TRecVot>(c, r);
            const TRecMat* m = g.ObjectAs<const TRecMat>(c, 0);
            const TRecCmp* k = grades ? g.ObjectAs<const TRecCmp>(c, 1) : nullptr;
            if (!a || !m || !rec || rec->readOnly)
                continue;
            const CellKey key{a->iSitId, m->id, k ? k->iCmpScaId : 0};
            if (!cells.contains(key))
                order.push_back(key);
            cells.insert(key, {rec, g.Cells(c, r).trimmed().isEmpty()});
        }
    }

    // A cell whose first stored row (the one the board shows) already holds its value keeps
    // that row as it is, key and dates included. The rows of every other cell go: blank
    // cells lose their value, changed cells get a new row.
    const StoredFields fields(t, grades);
    QHash<CellKey, qint64> unchanged; // cell → the key of the row that stays
    QSet<CellKey> seen;
    for (t.first(); !t.eof(); t.next()) {
        const CellKey key = fields.cell(t);
        const auto it = cells.constFind(key);
        if (fields.session(t) != m_ds.ClsSesId || it == cells.constEnd() || seen.contains(key))
            continue;
        seen.insert(key);
        const TRecVot stored = fields.record(t);
        if (!it->blank && fields.sameValue(stored, *it->rec))
            unchanged.insert(key, stored.iPKId);
    }
    t.first();
    while (!t.eof()) {
        const CellKey key = fields.cell(t);
        if (fields.session(t) == m_ds.ClsSesId && cells.contains(key) && !unchanged.contains(key))
            t.remove(); // the next row becomes current
        else
            t.next();
    }

    const QVariant start = m_ds.YearValue(m_ds.AnsId, QStringLiteral("dAnsCorvexInizio"), Cartella());
    const QVariant end = m_ds.YearValue(m_ds.AnsId, QStringLiteral("dAnsCorvexFine"), Cartella());
    const QDate today = QDate::currentDate();
    std::vector<std::pair<TRecVot*, qint64>> keys;
    for (const CellKey& key : order) {
        const Cell& cell = cells[key];
        if (const auto kept = unchanged.constFind(key); kept != unchanged.constEnd()) {
            keys.emplace_back(cell.rec, *kept);
            continue;
        }
        if (cell.blank)
            continue;
        const TRecVot& rec = *cell.rec;
        t.append();
        t.field(u"iSitId").setInt(key.sit);
        t.field(u"iClsId").setInt(m_ds.ClsId);
        t.field(fKey).setInt(nextKey);
        t.field(u"iValId").setInt(rec.iValId);
        t.field(u"sValSDesc").setString(rec.sValSDesc);
        t.field(u"sValLDesc").setString(rec.sValLDesc);
        if (grades) {
            t.field(u"bValSuff").setInt(rec.bValSuff ? 1 : 0);
            t.field(u"bValInMed").setInt(rec.bValInMed ? 1 : 0);
            t.field(u"iCmpScaId").setInt(key.cmp);
            t.field(u"iValDato").setFloat(rec.iValDato);
        }
        t.field(u"iClsSesMatId").setInt(key.mat);
        t.field(u"iClsSesId").setInt(m_ds.ClsSesId);
        t.field(u"dInsert").setDate(today);
        t.field(u"dStart").setVariant(start);
        t.field(u"dEnd").setVariant(end);
        t.post();
        keys.emplace_back(cell.rec, nextKey++);
    }
    // A page with nothing to change leaves its file as it is.
    if (t.isModified() || !QFileInfo::exists(file)) {
        t.mergeChangeLog();
        t.saveToFile(file);
    }
    // Only now that the file holds them do the cells take their keys.
    for (auto& [rec, key] : keys)
        rec->iPKId = int(key);
    grGrid->SetModificato(false);
    // The stored rows have new keys: the working copy is made again from them.
    if (cdsTmp.isActive())
        RinnovaCopiaDiLavoro();
}

void TfrdunCarVot::SolaLettura(bool on) {
    TfrdunCarBs::SolaLettura(on);
    aFormSel->setEnabled(false);
    aPass->setEnabled(!on);
}
