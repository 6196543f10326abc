#pragma once

// What the side summary of the class board shows for each student: the final outcome, its
// state, the current average and the credit. Widget-free; the grades page writes it and every
// side summary that shows it follows its change signal. Row r ≥ 1 is the r-th student.

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace board {

class StudentSummary : public QObject {
    Q_OBJECT
public:
    struct Row {
        int iSitId = 0;
        QString esito;   // the outcome's short text
        QString media;   // the average, as shown
        QString credito; // the credit
        QString stato;   // the final state of the outcome; empty when unknown
    };

    explicit StudentSummary(QObject* parent = nullptr) : QObject(parent) {}

    // One empty row per student, in this order.
    void Reset(const QList<int>& students);
    int Count() const { return int(m_rows.size()); }
    // The row of a summary row r (1 … Count()); nullptr outside.
    const Row* At(int row) const { return row >= 1 && row <= Count() ? &m_rows[row - 1] : nullptr; }
    int Alunno(int row) const { return At(row) ? At(row)->iSitId : 0; }

    void SetEsito(int row, const QString& esito, const QString& stato);
    // An average rounded to two decimals; an empty text when no grade counted.
    void SetMedia(int row, std::optional<double> media);
    void SetCredito(int row, const QString& credito);
    // The credit column's text: the credit, followed by " +1" when the extra point was given,
    // otherwise by " (1)" when it is suspended; empty without a credit.
    static QString CreditText(std::optional<int> credit, bool suspended, bool extraPoint);

signals:
    // A row changed; -1: the rows themselves (count and students).
    void Changed(int row);

private:
    Row* at(int row) { return row >= 1 && row <= Count() ? &m_rows[row - 1] : nullptr; }

    QList<Row> m_rows;
};

} // namespace board
