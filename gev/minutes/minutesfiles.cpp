/*
 * Declares, once for each kind of meeting, the fixed list of files the minutes leave in the
 * meeting's output folder, and answers lookups on that list. Each file's name, its fields parsed
 * from "name:type" specs by FieldList, its sort index, its role and its (report, dataset) pairs go
 * into an OutputFile. termFiles and finalFiles build the two lists. OutputContract keeps each list
 * in a function-local static, so FindOutputFile, EmptyOutputTable and the writers all read the
 * same entries. The folder helpers map the meeting to "out" or "outfin" under the work folder.
 */
#include "gev/minutes/minutesfiles.h"

#include "gev/classdata/workfolder.h"
#include "platform/datapacket/error.h"

namespace minutes {
namespace {

using classdata::FieldList;

// The grade columns of the minutes: 100 wide, since the long text of a grade may be longer
// than a short column and a template reads the columns by name.
const char* const kGrades = "Cmp1:s100, Cmp2:s100, Cmp3:s100, Cmp4:s100, Cmp5:s100, Cmp6:s100, Cmp7:s100";
// Column titles matching the seven grade columns of kGrades one to one, used alone by the MatCmp
// files.
const char* const kGradeTitles = "Cmp1Desc:s100, Cmp2Desc:s100, Cmp3Desc:s100, Cmp4Desc:s100, Cmp5Desc:s100, "
                                 "Cmp6Desc:s100, Cmp7Desc:s100";

// Concatenates the parsed fields of each spec in the order given, without removing repeated names.
// For example, the riepmat spec gives 5 fields, then the 7 of kGrades, then Gruppo, for 13 in all.
std::vector<dpk::FieldDef> join(std::initializer_list<const char*> parts) {
    std::vector<dpk::FieldDef> out;
    for (const char* part : parts) {
        std::vector<dpk::FieldDef> more = FieldList(part);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

// Builds one entry. `datasets` is a flat list read two at a time as (report, dataset). An odd last
// element gets an empty dataset. {"frdCondUn", "CDSCondUn", "", "cdsCondotta"} gives two pairs,
// and the second has an empty report name. Index and role default to "" and Report.
OutputFile file(const char* name, std::vector<dpk::FieldDef> fields, std::initializer_list<const char*> datasets,
                const char* index = "", FileRole role = FileRole::Report) {
    OutputFile f;
    f.name = QString::fromUtf8(name);
    f.fields = std::move(fields);
    f.index = QString::fromUtf8(index);
    f.role = role;
    // Each pass of the loop takes up to two elements, so `it` advances twice per pair.
    const auto* it = datasets.begin();
    while (it != datasets.end()) {
        const QString report = QString::fromUtf8(*it++);
        const QString dataset = it != datasets.end() ? QString::fromUtf8(*it++) : QString();
        f.datasets.append({report, dataset});
    }
    return f;
}

// A working file is the window's own state, with no report dataset.
OutputFile working(const char* name, std::vector<dpk::FieldDef> fields, const char* index = "") {
    return file(name, std::move(fields), {}, index, FileRole::Working);
}

// The term meeting's files. OutputContract hands this vector out in this order, so the position of
// an entry is the order in which it is saved.
std::vector<OutputFile> termFiles() {
    std::vector<OutputFile> v;
    // The window's own state.
    v.push_back(working("DUNListaDoc.xml", FieldList("N:i, Nome Docente:s65, Materia:s100"), "N"));
    v.push_back(working("DUNListaDocAss.xml",
                        FieldList("Nome Docente:s65, Materia:s250, Nome Sostituto:s65, Materie:m"), "Nome Docente"));
    v.push_back(working("DUNAluRiep.xml",
                        FieldList("iAnaId:i, iSitId:i, Alunno:s65, Media:r, Condotta:i, Nota:m, U:s1, M:s1, F:i, C:i, "
                                  "Rel.:s2, Ed.F.:s2, Insuff.:s1, L:s1, Gruppi:s1"),
                        "Alunno"));
    // Per-subject grade summary: 5 key fields, the 7 grade columns, then Gruppo.
    v.push_back(working("riepmat.cds", join({"iSitId:i, Nome Alunno:s65, iClsSesMatId:i, Materia:s100, bMatSuff:l",
                                             kGrades, "Gruppo:i"})));
    v.push_back(working("riepmatcmp.cds", FieldList("Componente:s4, iCmpScaId:i, sCmpScaDesc:s100")));
    // Ora and OraFine are 20 wide here but 8 wide in the final meeting's datigen.cds.
    v.push_back(file("datigen.cds",
                     FieldList("Giorno:s2, Mese:s2, Anno:s4, AnnoScol:s9, Ora:s20, Classe:s100, Coordinatore:s65, "
                               "Verbalizzante:s65, Presiede:s65, OraFine:s20, NVerbale:s20"),
                     {"frdDatiGen", "CDSDatiGen"}, "", FileRole::Both));
    v.push_back(file("andamento.xml", FieldList("Andamento:m, Campo1:m, Campo2:m"), {"frDAndamento", "CDSAndamento"},
                     "", FileRole::Both));
    // Read by the templates.
    v.push_back(file("doc.cds", FieldList("Nome Docente:s65, Materia:s100"), {"frdDoc", "CDSDoc"}));
    v.push_back(file("docass.cds", FieldList("Nome Docente:s65, Materia:s250, Nome Sostituto:s65"),
                     {"frdDocAss", "CDSDocAss"}));
    // Ordered by student name when printed. debiti.cds, written from the same students, has no
    // index.
    v.push_back(file("condottauna.cds",
                     FieldList("Nome Alunno:s65, Voto Condotta:s100, Motivazioni:m, iValOrdinamento:i"),
                     {"frdCondUn", "CDSCondUn"}, "Nome Alunno"));
    v.push_back(file("condottamag.cds",
                     FieldList("Nome Alunno:s65, Voto Condotta:s100, iValOrdinamento:i, Motivazioni:m, Favorevoli:i, "
                               "Contrari:i"),
                     {"frdCondMag", "CDSCondMag"}, "Nome Alunno"));
    v.push_back(file("debiti.cds", FieldList("iAnaId:i, Materia:s100, Tipo:s100, Esito:s100, Note:m"),
                     {"frdDebiti", "CDSDebiti"}));
    v.push_back(file("aludeb.cds", FieldList("iAnaId:i, Alunno:s65"), {"frdAluDeb", "CDSAluDeb"}));
    v.push_back(file("AluLet.cds", FieldList("iSitId:i, Alunno:s65, Tipo:s1"), {"frdAluLet", "CDSAluLet"}));
    v.push_back(file("Alu.cds", FieldList("iSitId:i, Nome Alunno:s65"), {"frDAlunni", "CDSAlunni"}));
    v.push_back(
        file("AluSuf.cds", FieldList("Nome Alunno:s65, Media Voti:r, Condotta:r"), {"frdalusuff", "CDSAlusuff"}));
    v.push_back(file("AluIns.cds", FieldList("iSitId:i, Nome Alunno:s65"), {"frdAluIns", "CDSAluIns"}));
    v.push_back(file("AluVot.cds",
                     join({"iSitId:i, iClsSesMatId:i, iMatId:i, Materia:s100, bMatSuff:l", kGrades, "Assenze:i"}),
                     {"frDAluVot", "CDSAluVot"}));
    v.push_back(file("AluVotIns.cds", join({"iSitId:i, iClsSesMatId:i, Materia:s100", kGrades, "Assenze:i"}),
                     {"frdAluVotIns", "CDSAluVotIns"}));
    v.push_back(
        file("AluNote.cds", FieldList("iSitId:i, iClsSesMatId:i, Materia:s100, Nota:m"), {"frdAluNote", "CDSAluNote"}));
    v.push_back(file("AluGdz.cds", FieldList("iSitId:i, Giudizio:m"), {"frDGiudizio", "CDSGiudizio"}));
    v.push_back(file("MatCmp.cds", FieldList(kGradeTitles), {"frDMatCmp", "CDSMatCmp"}));
    v.push_back(file("tassonomie.cds", FieldList("iCmpScaId:i, sCmpScaDesc:s100"), {"frdCmpTass", "cdsCmpTass"}));
    v.push_back(file("AluTass.cds", FieldList("iSitId:i, iClsSesMatId:i, iCmpScaId:i, sValSDesc:s100, sValLDesc:s200"),
                     {"frdTass", "cdsTass"}));
    v.push_back(file("Materie.cds",
                     FieldList("iSitId:i, iMatId:i, iClsSesMatId:i, sMatLDesc:s100, sMatSDesc:s200, Assenze:i"),
                     {"frdAluMat", "cdsAluMat"}));
    // g[6] is the digit after "gruppo", so "gruppo2.cds" gets the datasets "frDGruppo2" and
    // "CDSGruppo2".
    for (const char* g : {"gruppo1.cds", "gruppo2.cds", "gruppo3.cds"}) {
        const QByteArray n = QByteArray("frDGruppo") + g[6];
        const QByteArray d = QByteArray("CDSGruppo") + g[6];
        // The QByteArray buffers live until the end of this pass, and file() turns them into
        // QStrings within the call.
        v.push_back(file(g, FieldList("Nome Alunno:s65, Materia:s100"), {n.constData(), d.constData()}));
    }
    // Declared with no fields. Its columns are those BuildRemedialJoin produces, so
    // EmptyOutputTable gives a fieldless table for this name.
    OutputFile rec = file("Recuperi.cds", {}, {"frdRecuperi", "CdsRecuperi"});
    rec.fieldsFromSources = true;
    v.push_back(std::move(rec));
    return v;
}

// Student and vote fields shared by the final meeting's per-outcome student lists. AluNoIns adds
// the average and conduct to them.
const char* const kVotes = "iSitId:i, Nome Alunno:s65, Unanimita:l, Favorevoli:i, Contrari:i";

// The final meeting's files. The first seven entries repeat the term ones, but DUNAluRiep carries
// the final outcome and credit columns.
std::vector<OutputFile> finalFiles() {
    std::vector<OutputFile> v;
    v.push_back(working("DUNListaDoc.xml", FieldList("N:i, Nome Docente:s65, Materia:s100"), "N"));
    v.push_back(working("DUNListaDocAss.xml",
                        FieldList("Nome Docente:s65, Materia:s250, Nome Sostituto:s65, Materie:m"), "Nome Docente"));
    v.push_back(working("DUNAluRiep.xml",
                        FieldList("iAnaId:i, iSitId:i, Alunno:s65, Media:r, Condotta:i, Nota:m, C_FC:s1, CU:l, CM:l, "
                                  "CF:i, CC:i, IdEsito:i, Esito:s50, E_FC:s1, EU:l, EM:l, EF:i, EC:i, Aiuti:i, A:s1, "
                                  "PA:s1, S:s1, N:s1, Cr:i, L:s1, G:s1"),
                        "Alunno"));
    v.push_back(working("riepmat.cds", join({"iSitId:i, Nome Alunno:s65, iClsSesMatId:i, Materia:s100, bMatSuff:l",
                                             kGrades, "Gruppo:i"})));
    v.push_back(working("riepmatcmp.cds", FieldList("Componente:s4, iCmpScaId:i, sCmpScaDesc:s100")));
    v.push_back(file("datigen.cds",
                     FieldList("Giorno:s2, Mese:s2, Anno:s4, AnnoScol:s9, Ora:s8, Classe:s100, Coordinatore:s65, "
                               "Verbalizzante:s65, Presiede:s65, OraFine:s8, NVerbale:s20"),
                     {"frdDatiGen", "CDSDatiGen"}, "", FileRole::Both));
    v.push_back(file("andamento.xml", FieldList("Andamento:m, Campo1:m, Campo2:m"), {"frDAndamento", "CDSAndamento"},
                     "", FileRole::Both));
    v.push_back(file("doc.cds", FieldList("Nome Docente:s65, Materia:s100"), {"frdDoc", "CDSDoc"}));
    v.push_back(file("docass.cds", FieldList("Nome Docente:s65, Materia:s250, Nome Sostituto:s65"),
                     {"frdDocAss", "CDSDocAss"}));
    // Also read by a second dataset with no report name. Unlike the term version, it carries
    // iSitId.
    v.push_back(file("condottauna.cds",
                     FieldList("iSitId:i, Nome Alunno:s65, Voto Condotta:s100, Motivazioni:m, iValOrdinamento:i"),
                     {"frdCondUn", "CDSCondUn", "", "cdsCondotta"}, "Nome Alunno"));
    v.push_back(file("condottamag.cds",
                     FieldList("Nome Alunno:s65, Voto Condotta:s100, iValOrdinamento:i, Motivazioni:m, Favorevoli:i, "
                               "Contrari:i"),
                     {"frdCondMag", "CDSCondMag"}, "Nome Alunno"));
    // Read by two reports: the debts list and the letters.
    v.push_back(file("debiti.cds",
                     FieldList("iSitId:i, iClsSesMatId:i, Materia:s100, VotoPro:s100, VotoAss:s100, Tipo:s100, "
                               "Esito:s100"),
                     {"frdDebiti", "CDSDebiti", "frdDebitiLettere", "CDSDebitiLettere"}));
    v.push_back(file("AluLet.cds", FieldList("iSitId:i, Alunno:s65, Tipo:s1"), {"frdAluLet", "CDSAluLet"}));
    v.push_back(file("Aiuti.cds", FieldList("iSitId:i, Materia:s100"), {"frdAiuti", "CDSAiuti"}));
    v.push_back(file("debitiannoprec.cds", FieldList("iSitId:i, Materia:s100, Esito:s100"),
                     {"frdDebitiAnnoPrec", "CDSDebitiAnnoPrec"}));
    v.push_back(file("riepilogocrediti.cds",
                     FieldList("iSitId:i, Credito3:i, Integrazione3:i, Credito4:i, Integrazione4:i, Credito5:i, "
                               "Integrazione5:i, Totale:i"),
                     {"frDCreAnniPrec", "CDSRiepilogoCrediti"}));
    v.push_back(file("tassonomie.cds", FieldList("iCmpScaId:i, sCmpScaDesc:s100"), {"frDBCmpTass", "CDSCmpTass"}));
    v.push_back(file("AluTass.cds", FieldList("iSitId:i, iClsSesMatId:i, iCmpScaId:i, sValSDesc:s100, sValLDesc:s200"),
                     {"frdTass", "cdsTass"}));
    // Only a dataset is named, with an empty report name, and esito.cds is declared the same way.
    v.push_back(file("Materie.cds",
                     FieldList("iSitId:i, iMatId:i, iClsSesMatId:i, sMatLDesc:s100, sMatSDesc:s200, Assenze:i"),
                     {"", "CDSAluMat"}));
    v.push_back(file("Alu.cds", FieldList(kVotes), {"frDAlunni", "CDSAlunni"}));
    v.push_back(file("AluPro.cds", FieldList(kVotes), {"frdAluPro", "CDSAluPro"}));
    v.push_back(file("AluNP.cds", FieldList(kVotes), {"frdAluNP", "CDSAluNP"}));
    v.push_back(file("AluS.cds", FieldList(kVotes), {"frdAluS", "cdsAluS"}));
    v.push_back(file("AluAiu.cds", FieldList(kVotes), {"frdAluAiuti", "CDSAluAiuti"}));
    v.push_back(file("AluDeb.cds", FieldList(kVotes), {"frdAluDebiti", "CDSAluDebiti"}));
    v.push_back(file("AluIns.cds", FieldList(kVotes), {"frdAluIns", "CDSAluIns"}));
    v.push_back(file("AluNoIns.cds", join({kVotes, "Media Voti:r, Condotta:r"}), {"frdAluNoIns", "CDSAluNoIns"}));
    v.push_back(
        file("AluVot.cds",
             join({"iSitId:i, iClsSesMatId:i, iMatId:i, Materia:s100, bMatSuff:l", kGrades, "Assenze:i, Voto:s16"}),
             {"frDAluVot", "CDSAluVot"}));
    v.push_back(file("AluNote.cds", FieldList("iSitId:i, iClsSesMatId:i, Materia:s100, Nota:m, CodiceIS:s50"),
                     {"frdAluNote", "CDSAluNote"}));
    v.push_back(file("AluGdz.cds", FieldList("iSitId:i, Giudizio:m"), {"frDGiudizio", "CDSGiudizio"}));
    v.push_back(file("MatCmp.cds", FieldList(kGradeTitles), {"frDMatCmp", "CDSMatCmp"}));
    v.push_back(file("AluCre.cds", FieldList("iSitId:i, Nome Alunno:s65"), {"frDAluCre", "CDSAluCre"}));
    v.push_back(file("crediti.cds",
                     FieldList("iSitId:i, Media:r, CreMedia:i, CreScoFor:i, CreSosp:i, CreRec:i, CreTot:i, "
                               "CreAnniTot:i, Nota:m"),
                     {"frdCrediti", "CDSCrediti"}));
    v.push_back(file("creditifrm.cds", FieldList("iSitId:i, Desc:m"), {"frdCreFrm", "CDSCreFrm"}));
    v.push_back(file("creditisco.cds", FieldList("iSitId:i, Desc:m"), {"frdCreSco", "CDSCreSco"}));
    v.push_back(file("esito.cds", FieldList("iSitId:i, Esito:s120, idEsito:i"), {"", "cdsEsito"}));
    // Four groups here, and the fourth report name has no "D": "gruppo4.cds" gives "frGruppo4"
    // with "CDSGruppo4", while "gruppo1.cds" gives "frDGruppo1".
    for (const char* g : {"gruppo1.cds", "gruppo2.cds", "gruppo3.cds", "gruppo4.cds"}) {
        const QByteArray n = g[6] == '4' ? QByteArray("frGruppo4") : QByteArray("frDGruppo") + g[6];
        const QByteArray d = QByteArray("CDSGruppo") + g[6];
        v.push_back(file(g, FieldList("Nome Alunno:s65, Materia:s100"), {n.constData(), d.constData()}));
    }
    v.push_back(file("MatCmpNoRel.cds", FieldList(kGradeTitles), {"frdMatCmpNoRel", "CDSMatCmpNoRel"}));
    v.push_back(
        file("AluVotNoRel.cds",
             join({"iSitId:i, iClsSesMatId:i, iMatId:i, Materia:s100, bMatSuff:l", kGrades, "Assenze:i, Voto:s16"}),
             {"frdAluVotNoRel", "CDSAluVotNoRel"}));
    // Same as the term entry except for the letter case of the dataset name "cdsRecuperi".
    OutputFile rec = file("Recuperi.cds", {}, {"frdRecuperi", "cdsRecuperi"});
    rec.fieldsFromSources = true;
    v.push_back(std::move(rec));
    return v;
}

} // namespace

// Only 1 maps to Term. Every other value, including 0 and negative numbers, maps to Final.
Meeting MeetingOf(int iSfiId) { return iSfiId == 1 ? Meeting::Term : Meeting::Final; }

// Both statics are built on the first call, whichever meeting is asked for, and their
// initialisation is thread-safe under C++11. The returned reference stays valid for the life of
// the program.
const std::vector<OutputFile>& OutputContract(Meeting meeting) {
    static const std::vector<OutputFile> term = termFiles();
    static const std::vector<OutputFile> final = finalFiles();
    return meeting == Meeting::Term ? term : final;
}

// Linear scan with a case-insensitive match, so "ALU.CDS" finds "Alu.cds". It returns the first
// match, as a pointer into the static list that never goes stale.
const OutputFile* FindOutputFile(Meeting meeting, const QString& name) {
    for (const OutputFile& f : OutputContract(meeting))
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Gives a table with the declared fields and no rows. An unknown name throws with the name in the
// message.
dpk::Table EmptyOutputTable(Meeting meeting, const QString& name) {
    const OutputFile* f = FindOutputFile(meeting, name);
    if (!f)
        throw dpk::Error(QStringLiteral("%1: file del verbale sconosciuto").arg(name));
    return dpk::Table(f->fields);
}

// Term maps to "out", and Final to "outfin".
QString OutputFolderName(Meeting meeting) {
    return meeting == Meeting::Term ? QStringLiteral("out") : QStringLiteral("outfin");
}

QString OutputFolder(const QString& workFolder, Meeting meeting) {
    return classdata::workFilePath(workFolder, OutputFolderName(meeting));
}

} // namespace minutes
