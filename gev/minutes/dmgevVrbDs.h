#pragma once

// The working data modules of the minutes: the class data the two minutes windows read, loaded
// from the work folder. TdmgevVrbDs serves a term meeting, TdmgevVrbFinDs the final meeting,
// with the outcomes, credits, proposals and help rows besides.

#include "gev/minutes/minutesfiles.h"
#include "platform/datapacket/table.h"
#include "platform/files/messageerror.h"
#include "platform/report/dataset.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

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

// The print half of a minutes module: one report dataset per file of the meeting's folder
// ("out" or "outfin"), named by the module's prefix and the report dataset of the minutes files
// ("Vrb_frdDatiGen", "VrbFin_frGruppo4"; a file read by a dataset without a report dataset is
// named by its dataset: "VrbFin_cdsCondotta"). A print loads the tables it declares, without a
// file binding (a print never writes the folder), and moves its details as the report walks a
// master.
class TdmgevVrbPrint : public QObject {
    Q_OBJECT
public:
    TdmgevVrbPrint(minutes::Meeting meeting, QObject* parent = nullptr);
    ~TdmgevVrbPrint() override;

    minutes::Meeting Meeting() const { return m_meeting; }
    QString Prefix() const; // "Vrb_" or "VrbFin_"
    // The report datasets of the module in the order of the files, with the file each reads.
    QList<QPair<QString, QString>> DataSetFiles() const;
    bool HasDataSet(const QString& name) const;
    // The fields of a dataset as its file in the work folder has them; empty when the file is
    // missing or unreadable.
    QStringList FieldsOf(const QString& name, const QString& workFolder) const;

    // Empties every table of the module and forgets the folder and the print phase.
    void CloseAll();
    // Remembers the files of `workFolder` the datasets read and the print phase that restricts
    // the remedial rows. Nothing is read yet.
    void BindMinutesFiles(const QString& workFolder, int printPhase);
    // Loads the datasets of `declared` that belong to the module and adds them to `binding`.
    // A missing or unreadable file of a declared dataset throws rpt::Error naming it.
    void Bind(rpt::DataBinding& binding, const QStringList& declared);
    // The loaded table of a dataset; nullptr when the print does not use it.
    dpk::Table* Table(const QString& name);

    // Shows every row of every loaded table again (a new part of a print starts).
    void ResetFilters();
    // After a move of the report in `name`: restricts the details of that master to its row
    // (a master row without the key shows no detail row).
    void RowMoved(const QString& name);
    // The class students' data set moved to `iSitId`: the final module's previous-year debts
    // follow it.
    void FollowStudent(const QVariant& iSitId);
    // Restricts the letters ("frdAluLet") to the letter type, in upper case; an empty type
    // removes the restriction. Throws rpt::Error while the report walks the letters.
    void SetLetterType(const rpt::DataBinding& binding, const QString& type);
    // The students (iSitId) listed in the module's "AluIns.cds"; nothing when it is missing.
    std::optional<QList<int>> ListedStudents(const QString& workFolder) const;

private:
    struct Set;
    Set* find(const QString& name) const;         // by report dataset name ("Vrb_frdAlunni")
    Set* byDataset(const QString& dataset) const; // by dataset name ("CDSAlunni")
    dpk::Table* tableOf(const QString& dataset) const;
    void restrict(const QString& dataset, const QString& fields, const QVariantList& values);

    minutes::Meeting m_meeting;
    QString m_workFolder;
    int m_printPhase = 0;
    std::vector<std::unique_ptr<Set>> m_sets;
};

// The minutes print modules, and the minutes average the windows use.
class TdmgevVrbReport : public TdmgevVrbPrint {
    Q_OBJECT
public:
    explicit TdmgevVrbReport(QObject* parent = nullptr);
    // The minutes average of a student over the class grades (see minutes::MinutesAverage).
    static double MinutesAverage(dpk::Table& CDSVoti, int iSitId, int iClsSesId, const QString& workFolder);
};

class TdmgevVrbFinReport : public TdmgevVrbPrint {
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
