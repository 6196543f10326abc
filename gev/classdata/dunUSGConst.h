#pragma once

// Records and helpers shared by the class data module and the grade boards: the heading
// records of students, subjects and components, the heading lists that carry them, and the
// rounding of averages.

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

// One subject of a heading.
struct TRecMat {
    int id = 0;           // iClsSesMatId (iMatId where the columns are plain subjects)
    QString sMatSDesc;    // short code
    QString sMatLDesc;    // description
    QString sMatCodUser;  // user code
    int iMatRmaId = 0;    // subject in the study-plan catalogue
    int iMatId = 0;       // the subject itself, whatever session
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

// --- Cell records ------------------------------------------------------------------------
// The board frames allocate one record per data cell and keep it for the life of the board;
// the grade grid shows the records and never owns them.

// A grade-like cell: grades, proposals, taxonomies, absences, aids.
struct TRecVot {
    int iPKId = 0;         // stored row, 0 when the cell has not been stored yet
    int iValId = 0;        // scale level, proposal level or hours; 0 when empty
    QString sValSDesc;     // text shown in the cell, at most 100 characters
    QString sValLDesc;     // at most 250 characters
    double iValDato = 0;   // value used for averages
    bool bValSuff = true;  // the level is sufficient
    bool readOnly = false; // the student does not take this subject or component
    bool bValInMed = false;

    TRecVot() = default;
    explicit TRecVot(bool readOnlyCell) : readOnly(readOnlyCell) {}
};

// A note of a student in a subject.
struct TRecNot {
    int iNotId = 0;
    double dNotData = 0; // day number, 0 = none
    int iAnaId = 0;      // teacher, 0 = none
    QString sDocNome;
    QString bNotNota;
    bool readOnly = false; // subject outside the student's study plan
};

// A debt of a student in a subject.
struct TRecDeb {
    int iDebId = 0;
    int iMatId = 0;
    QString proposalAverage; // text of the proposals' average
    QString gradeAverage;    // text of the grades' average
    double dDebAttr = 0;     // day numbers, 0 = none
    double dDebVer = 0;
    int iDtpDtdId = 0;
    QString sDtdLDesc; // debt type
    int iDesDedId = 0;
    QString sDedLDesc; // outcome
    int iAnaId_Attr = 0;
    QString sDocAttr;
    int iAnaId_Ver = 0;
    QString sDocVer;
    bool sufficient = true;
    int iDesSufficiente = -1; // as stored; -1 when the file leaves it empty
    QStringList bDebNota;
    bool readOnly = false; // subject outside the student's study plan
};

// The school credit of a student in one school year.
struct TRecCre {
    int iCreId = 0;
    int iSitId = 0;
    int iAnsId = 0;
    QString sAnnoScol;
    QString sClsSDesc;
    int iAcsId = 0;
    int iBndId = 0; // 0 = no band
    QString sBndDesc;
    QString sBndCre; // credit range "min-max"
    QString sBndMed; // average range "min-max"
    double fCreMediaVoti = 0;
    int iCrePerMedia = 0;
    int iCreOutBanda = 0;
    int iCreFrmSco = 0;
    int trainingActivities = 0;
    int schoolActivities = 0;
    int iCreSosp = 0;
    int iCreRecup = 0;
    int iCreCredito = 0;
    int iEncId = 0;
    QString sEncSDesc;
    QStringList bCreNota;
    int debtState = 0; // 0 no debts, 1 a debt not remedied, 2 all remedied

    bool bandKnown() const { return iBndId != 0; }
};

// The judgement of a student.
struct TRecGdz {
    int iSitId = 0;
    int iGdzId = 0;
    QString bGdzGiudizio;
};

// The final outcome of a student.
struct TRecFin {
    int iStaFinId = -1; // -1 when unknown
    int iPosFinId = 0;  // 0 = none
    QString sStaFinDettSDesc;
};

// --- Process-wide colours ------------------------------------------------------------------
// In the settings' colour notation ($00BBGGRR). Reloaded from the visualisation settings each
// time a board's settings section is selected, so they are the colours of the section selected
// last; a board page paints with the colours of its own section, which its grid keeps.
inline std::int32_t ColoreInsufficienze = 0x0000FF; // red
inline std::int32_t ColoreDebiti = 0x00FFFF;        // yellow
inline std::int32_t ColoreTraccia = 0xFFFF00;       // aqua

// The three colours of one board page's settings section, in the same notation.
struct TdunColori {
    std::int32_t Insufficienze = 0x0000FF; // red
    std::int32_t Debiti = 0x00FFFF;        // yellow
    std::int32_t Traccia = 0xFFFF00;       // aqua
    bool operator==(const TdunColori&) const = default;
};

// Averages are shown to two decimals: the value divided by 0.01 is rounded to the nearest
// integer, halves to the even neighbour, and multiplied by 0.01.
inline double roundTwoDecimals(double value) { return std::nearbyint(value / 0.01) * 0.01; }
// The value rounded to two decimals as the boards show it: decimal comma, no trailing zeros
// ("7,25", "6,5", "8").
QString twoDecimalsText(double value);
