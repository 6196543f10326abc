/*
 * A masked line edit shows one field of the data source's current row as dd/mm/yyyy text and
 * offers a calendar popup for picking a date. The source's DataChanged and RecordChanged signals
 * redraw the text through showFromSource, and StateChanged repaints it through refreshState, which
 * sets the enabled state and colours from the link, CanModify and the focus. Typed or picked text
 * is checked by Validate, which runs when the focus leaves or a calendar date is taken; a passing
 * change emits DateAccepted and clears the modified flag. The calendar lives in a Qt::Popup frame
 * owned by the editor, and its Esc and Enter keys reach the editor through the event filter.
 */
#include "framework/dataforms/KrDBDateEdit.h"

#include "framework/dataforms/KrDataSource.h"
#include "framework/dataforms/KrDateText.h"
#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrMessages.h"

#include "platform/datapacket/table.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>

TKrDBDateEdit::TKrDBDateEdit(QWidget* parent)
    : QLineEdit(parent), m_popup(new QFrame(this, Qt::Popup)), m_calendar(new QCalendarWidget(m_popup)) {
    // The mask fixes the slashes and leaves two, two and four digit places; unfilled places show
    // as blanks, which is the text KrEmptyDateText returns.
    setInputMask(QStringLiteral("00/00/0000"));
    setText(KrEmptyDateText());
    m_popup->setObjectName(QStringLiteral("pnCalendar"));
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_popup->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_calendar);
    // The filter lets Esc and Enter pressed inside the calendar close it or take its date before
    // the calendar acts on them.
    m_calendar->installEventFilter(this);
    // Activating a day in the calendar takes it into the editor the same way Enter does.
    connect(m_calendar, &QCalendarWidget::activated, this, [this] { takeCalendarDate(); });
    QAction* drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("aCalendar"));
    drop->setToolTip(QStringLiteral("Calendario (F8)"));
    // The arrow button does nothing on a read-only or disabled editor.
    connect(drop, &QAction::triggered, this, [this] {
        if (!isReadOnly() && isEnabled())
            OpenCalendar();
    });
    // No source is bound yet, so the editor starts disabled and in the greyed colours.
    refreshState();
}

TKrDBDateEdit::~TKrDBDateEdit() = default;

void TKrDBDateEdit::SetDataSource(TKrDataSource* source) {
    // The check runs before anything is disconnected, so a rejected source leaves the current
    // binding in place.
    if (source && !source->DataSet())
        throw EKrInternalError(QStringLiteral("Dataset non di tipo TCustomClientDataSet o non assegnato"));
    // Dropping every connection from the old source keeps it from redrawing this editor after the
    // switch.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        connect(m_source, &TKrDataSource::DataChanged, this, &TKrDBDateEdit::showFromSource);
        connect(m_source, &TKrDataSource::RecordChanged, this, &TKrDBDateEdit::showFromSource);
        connect(m_source, &TKrDataSource::StateChanged, this, &TKrDBDateEdit::refreshState);
    }
    // Shows the new source's value at once rather than waiting for its next signal; a null source
    // shows the empty text.
    showFromSource();
}

void TKrDBDateEdit::SetDataField(const QString& field) {
    m_field = field;
    showFromSource();
}

void TKrDBDateEdit::SetDefaultValue(const QDate& date) {
    m_default = date;
    showFromSource();
}

void TKrDBDateEdit::SetSelectedColor(const QColor& c) {
    m_selectedColor = c;
    refreshState();
}

void TKrDBDateEdit::SetSelectedFontColor(const QColor& c) {
    m_selectedFontColor = c;
    refreshState();
}

bool TKrDBDateEdit::LinkActive() const { return m_source && m_source->DataSet() && m_source->DataSet()->isActive(); }

QDate TKrDBDateEdit::Date() const {
    // Blank text is the null date without parsing; otherwise the current year places a short year,
    // and text that is not a date also yields a null QDate.
    if (KrIsEmptyDateText(displayText()))
        return {};
    return KrParseDateText(displayText(), QDate::currentDate().year()).value_or(QDate());
}

void TKrDBDateEdit::SetDate(const QDate& date) {
    setText(KrDateText(date));
    // Marked as a user change so that Validate counts it as changed and emits DateAccepted.
    setModified(true);
}

void TKrDBDateEdit::showFromSource() {
    // Three cases: no active link shows blanks; an existing field on a current row shows its date;
    // an active link without the field or without a current row (CurrentRow -1) shows the default
    // value, blank when that is null.
    const bool field = LinkActive() && m_source->DataSet()->hasField(m_field);
    if (!LinkActive()) {
        setText(KrEmptyDateText());
    } else if (field && m_source->CurrentRow() >= 0) {
        setText(KrDateText(m_source->DataSet()->field(m_field).asDate()));
    } else {
        setText(KrDateText(m_default));
    }
    setModified(false); // shown, not typed
    refreshState();
}

bool TKrDBDateEdit::CanModify() const {
    // Every test must pass: an active link with the field, an editor neither read-only nor
    // disabled, and a source that is enabled, not read-only, with controls on, and either already
    // editing or allowed to start editing automatically.
    if (!LinkActive() || !m_source->DataSet()->hasField(m_field) || isReadOnly() || !isEnabled())
        return false;
    const TKrDataSource* s = m_source;
    return s->Enabled() && (s->State() != TKrDataSource::EditState::Browse || s->AutoEdit()) &&
           !s->ControlsDisabled() && !s->ReadOnly();
}

void TKrDBDateEdit::refreshState() {
    // Enabled follows only the link and the field; an editor that cannot be modified for other
    // reasons stays enabled but takes the greyed colours below.
    setEnabled(LinkActive() && m_source->DataSet()->hasField(m_field));
    QPalette p = palette();
    // The standard colours come from the application palette, not from this editor's own palette,
    // which the branches below overwrite.
    const QPalette standard = QApplication::palette(this);
    if (!CanModify()) {
        p.setColor(QPalette::Base, standard.color(QPalette::Button));
        p.setColor(QPalette::Text, standard.color(QPalette::Disabled, QPalette::WindowText));
    } else if (hasFocus()) {
        p.setColor(QPalette::Base, m_selectedColor);
        p.setColor(QPalette::Text, m_selectedFontColor);
    } else {
        p.setColor(QPalette::Base, standard.color(QPalette::Base));
        p.setColor(QPalette::Text, standard.color(QPalette::Text));
    }
    setPalette(p);
}

bool TKrDBDateEdit::Validate() {
    bool pass = true;
    // Starts from the modified flag, which typing and SetDate set, so untouched text counts as
    // unchanged.
    bool changed = isModified();
    const QString text = displayText();
    if (!KrIsEmptyDateText(text)) {
        const std::optional<QDate> date = KrParseDateText(text, QDate::currentDate().year());
        if (!date) {
            // Answering yes clears the text and counts as a change; any other answer fails
            // validation, so the caller keeps the focus here.
            if (KrMsgDlg(QStringLiteral("La data inserita non risulta valida. Si vuole cancellarla?"), kmAvviso,
                         mbYes | mbNo) == mrYes) {
                setText(KrEmptyDateText());
                changed = true;
            } else {
                pass = false;
            }
        } else {
            bool accept = true;
            // The handler runs with the typed text still in place and may set accept to false to
            // refuse the date.
            if (OnValidate)
                OnValidate(this, accept);
            pass = accept;
            if (pass)
                setText(KrDateText(*date)); // the year in full
        }
    }
    // Only a passing, changed text is announced; Date() rereads the text just rewritten with the
    // four-digit year.
    if (pass && changed) {
        setModified(false);
        emit DateAccepted(Date());
    } else if (!pass) {
        // A failure keeps the change pending, so a later attempt still counts the text as changed.
        setModified(changed);
    }
    refreshState();
    return pass;
}

bool TKrDBDateEdit::CalendarOpen() const { return m_popup->isVisible(); }

void TKrDBDateEdit::OpenCalendar() {
    const QDate shown = Date();
    // An empty or invalid text opens the calendar on today's date.
    m_calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    m_popup->adjustSize();
    // Placed just under the editor, in global coordinates because the popup is a top-level window.
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    // PopupFocusReason marks the resulting focus-out, so focusOutEvent does not validate while the
    // calendar is up.
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void TKrDBDateEdit::CloseCalendar() {
    m_popup->hide();
    // The focus goes back to the editor, whose focusInEvent repaints it in the focused colours.
    setFocus(Qt::PopupFocusReason);
}

void TKrDBDateEdit::takeCalendarDate() {
    const QDate date = m_calendar->selectedDate();
    // The popup closes even when the date cannot be taken, so an editor that cannot be modified
    // only loses its calendar.
    CloseCalendar();
    if (!CanModify())
        return;
    SetDate(date);
    // Validating at once lets OnValidate vet a picked date and announces it like a typed one.
    Validate();
}

void TKrDBDateEdit::keyPressEvent(QKeyEvent* event) {
    // Only bare F8 opens the calendar; the key is consumed even on a read-only editor, so the line
    // edit never handles it.
    if (event->key() == Qt::Key_F8 && event->modifiers() == Qt::NoModifier) {
        if (!isReadOnly())
            OpenCalendar();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool TKrDBDateEdit::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses inside the calendar are handled; Esc and Enter are consumed there, every
    // other event goes to the base class.
    if (watched == m_calendar && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            CloseCalendar();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            takeCalendarDate();
            return true;
        }
    }
    return QLineEdit::eventFilter(watched, event);
}

void TKrDBDateEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    refreshState();
}

void TKrDBDateEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The calendar taking the focus is not leaving the editor.
    if (m_validating || event->reason() == Qt::PopupFocusReason || CalendarOpen()) {
        // Validate's message box can take the focus, and m_validating keeps that nested focus-out
        // from validating a second time.
        refreshState();
        return;
    }
    m_validating = true;
    const bool pass = Validate();
    m_validating = false;
    // A failed text pulls the focus back, so the user must correct or clear it before leaving.
    if (!pass)
        setFocus(Qt::OtherFocusReason);
}
