#pragma once

// The data-bound date editor: a masked line edit ("dd/mm/yyyy") with a calendar that F8
// opens, Esc closes and Enter takes. It shows the date of a field of its data source's current
// row and never writes into the field: the owner takes DateAccepted. Leaving it validates the
// text: blanks are the empty date; a text that is not a date asks whether to clear it ("No"
// keeps the focus in the editor); a date goes to OnValidate. A QDateEdit would not do: it
// silently corrects an impossible day and cannot hold an empty date.

#include <QColor>
#include <QDate>
#include <QLineEdit>
#include <QPointer>

#include <functional>

class QCalendarWidget;
class QFrame;
#include "framework/dataforms/KrDataSource.h"

class TKrDBDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TKrDBDateEdit(QWidget* parent = nullptr);
    ~TKrDBDateEdit() override;

    // Binding a source that has no table is a programming error (EKrInternalError).
    TKrDataSource* DataSource() const { return m_source; }
    void SetDataSource(TKrDataSource* source);
    QString DataField() const { return m_field; }
    void SetDataField(const QString& field);

    // Shown when there is no field to show.
    QDate DefaultValue() const { return m_default; }
    void SetDefaultValue(const QDate& date);

    QColor SelectedColor() const { return m_selectedColor; }
    void SetSelectedColor(const QColor& c);
    QColor SelectedFontColor() const { return m_selectedFontColor; }
    void SetSelectedFontColor(const QColor& c);

    // May veto a date that reads well: accept is true on entry.
    std::function<void(TKrDBDateEdit* editor, bool& accept)> OnValidate;

    // The date the text holds (null for the empty text or a text that is not a date).
    QDate Date() const;
    // Shows `date` as a user change would (null: the empty text).
    void SetDate(const QDate& date);

    // Whether the user may change the date now.
    bool CanModify() const;
    // The link is active: a source with an open table.
    bool LinkActive() const;

    // Validates the text as leaving the editor does; false when it must keep the focus.
    bool Validate();

    bool CalendarOpen() const;
    void OpenCalendar();
    void CloseCalendar();
    QCalendarWidget* Calendar() const { return m_calendar; }

signals:
    void DateAccepted(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showFromSource();
    void refreshState();
    void takeCalendarDate();

    QPointer<TKrDataSource> m_source;
    QString m_field;
    QDate m_default;
    QColor m_selectedColor{255, 255, 132};
    QColor m_selectedFontColor{Qt::black};
    QFrame* m_popup;
    QCalendarWidget* m_calendar;
    bool m_validating = false;
};
