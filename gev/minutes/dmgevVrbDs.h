#pragma once

// The working data modules of the minutes: the class data the two minutes windows read, loaded
// from the work folder. TdmgevVrbDs serves a term meeting, TdmgevVrbFinDs the final meeting,
// with the outcomes, credits, proposals and help rows besides.

#include "gev/minutes/minutesfiles.h"
#include "platform/datapacket/table.h"
#include "platform/files/messageerror.h"

#include <QObject>
#include <QString>

// A class file the minutes cannot do without is missing or unreadable.
class EMinutesLoadError : public files::MessageError {
public:
    using MessageError::MessageError;
};

// The first row of "ClsSes.xml".
struct TMinutesSession {
    int iClsSesId = 0;
    int iAnsId = 0;
    int iAcsId = 0;
    int iAcsAnnoCorso = 0;
    int iSfiId = 0;
    QString sAnnoScol;
    QString sClsDesc;
};

class TdmgevVrbDs : public QObject {
    Q_OBJECT
public:
    explicit TdmgevVrbDs(QObject* parent = nullptr);

    // The work folder with a trailing separator; set when a minutes window opens.
    QString Path;
    TMinutesSession Session;

    dpk::Table CDSDoc, CDSClsMat, CDSListaAlu, CDSClsSes, CDSAluMat, CDSVoti, CDSClsAss, CDSClsGdz, CDSClsNot,
        CDSClsDeb, CDSDebEsi, CDSDebTip, CDSClsTas, CdsRecuperi;

    // Loads the class files of `workFolder` and writes the remedial join into the meeting's
    // folder. A mandatory file that cannot be read (or a remedial join that cannot be built and
    // written) throws EMinutesLoadError with "Impossibile completare il caricamento, mancano dei
    // file!" and the reason; an optional file that cannot be read becomes an empty table of
    // its declared fields.
    virtual void Load(const QString& workFolder);
    virtual minutes::Meeting MeetingKind() const { return minutes::Meeting::Term; }

protected:
    void loadMandatory(dpk::Table& table, const char* name);
    void loadOptional(dpk::Table& table, const char* name);
};

class TdmgevVrbFinDs : public TdmgevVrbDs {
    Q_OBJECT
public:
    explicit TdmgevVrbFinDs(QObject* parent = nullptr);

    dpk::Table CDSClsFin, CDSEsi_Esito, CDSClsCre, CDSClsCreFrm, CDSClsCreSco, CDSCreFrm, CDSCreSco, CDSClsVtp,
        CDSClsAiu;

    void Load(const QString& workFolder) override;
    minutes::Meeting MeetingKind() const override { return minutes::Meeting::Final; }
};

// The print modules of the minutes (their report datasets come with the prints); the minutes
// average lives here, as the templates' modules expose it.
class TdmgevVrbReport : public QObject {
    Q_OBJECT
public:
    explicit TdmgevVrbReport(QObject* parent = nullptr);
    // The minutes average of a student over the class grades (see minutes::MinutesAverage).
    static double MinutesAverage(dpk::Table& CDSVoti, int iSitId, int iClsSesId, const QString& workFolder);
};

class TdmgevVrbFinReport : public QObject {
    Q_OBJECT
public:
    explicit TdmgevVrbFinReport(QObject* parent = nullptr);
};

// The four minutes modules of the program, made at start in this order by MakeMinutesModules
// and living until the program ends.
TdmgevVrbDs* dmgevVrbDs();
TdmgevVrbReport* dmgevVrbReport();
TdmgevVrbFinReport* dmgevVrbFinReport();
TdmgevVrbFinDs* dmgevVrbFinDs();
// Makes the two modules that come before the main window (`dmgevVrbDs`, `dmgevVrbReport`) or
// the two after it (`dmgevVrbFinReport`, `dmgevVrbFinDs`), owned by `owner`.
void MakeMinutesModulesBeforeMain(QObject* owner);
void MakeMinutesModulesAfterMain(QObject* owner);
