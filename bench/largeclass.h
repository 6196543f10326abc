#pragma once

// The larger class of the benchmarks: the demo class of 35 students (the most mkclass writes)
// grown to 40, every subject of the session in the study plan with three grade components
// (written, oral, practical where it had fewer), every student taking every subject, and nine
// grade cells in ten that were empty given a grade and a proposal.

#include "gev/classdata/workfolder.h"
#include "platform/datapacket/table.h"
#include "tools/mkclass/democlass.h"

#include <QDir>
#include <QFile>
#include <QVariant>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace benchclass {

inline constexpr int kLargeStudents = 40;
inline constexpr int kGradeComponents = 3;
inline constexpr int kWrittenOralPractical[] = {1, 2, 3}; // iCmpScaId of "Scritto", "Orale", "Pratico"

inline QString filePath(const QString& dir, const char* name) {
    return classdata::workFilePath(dir, QString::fromLatin1(name));
}

inline dpk::Table openFile(const QString& dir, const char* name) {
    dpk::Table t;
    t.open(filePath(dir, name));
    return t;
}

inline void saveFile(dpk::Table& t) {
    t.mergeChangeLog();
    t.saveToFile(t.fileName());
}

inline int intOf(const dpk::Table& t, const char16_t* field) { return int(t.field(QStringView(field)).asInt()); }

using Changes = std::vector<std::pair<const char*, QVariant>>;

// Appends to `to` the current row of `from` (fields matched by name), with `changes` on top.
inline void appendCopy(dpk::Table& to, const dpk::Table& from, const Changes& changes) {
    QVariantList values;
    for (const dpk::FieldDef& f : to.fields()) {
        const int i = from.fieldIndex(f.name);
        values << (i >= 0 ? from.field(i).variant() : QVariant());
    }
    to.append();
    for (int i = 0; i < int(values.size()); ++i)
        to.field(i).setVariant(values[i]);
    for (const auto& [name, value] : changes)
        to.field(QString::fromLatin1(name)).setVariant(value);
    to.post();
}

// A proposal level and the grade level it stands for.
struct LevelPair {
    QVariant proposalId, proposalShort, proposalLong, proposalValue;
    QVariant gradeId, gradeShort, gradeLong, gradeValue;
    QVariant sufficient, inAverage;
};

inline std::map<int, std::vector<LevelPair>> levelsByComponent(const QString& dir) {
    dpk::Table proposals = openFile(dir, "LivVtp.xml");
    const dpk::Table grades = openFile(dir, "LivVot_Tas.xml");
    std::map<int, std::vector<LevelPair>> out;
    for (proposals.first(); !proposals.eof(); proposals.next()) {
        auto v = [&](const char16_t* field) { return proposals.field(QStringView(field)).variant(); };
        const QVariant gradeValue = grades.lookup(QStringLiteral("iCmpScaId;iValId"),
                                                  {v(u"iCmpScaId"), v(u"iScaLivId")}, QStringLiteral("iValDato"));
        out[intOf(proposals, u"iCmpScaId")].push_back({v(u"iValId"), v(u"sValSDesc"), v(u"sValLDesc"), v(u"iValDato"),
                                                       v(u"iScaLivId"), v(u"sLivSDesc"), v(u"sLivLDesc"), gradeValue,
                                                       v(u"bValSuff"), v(u"bValInMed")});
    }
    return out;
}

inline void growToLargeClass(const QString& dir) {
    const int session = mkclass::classSessionId(mkclass::Session::Finale);
    auto inSession = [session](const dpk::Table& t) { return intOf(t, u"iClsSesId") == session; };

    // Students 36…40: copies of 9…13 with ids of their own.
    dpk::Table students = openFile(dir, "ClsAlu.xml");
    for (int reg = students.recordCount() + 1; reg <= kLargeStudents; ++reg) {
        students.locate(QStringLiteral("iSitPosReg"), reg - mkclass::kMaxStudents + 8);
        appendCopy(
            students, students,
            {{"iSitPosReg", reg}, {"iSitId", mkclass::studentSitId(reg)}, {"iAnaId", mkclass::studentAnaId(reg)}});
    }
    saveFile(students);

    // Every subject of the session in the study plan, with three grade components.
    dpk::Table subjects = openFile(dir, "ClsMat.xml");
    const char* const componentFields[] = {"iCmpScaId", "iScaId",    "iCmpScaTass", "iCmpScaInMedia",
                                           "sCmpLDesc", "sCmpSDesc", "sScaDesc",    "iCmpScaOrdine"};
    std::map<int, Changes> componentRow;          // iCmpScaId → its fields in a subject row
    std::map<int, std::set<int>> gradeComponents; // iClsSesMatId → its grade components
    std::map<int, dpk::Bookmark> gradeRow;        // iClsSesMatId → one of its grade rows
    for (subjects.first(); !subjects.eof(); subjects.next()) {
        Changes& fields = componentRow[intOf(subjects, u"iCmpScaId")];
        if (fields.empty())
            for (const char* f : componentFields)
                fields.emplace_back(f, subjects.field(QString::fromLatin1(f)).variant());
        if (!inSession(subjects))
            continue;
        if (subjects.field(u"iMatRmaPstOrdine").isNull()) { // after every subject of the plan
            subjects.edit();
            subjects.field(u"iMatRmaPstOrdine").setInt(99);
            subjects.post();
        }
        if (intOf(subjects, u"iCmpScaTass") == 0) {
            gradeComponents[intOf(subjects, u"iClsSesMatId")].insert(intOf(subjects, u"iCmpScaId"));
            gradeRow[intOf(subjects, u"iClsSesMatId")] = subjects.bookmark();
        }
    }
    for (auto& [subject, components] : gradeComponents)
        for (int cmp : kWrittenOralPractical)
            if (int(components.size()) < kGradeComponents && components.insert(cmp).second) {
                subjects.gotoBookmark(gradeRow[subject]);
                appendCopy(subjects, subjects, componentRow[cmp]);
            }
    saveFile(subjects);

    // Every student takes every subject of the session.
    dpk::Table plan = openFile(dir, "AluMat.xml");
    for (plan.first(); !plan.eof();) {
        if (inSession(plan))
            plan.remove(); // the next row becomes current
        else
            plan.next();
    }
    for (students.first(); !students.eof(); students.next())
        for (subjects.first(); !subjects.eof(); subjects.next())
            if (inSession(subjects))
                appendCopy(plan, subjects,
                           {{"iSitId", intOf(students, u"iSitId")},
                            {"iAnaId", intOf(students, u"iAnaId")},
                            {"iAnsId", mkclass::kAnsId}});
    saveFile(plan);

    // A grade and a proposal in nine empty grade cells in ten.
    dpk::Table grades = openFile(dir, "ClsVot.xml");
    dpk::Table proposals = openFile(dir, "ClsVtp.xml");
    std::set<std::tuple<int, int, int>> stored;
    int pk = 0;
    for (grades.first(); !grades.eof(); grades.next()) {
        stored.insert({intOf(grades, u"iSitId"), intOf(grades, u"iClsSesMatId"), intOf(grades, u"iCmpScaId")});
        pk = std::max(pk, intOf(grades, u"iPKId"));
    }
    const auto levels = levelsByComponent(dir);
    int cell = 0;
    for (plan.first(); !plan.eof(); plan.next()) {
        const int sit = intOf(plan, u"iSitId"), mat = intOf(plan, u"iClsSesMatId"), cmp = intOf(plan, u"iCmpScaId");
        if (!inSession(plan) || intOf(plan, u"iCmpScaTass") != 0 || stored.count({sit, mat, cmp}) || ++cell % 10 == 0)
            continue;
        const std::vector<LevelPair>& scale = levels.at(cmp);
        const LevelPair& l = scale[std::size_t(cell * 7) % scale.size()];
        ++pk;
        // The row of the cell in the grades or proposals file, with the given level.
        auto row = [&](Changes level) {
            level.insert(level.end(), {{"iSitId", sit},
                                       {"iPKId", pk},
                                       {"iClsSesMatId", mat},
                                       {"iCmpScaId", cmp},
                                       {"bValSuff", l.sufficient},
                                       {"bValInMed", l.inAverage}});
            return level;
        };
        grades.last();
        appendCopy(grades, grades,
                   row({{"iValId", l.gradeId},
                        {"sValSDesc", l.gradeShort},
                        {"sValLDesc", l.gradeLong},
                        {"iValDato", l.gradeValue}}));
        proposals.last();
        appendCopy(proposals, proposals,
                   row({{"iValId", l.proposalId},
                        {"sValSDesc", l.proposalShort},
                        {"sValLDesc", l.proposalLong},
                        {"iValDato", l.proposalValue}}));
    }
    saveFile(grades);
    saveFile(proposals);
}

inline void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
}

// Writes the larger class into `dir`, which must exist.
inline void writeLargeClass(const QString& dir) {
    mkclass::Options options;
    options.students = mkclass::kMaxStudents;
    mkclass::writeDemoClass(dir, options);
    growToLargeClass(dir);
}

} // namespace benchclass
