#include "gev/minutes/dmgevVrbDs.h"

#include "gev/classdata/workfolder.h"
#include "gev/minutes/minutesrules.h"
#include "platform/datapacket/error.h"
#include "platform/files/atomicfile.h"

#include <QPointer>

namespace {

const QString kLoadFailed = QStringLiteral("Impossibile completare il caricamento, mancano dei file!");

QPointer<TdmgevVrbDs> g_vrbDs;
QPointer<TdmgevVrbReport> g_vrbReport;
QPointer<TdmgevVrbFinReport> g_vrbFinReport;
QPointer<TdmgevVrbFinDs> g_vrbFinDs;

} // namespace

TdmgevVrbDs::TdmgevVrbDs(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("dmgevVrbDs")); }

void TdmgevVrbDs::loadMandatory(dpk::Table& table, const char* name) {
    try {
        table.loadFromFile(classdata::workFilePath(Path, QString::fromLatin1(name)));
    } catch (const dpk::Error& e) {
        throw EMinutesLoadError(kLoadFailed + QStringLiteral("\r\r") + e.message());
    }
}

void TdmgevVrbDs::loadOptional(dpk::Table& table, const char* name) {
    try {
        table.loadFromFile(classdata::workFilePath(Path, QString::fromLatin1(name)));
    } catch (const dpk::Error&) {
        table = classdata::emptyWorkTable(QString::fromLatin1(name));
    }
}

void TdmgevVrbDs::Load(const QString& workFolder) {
    Path = workFolder.endsWith(QLatin1Char('/')) ? workFolder : workFolder + QLatin1Char('/');
    loadMandatory(CDSDoc, "DocCls.xml");
    loadMandatory(CDSClsMat, "ClsMat.xml");
    loadMandatory(CDSListaAlu, "ClsAlu.xml");
    loadMandatory(CDSClsSes, "ClsSes.xml");
    loadMandatory(CDSAluMat, "AluMat.xml");
    if (CDSClsSes.isEmpty())
        throw EMinutesLoadError(kLoadFailed + QStringLiteral("\r\rClsSes.xml: nessuna sessione"));
    const dpk::Table& s = CDSClsSes;
    auto intOf = [&](const char* f) {
        const int i = s.fieldIndex(QString::fromLatin1(f));
        return i < 0 ? 0 : s.variantAt(0, i).toInt();
    };
    auto textOf = [&](const char* f) {
        return s.hasField(QString::fromLatin1(f)) ? s.stringAt(0, s.fieldIndex(QString::fromLatin1(f))) : QString();
    };
    Session = {.iClsSesId = intOf("iClsSesId"),
               .iAnsId = intOf("iAnsId"),
               .iAcsId = intOf("iAcsId"),
               .iAcsAnnoCorso = intOf("iAcsAnnoCorso"),
               .iSfiId = intOf("iSfiId"),
               .sAnnoScol = textOf("sAnnoScol"),
               .sClsDesc = textOf("sClsDesc")};
    try {
        minutes::WriteRemedialJoin(Path, MeetingKind());
        CdsRecuperi.loadFromFile(
            classdata::workFilePath(minutes::OutputFolder(Path, MeetingKind()), QStringLiteral("Recuperi.cds")));
    } catch (const std::exception& e) {
        throw EMinutesLoadError(kLoadFailed + QStringLiteral("\r\r") + QString::fromUtf8(e.what()));
    }
    if (MeetingKind() == minutes::Meeting::Term)
        loadOptional(CDSVoti, "ClsVot.xml");
    else
        loadMandatory(CDSVoti, "ClsVot.xml");
    loadOptional(CDSClsTas, "ClsTas.xml");
    loadOptional(CDSClsAss, "ClsAss.xml");
    loadOptional(CDSClsGdz, "ClsGdz.xml");
    loadOptional(CDSClsNot, "ClsNot.xml");
    try {
        CDSClsDeb.loadFromFile(classdata::workFilePath(Path, QStringLiteral("ClsDeb.xml")));
        CDSDebEsi.loadFromFile(classdata::workFilePath(Path, QStringLiteral("DebEsi.xml")));
        CDSDebTip.loadFromFile(classdata::workFilePath(Path, QStringLiteral("DebTip.xml")));
    } catch (const dpk::Error&) {
        CDSClsDeb = classdata::emptyWorkTable(QStringLiteral("ClsDeb.xml"));
        CDSDebEsi = classdata::emptyWorkTable(QStringLiteral("DebEsi.xml"));
        CDSDebTip = classdata::emptyWorkTable(QStringLiteral("DebTip.xml"));
    }
}

TdmgevVrbFinDs::TdmgevVrbFinDs(QObject* parent) : TdmgevVrbDs(parent) {
    setObjectName(QStringLiteral("dmgevVrbFinDs"));
}

void TdmgevVrbFinDs::Load(const QString& workFolder) {
    TdmgevVrbDs::Load(workFolder);
    loadOptional(CDSClsFin, "ClsFin.xml");
    loadOptional(CDSClsCre, "ClsCre.xml");
    loadOptional(CDSClsCreFrm, "ClsCreFrm.xml");
    loadOptional(CDSClsCreSco, "ClsCreSco.xml");
    loadOptional(CDSCreFrm, "Frm_Form.xml");
    loadOptional(CDSCreSco, "Sco_Scol.xml");
    loadOptional(CDSClsVtp, "ClsVtp.xml");
    loadOptional(CDSClsAiu, "ClsAiu.xml");
    loadMandatory(CDSEsi_Esito, "Esi_Esito.xml");
}

TdmgevVrbReport::TdmgevVrbReport(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("dmgevVrbReport")); }

double TdmgevVrbReport::MinutesAverage(dpk::Table& CDSVoti, int iSitId, int iClsSesId, const QString& workFolder) {
    return minutes::MinutesAverage(CDSVoti, iSitId, iClsSesId, workFolder);
}

TdmgevVrbFinReport::TdmgevVrbFinReport(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("dmgevVrbFinReport"));
}

TdmgevVrbDs* dmgevVrbDs() { return g_vrbDs; }
TdmgevVrbReport* dmgevVrbReport() { return g_vrbReport; }
TdmgevVrbFinReport* dmgevVrbFinReport() { return g_vrbFinReport; }
TdmgevVrbFinDs* dmgevVrbFinDs() { return g_vrbFinDs; }

void MakeMinutesModulesBeforeMain(QObject* owner) {
    g_vrbDs = new TdmgevVrbDs(owner);
    g_vrbReport = new TdmgevVrbReport(owner);
}

void MakeMinutesModulesAfterMain(QObject* owner) {
    g_vrbFinReport = new TdmgevVrbFinReport(owner);
    g_vrbFinDs = new TdmgevVrbFinDs(owner);
}
