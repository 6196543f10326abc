#pragma once

// Records and helpers shared by the class data module and the grade boards: the heading
// records of students, subjects and components, the heading lists that carry them, and the
// rounding of averages.

#include <QString>
#include <QStringList>

#include <cmath>
#include <memory>
#include <vector>

// One subject of a heading.
struct TRecMat {
    int id = 0;          // iClsSesMatId (iMatId where the columns are plain subjects)
    QString sMatSDesc;   // short code
    QString sMatLDesc;   // description
    QString sMatCodUser; // user code
    int iMatRmaId = 0;   // subject in the study-plan catalogue
    bool inMedia = false; // iMatInMedia ≠ 0; filled only in the single-student lists
};

// One grade component of a subject.
struct TRecCmp {
    int iCmpScaId = 0;
    int iScaId = 0;
    QString sCmpSDesc;
    QString sCmpLDesc;
    QString sScaDesc;
    bool inMedia = false; // iCmpScaInMedia = 1
};

// One student.
struct TRecAna {
    QString posReg; // register number on two characters ("07"; "23" for 123)
    QString sAnaNome;
    QString sAnaCognome;
    int iAnaId = 0;
    int iSitId = 0;
    int iPstId = 0;
};

// The last two characters of "00" + the register number.
QString registerPosition(int iSitPosReg);

// An ordered list of display strings, each carrying a record. The first entry is always an
// empty string without record: it stands for the heading column or row, so real entries
// start at index 1. Records are shared, so a board can keep using one after a reset.
template <typename Rec> class THeadingList {
public:
    THeadingList() { reset(); }

    void reset() {
        m_texts = QStringList{QString()};
        m_records.assign(1, nullptr);
    }
    void add(const QString& text, std::shared_ptr<Rec> record) {
        m_texts << text;
        m_records.push_back(std::move(record));
    }
    int count() const { return int(m_texts.size()); }
    const QString& text(int i) const { return m_texts[i]; }
    const Rec* record(int i) const { return m_records[std::size_t(i)].get(); }
    std::shared_ptr<Rec> sharedRecord(int i) const { return m_records[std::size_t(i)]; }
    const QStringList& texts() const { return m_texts; }

    // The index of the first entry whose record satisfies `pred`, or -1.
    template <typename Pred> int find(Pred pred) const {
        for (std::size_t i = 1; i < m_records.size(); ++i)
            if (m_records[i] && pred(*m_records[i]))
                return int(i);
        return -1;
    }

private:
    QStringList m_texts;
    std::vector<std::shared_ptr<Rec>> m_records;
};

// Averages are shown to two decimals: the value divided by 0.01 is rounded to the nearest
// integer, halves to the even neighbour, and multiplied by 0.01.
inline double roundTwoDecimals(double value) { return std::nearbyint(value / 0.01) * 0.01; }
