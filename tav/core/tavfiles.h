#pragma once

// The two data files of tav, "generale.cds" (a row per student) and "materie.cds" (a row per
// student and subject), as lup writes them and tav reads them: their fields, where they are
// found, their rows as plain values, and whether lup must write them again.

#include "platform/datapacket/fielddef.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace dpk {
class Table;
}

namespace tav {

QString generalFileName();  // "generale.cds"
QString subjectsFileName(); // "materie.cds"

std::vector<dpk::FieldDef> generalFields();
std::vector<dpk::FieldDef> subjectFields();

// The file `name` in `folder`, found without regard to letter case; empty when `folder` is
// empty (no folder chosen is never the process's working folder).
QString dataFilePath(const QString& folder, const QString& name);
// Whether `folder` holds the file `name` (any case).
bool hasDataFile(const QString& folder, const QString& name);

// One row of "generale.cds". A null number stays empty.
struct GeneralRow {
    qint64 iidAlunno = 0;
    QString sClasseIndirizzo;
    QString sCognomeNome;
    std::optional<double> fMediaVtp;
    std::optional<double> fMediaVot;
    std::optional<qint64> iInsufficienze;
    std::optional<qint64> iDebAnnoP;
    std::optional<qint64> iDebSanati;
    std::optional<qint64> iDebAnnoC;
    QString sEsito;
    std::optional<qint64> iCondotta;
    std::optional<qint64> iOreAss;
    std::optional<qint64> iCredito;
    QString sAns;
    QString sSess;
    QString sSexLDesc;
    bool NC = false;
};

// One row of "materie.cds".
struct SubjectRow {
    qint64 iidAlunno = 0;
    QString sCognomeNome;
    QString sMatLDesc;
    std::optional<double> fMediaVtp;
    std::optional<double> fMediaVot;
    QString sDtdLDesc;
    std::optional<qint64> iOreAss;
    QString sDocNome;
    qint64 DebitiP = -1;
    bool NC = false;
};

// The rows of the file in file order. Throws dpk::Error (an Italian message naming the file)
// when it cannot be read or lacks a field.
std::vector<GeneralRow> readGeneral(const QString& path);
std::vector<SubjectRow> readSubjects(const QString& path);
// The same from a table already read (its visible rows, in its order).
std::vector<GeneralRow> generalRows(dpk::Table& table);
std::vector<SubjectRow> subjectRows(dpk::Table& table);

// The order of names in tav's lists of subjects and students: without regard to case, then
// as written.
bool nameBefore(const QString& a, const QString& b);

// The work-folder files lup reads.
QStringList lupInputFiles();

// Whether lup must write the two files of `folder` again: either is missing, or one of the
// files lup reads was changed after the older of the two was written.
bool extractionNeeded(const QString& folder);

} // namespace tav
