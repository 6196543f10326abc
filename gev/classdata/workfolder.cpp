/*
 * Builds, once per process, the catalogue of work-folder tables by parsing compact field lists
 * into typed field definitions. It then answers lookups on that catalogue: a case-insensitive find
 * by name, an empty table with the declared fields, a path joined to a folder, and a folder check.
 * Each list item is split at its last colon into a name and an optional kind. makeField maps the
 * kind, or else the name's first letter with a few exceptions, to one of the data-packet field
 * constructors. checkWorkFolder reads only ClsSes.xml and reports Missing, Obsolete or Valid.
 */
#include "gev/classdata/workfolder.h"

#include "platform/datapacket/error.h"
#include "platform/files/paths.h"

#include <QFileInfo>

namespace classdata {
namespace {

using dpk::FieldDef;
using dpk::FieldType;

// Fields whose type does not follow from the name's prefix.
//  - the numeric value of a level (iValDato, iScaLivValore) may be fractional ("6½", "7-");
//  - b-fields are either 0/1 flags or text memos.
bool isFractionalValue(const QString& name) {
    // The names match without regard to case, so "IVALDATO" also counts. These are the only two
    // i-prefixed names that makeField turns into float fields.
    return name.compare(QLatin1String("iValDato"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("iScaLivValore"), Qt::CaseInsensitive) == 0;
}

// Only these three b-names are 0/1 flags; makeField reads every other b-name as a memo.
bool isFlag(const QString& name) {
    for (const char* f : {"bValSuff", "bValInMed", "bValInMedia"})
        if (name.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Width of a string field declared without one.
int defaultWidth(const QString& name) {
    // The long-description test runs first and gives 100. "LDescCorvex" needs its own test because
    // such names do not end in "LDesc". Worked: sDtpLDescCorvex gives 100, sMatCodUser 3, sDocNome
    // 121, sClsDesc 50.
    if (name.endsWith(QLatin1String("LDesc"), Qt::CaseInsensitive) ||
        name.endsWith(QLatin1String("LDescCorvex"), Qt::CaseInsensitive))
        return 100;
    if (name.compare(QLatin1String("sMatCodUser"), Qt::CaseInsensitive) == 0)
        return 3;
    if (name.startsWith(QLatin1String("sDoc"), Qt::CaseInsensitive))
        return 121; // teacher names
    return 50;
}

// One field from its name and an optional explicit kind: "i", "r", "d", "t" (date-time),
// "m" (memo), "f" (0/1 flag), "l" (boolean), "sN" (string of width N). Without a kind the
// name's prefix decides.
FieldDef makeField(const QString& name, const QString& kind) {
    // Without a kind, the lowered first letter of the name is the provisional kind. An explicit
    // kind is taken as written and not lowered, so "S65" reaches the default case and throws.
    QChar k = kind.isEmpty() ? name.at(0).toLower() : kind.at(0);
    if (kind.isEmpty()) {
        // These are the prefix exceptions. iValDato, iScaLivValore and every f-name become floats
        // ('r'). b-names become flags ('g') or memos ('m'). Among d-names only dInsert becomes a
        // date-time. c-names become strings. Worked: fCreMediaVoti gives r, a float field;
        // bGdzGiudizio gives m, a memo; bValSuff gives g, an integer field.
        if ((k == QLatin1Char('i') && isFractionalValue(name)) || k == QLatin1Char('f'))
            k = QLatin1Char('r');
        else if (k == QLatin1Char('b'))
            k = isFlag(name) ? QLatin1Char('g') : QLatin1Char('m');
        else if (k == QLatin1Char('d') && name.compare(QLatin1String("dInsert"), Qt::CaseInsensitive) == 0)
            k = QLatin1Char('t');
        else if (k == QLatin1Char('c'))
            k = QLatin1Char('s');
    } else if (k == QLatin1Char('f')) {
        // An explicit "f" means a 0/1 flag, while a name that starts with f means a float. The two
        // cases end as different field types.
        k = QLatin1Char('g');
    }
    switch (k.unicode()) {
    case 'i':
    // Flags ('g') are stored as integer fields, so they read as 0 or 1. 'l' is the only kind that
    // gives a boolean field.
    case 'g': return dpk::intField(name);
    case 'r': return dpk::floatField(name);
    case 'd': return dpk::dateField(name);
    case 't': return dpk::dateTimeField(name);
    case 'm': return dpk::memoField(name);
    case 'l': return dpk::boolField(name);
    case 's': {
        // The width follows the 's': "s65" gives 65. A bare "s", or an s- or c-prefixed name
        // without a kind, uses defaultWidth. A width that is not a number gives toInt's 0.
        const int width = kind.size() > 1 ? kind.mid(1).toInt() : defaultWidth(name);
        return dpk::stringField(name, width);
    }
    default: break;
    }
    // Reached for any other kind, such as an explicit "q" or a name whose first letter maps to
    // nothing above. The message names the field.
    throw dpk::Error(QStringLiteral("Tipo di campo non previsto per %1").arg(name));
}

// "iSitId, sAnaCognome, Nome Docente:s65" → field definitions.
std::vector<FieldDef> fields(const char* list) {
    std::vector<FieldDef> out;
    // Items are split on commas with empty parts skipped, so a trailing comma adds no field. Each
    // item is trimmed before it is parsed.
    const QStringList items = QString::fromUtf8(list).split(QLatin1Char(','), Qt::SkipEmptyParts);
    out.reserve(static_cast<std::size_t>(items.size()));
    for (const QString& raw : items) {
        const QString item = raw.trimmed();
        // The last colon separates the kind. "Nome Docente:s65" gives the name "Nome Docente" and
        // the kind "s65", and spaces inside the name are kept.
        const qsizetype colon = item.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            out.push_back(makeField(item, QString()));
        else
            out.push_back(makeField(item.left(colon), item.mid(colon + 1)));
    }
    return out;
}

} // namespace

// Exposes the same parser the catalogue uses, so a caller's list follows the same prefix rules and
// kinds.
std::vector<FieldDef> FieldList(const char* list) { return fields(list); }

namespace {

// The field list shared by ClsVot, ClsVtp, ClsTas and the two Tmp copies. kHourFields is the same
// list without bValSuff, iValDato, bValInMed and iCmpScaId.
const char* const kGradeFields = "iSitId, iPKId, iValId, sValSDesc, sValLDesc, bValSuff, iValDato, bValInMed, iClsId, "
                                 "iClsSesMatId, iCmpScaId, iClsSesId, dInsert, dStart, dEnd";
const char* const kHourFields =
    "iSitId, iPKId, iValId, sValSDesc, sValLDesc, iClsId, iClsSesMatId, iClsSesId, dInsert, "
    "dStart, dEnd";

// Parses every entry in table order. A list with an unknown kind would throw dpk::Error from here
// on the first catalogue use.
std::vector<WorkFile> buildCatalog() {
    struct Entry {
        const char* name;
        const char* fields;
    };
    // Names keep the export's spelling, and lookups ignore case. An explicit ":sN" overrides
    // defaultWidth; for example, sAnnoScol:s10 gets 10 instead of 50.
    static const Entry entries[] = {
        // Class and session
        {"ClsSes.xml", "iClsSesId, iAnsSesDwgId, iClsId, sClsDesc, iSesId, sSesDesc, sSesNote:s100, iSfiId, "
                       "sSfiLDesc, sSfiSDesc, iAnsId, sAnnoScol:s10, iAcsId, iAcsAnnoCorso, iClsSesVot, "
                       "iClsSesVtp, iClsSesTas, iClsSesAss, iClsSesAiu, iClsSesNot, iClsSesDeb, iClsSesEsi, "
                       "iClsSesCre, iClsSesGdz, iAnsFreDwgId, sPstLDesc"},
        {"ClsAlu.xml", "iSitPosReg, sAnaCognome, sAnaNome, iAnaId, iSitId, iPstId, iClsId, sSexSDesc, "
                       "sAbtIndirizzo:s100, sCapValue:s5, sComDesc, sProSigla:s2"},
        {"ClsMat.xml", "iClsSesMatId, iMatRmaPstOrdine, iMatId, sMatLDesc, sMatSDesc, sMatCodUser, "
                       "sMatCodMin:s20, sMatCodCorvex:s20, iCmpScaId, iScaId, iCmpScaTass, iCmpScaInMedia, "
                       "sCmpLDesc, sCmpSDesc, sScaDesc, iAnsSesDwgId, iClsId, iClsSesId, iMatRmaId, "
                       "iMatInMedia, iCmpScaOrdine"},
        {"MatCls.xml", "iClsSesMatId, sMatLDesc, sMatSDesc, sMatCodUser, sMatCodMin:s20, iClsId"},
        {"AluMat.xml", "iClsSesMatId, iMatId, sMatLDesc, sMatSDesc, sMatCodUser, sMatCodMin:s20, iCmpScaId, "
                       "iScaId, iCmpScaTass, iCmpScaInMedia, sCmpLDesc, sCmpSDesc, sScaDesc, iSitId, "
                       "iClsSesId, iAnaId, iAnsId, iClsId, iMatRmaId, iMatInMedia, iCmpScaOrdine, "
                       "iMatRmaPstOrdine"},
        {"MatRmaPst.xml", "iMatRmaId, iPstId, iMatRmaPstInMedia, iMatRmaPstOrdine"},
        {"CmpSca.xml", "iCmpScaId, iCmpPeso"},
        {"Ans.xml", "iAnsId, sAnnoScol:s10, dAnsCorvexInizio, dAnsCorvexFine"},
        {"InfoSed.xml", "iSedId, sSedLDesc, sSedSDesc, sSedCodMin:s20, sSedTipoScuola:s100, sSedIndirizzo:s100, "
                        "sSedCap:s5, sSedComune, sSedProvincia:s2, sSedTelefono:s20, sSedEmail:s100, "
                        "sSedPec:s100, sSedSitoWeb:s100, sSedCodFiscale:s16, sDocDirigente"},
        // Grades and grade-like data
        {"ClsVot.xml", kGradeFields},
        {"ClsVtp.xml", kGradeFields},
        {"ClsTas.xml", kGradeFields},
        {"ClsAss.xml", kHourFields},
        {"ClsAiu.xml", kHourFields},
        {"TmpClsVot.xml", kGradeFields},
        {"TmpClsVtp.xml", kGradeFields},
        {"LivVot_Tas.xml", "iCmpScaId, iCmpScaTass, iValId, sValSDesc, sValLDesc, iValDato, bValSuff, bValInMed"},
        {"LivVtp.xml", "iCmpScaId, iCmpScaTass, iValId, sValSDesc, sValLDesc, iValDato, bValSuff, iScaLivId, "
                       "sLivSDesc, sLivLDesc, bValInMed, iDtpId, sDtdLDesc, iTreId, sTreSDesc, sTreLDesc, "
                       "iTrePeso"},
        // Notes, judgements, outcomes
        {"ClsNot.xml", "iNotId, iSitId, iClsSesMatId, bNotNota, dNotData, iAnaId, sDocNome, iClsId, "
                       "iClsSesId, dInsert, dStart, dEnd"},
        {"Cno_ClassiNoteOre.xml", "iClsSesMatId, bCnoNota"},
        {"ClsGdz.xml", "iGdzId, iSitId, iClsSesId, iAnsSesDwgId, bGdzGiudizio, dInsert, dStart, dEnd, iClsId"},
        {"Gdt_GdzTemplate.xml", "iGdtId, sGdtTitolo:s100, bGdtGiudizio"},
        {"ClsFin.xml", "iSitId, iPosFinId, sStaFinDettSDesc, iClsId"},
        {"Esi_Esito.xml", "iPosFinId, sStaFinDettLDesc, sStaFinDettSDesc, iStaFinId"},
        // Credits
        {"ClsCre.xml", "iSitId, iCreId, sClsSDesc, sAnnoScol:s10, fCreMediaVoti, iBndId, sBndMed, "
                       "sBndDesc:s100, sBndCre, iCrePerMedia, iCreOutBanda, iCreFrmSco, iCreSosp, iCreRecup, "
                       "iCreCredito, iEncId, sEncSDesc, bCreNota, iAcsId, iAnsId, iAnaId, dInsert, dStart, "
                       "dEnd"},
        {"ClsCreFrm.xml", "iCreFrmId, iCreId, iFrmId, dInsert, dStart, dEnd, iClsId"},
        {"ClsCreSco.xml", "iCreScoId, iCreId, iScoId, dInsert, dStart, dEnd"},
        {"Frm_Form.xml", "iFrmId, sFrmLDesc, sFrmSDesc, iFrmPeso"},
        {"Sco_Scol.xml", "iScoId, sScoLDesc, sScoSDesc, iScoPeso, iLocked"},
        {"Bnd_Bande.xml", "iBndId, iAcsId, sAcsLDesc, sBndDesc:s100, iBndMedMin, iBndMedMax, iBndCreMin, "
                          "iBndCreMax, sBndMed, sBndCre, dDelete, iLocked"},
        {"Enc_Encomio.xml", "iEncId, sEncLDesc, sEncSDesc"},
        {"AluMed.xml", "iScaLivValore, iSitId"},
        // Debts
        {"ClsDeb.xml", "iDebId, iMatId, sMatSDesc, sMatLDesc, sMatCodUser, iDesSufficiente, dDebAttr, "
                       "dDebVer, iDesDedId, sDedLDesc, sDedSDesc, iDtpDtdId, sDtdLDesc, sDtdSDesc, "
                       "iAnaId_Attr, sDocAttr, iAnaId_Ver, sDocVer, bDebNota, dInsert, dStart, dEnd, iClsId, "
                       "iAnaId, iAnsId, iSitId"},
        {"MVotDeb.xml", "iAnaId, iAnsId, iMatId, iCmpScaId, iScaLivValore"},
        {"MVtpDeb.xml", "iAnaId, iAnsId, iMatId, iCmpScaId, fPrpScaLivValore"},
        {"DebTip.xml", "iDtpDtdId, sDtdLDesc, sDtdSDesc, sDtpLDescCorvex, sDtpSDescCorvex"},
        {"DebEsi.xml", "iDesDedId, sDedLDesc, sDedSDesc, sDesLDescCorvex, sDesSDescCorvex"},
        {"DocCls.xml", "iAnaId, sDocNome, iClsId, iMatId"},
        {"DocIst.xml", "iAnaCagId, sDocNome, iAnaId"},
        // Remedial work, survey, ordered teacher list
        {"Rec.xml", "iRecId, iTreId, iEreId, iMatId, iSitId, iAnsFreDwgId, dRecAttr, dRecVer, iPvrId"},
        {"TipoRec.xml", "iTreId, sTreLDesc, sTreSDesc, iTrePeso"},
        {"EsitoRec.xml", "iEreId, sEreLDesc, sEreSDesc, iPesoRec"},
        {"ProvaRec.xml", "iPvrId, sPvrLDesc, sPvrSDesc"},
        {"FasiRec.xml", "iAnsFreDwgId, sFreSDesc, sFreLDesc, iAnsId"},
        {"Ricog.xml", "iSitId, iSitPosReg, sAnaCognomeNome:s120, sDiagnosi:s2, iVtpStatus, iNrInsuf, "
                      "iVotStatus, iNrDeb, iEsiStatus, iCreCredito, iCreStatus, iNrTotAss, sVotoCond:s50, "
                      "fMediaVoti"},
        {"RicogAltri.xml", "iSitId, iSitPosReg, sCodice:s20, sMateria:s100, sDescrizione:s250, iGravita"},
        {"DocClsOrdinati.xml", "Nome Docente:s65, Materia:s100"},
    };
    std::vector<WorkFile> out;
    out.reserve(std::size(entries));
    for (const Entry& e : entries)
        out.push_back({QString::fromLatin1(e.name), fields(e.fields)});
    return out;
}

} // namespace

// A function-local static is initialised once, even with concurrent first callers. If buildCatalog
// throws, the next call tries the build again.
const std::vector<WorkFile>& workFolderCatalog() {
    static const std::vector<WorkFile> catalog = buildCatalog();
    return catalog;
}

// A linear scan where the first case-insensitive match wins. The returned pointer points into the
// static catalogue, so it stays valid for the life of the process.
const WorkFile* findWorkFile(const QString& name) {
    for (const WorkFile& f : workFolderCatalog())
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

dpk::Table emptyWorkTable(const QString& name) {
    const WorkFile* f = findWorkFile(name);
    // An unknown name throws instead of yielding a table without fields.
    if (!f)
        throw dpk::Error(QStringLiteral("\"%1\" non è un file della cartella di lavoro.").arg(name));
    return dpk::Table(f->fields);
}

QString workFilePath(const QString& folder, const QString& name) {
    const WorkFile* f = findWorkFile(name);
    // A known name takes the catalogue's spelling, so "clsalu.xml" is joined as "ClsAlu.xml". An
    // unknown name is joined as given.
    return files::resolvePath(files::withTrailingSeparator(folder) + (f ? f->name : name));
}

QStringList fileFieldNames(const QString& path) {
    // A missing file and a dpk::Error while loading both give an empty list. The caller cannot
    // tell these apart from a file that declares no fields.
    if (!QFileInfo(path).isFile())
        return {};
    QStringList names;
    try {
        dpk::Table t;
        // The whole file is loaded only to read the fields it declares.
        t.loadFromFile(path);
        for (const auto& f : t.fields())
            names << f.name;
    } catch (const dpk::Error&) {
        return {};
    }
    return names;
}

FolderState checkWorkFolder(const QString& folder, QString* reason) {
    // Writes the reason only when the caller passed a pointer, then passes the state through.
    auto fail = [reason](FolderState state, const QString& why) {
        if (reason)
            *reason = why;
        return state;
    };
    // Only ClsSes.xml decides the state; no other table of the folder is checked.
    const QString path = workFilePath(folder, QStringLiteral("ClsSes.xml"));
    if (!QFileInfo(path).isFile())
        return fail(FolderState::Missing,
                    QStringLiteral("La cartella \"%1\" non contiene il file ClsSes.xml.").arg(folder));
    dpk::Table sessions;
    try {
        sessions.loadFromFile(path);
    } catch (const dpk::Error& e) {
        return fail(FolderState::Missing, QStringLiteral("Il file ClsSes.xml non si può leggere: %1").arg(e.message()));
    }
    // The presence of the field, not its values, tells a current export from an older one. An
    // empty table that declares the field is still Valid.
    if (!sessions.hasField(u"iAnsFreDwgId"))
        return fail(FolderState::Obsolete,
                    QStringLiteral("Il file ClsSes.xml non ha il campo iAnsFreDwgId: i dati sono "
                                   "stati esportati con una versione obsoleta."));
    // Clears any reason left by an earlier call, so a Valid result always comes with an empty
    // reason.
    if (reason)
        reason->clear();
    return FolderState::Valid;
}

} // namespace classdata
