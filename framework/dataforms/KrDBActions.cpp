/*
 * Record actions tied to a data source. Each starts disabled and recomputes its enabled state from
 * the lock, the source and the subclass's CanRun whenever the source emits DataChanged,
 * RecordChanged or StateChanged. A trigger recomputes once more before Run. The editing actions
 * call the data set, then set the source's editing state; Delete, Post and Cancel also emit
 * DataChanged, so every action bound to that source re-evaluates.
 */
#include "framework/dataforms/KrDBActions.h"

#include "framework/dataforms/KrDataSource.h"

#include "platform/datapacket/table.h"

TKrDataSetAction::TKrDataSetAction(QObject* parent) : QAction(parent) {
    setEnabled(false);
    connect(this, &QAction::triggered, this, [this] {
        // Checked again at trigger time, so a state that changed without a signal cannot run a
        // disabled action.
        UpdateEnabled();
        if (isEnabled())
            Run();
    });
}

void TKrDataSetAction::SetDataSource(TKrDataSource* source) {
    // Every connection from the old source to this action is dropped before the new source is
    // wired.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        connect(m_source, &TKrDataSource::DataChanged, this, &TKrDataSetAction::UpdateEnabled);
        connect(m_source, &TKrDataSource::RecordChanged, this, &TKrDataSetAction::UpdateEnabled);
        connect(m_source, &TKrDataSource::StateChanged, this, &TKrDataSetAction::UpdateEnabled);
    }
    UpdateEnabled();
}

void TKrDataSetAction::SetLocked(bool locked) {
    m_locked = locked;
    UpdateEnabled();
}

// The source is tested before CanRun, so helpers such as editing(), which dereference it without a
// check, are only reached with a source.
void TKrDataSetAction::UpdateEnabled() { setEnabled(!m_locked && m_source && CanRun()); }

bool TKrDataSetAction::Browsing() const {
    return m_source && m_source->Usable() && m_source->State() == TKrDataSource::EditState::Browse;
}

// At the first record First and Prior are disabled; Next and Last are disabled at the end.
bool TKrDataSetFirst::CanRun() const { return Browsing() && !m_source->Bof(); }
void TKrDataSetFirst::Run() { m_source->First(); }

bool TKrDataSetPrior::CanRun() const { return Browsing() && !m_source->Bof(); }
void TKrDataSetPrior::Run() { m_source->Prior(); }

bool TKrDataSetNext::CanRun() const { return Browsing() && !m_source->Eof(); }
void TKrDataSetNext::Run() { m_source->Next(); }

bool TKrDataSetLast::CanRun() const { return Browsing() && !m_source->Eof(); }
void TKrDataSetLast::Run() { m_source->Last(); }

bool TKrDataSetRefresh::CanRun() const { return Browsing(); }
void TKrDataSetRefresh::Run() { m_source->Refresh(); }

namespace {
bool changeable(const TKrDataSource* s) { return !s->ReadOnly(); }
bool editing(const TKrDataSource* s) { return s->Usable() && s->State() != TKrDataSource::EditState::Browse; }
} // namespace

bool TKrDataSetInsert::CanRun() const { return Browsing() && changeable(m_source); }
void TKrDataSetInsert::Run() {
    // The state is set after the append, so listeners see Insert only once the new row exists.
    m_source->DataSet()->append();
    m_source->SetState(TKrDataSource::EditState::Insert);
}

bool TKrDataSetDelete::CanRun() const {
    return Browsing() && changeable(m_source) && m_source->DataSet()->recordCount() > 0;
}
void TKrDataSetDelete::Run() {
    // The row index is taken before removal to stay near the deleted record. Example: with 5 rows,
    // deleting row 4 leaves 4 rows and moves to min(4, 3) = 3; deleting row 2 moves to 2, the
    // record that followed. Deleting the only row gives -1.
    const int row = m_source->CurrentRow();
    m_source->DataSet()->remove();
    emit m_source->DataChanged();
    m_source->MoveTo(std::min(row, m_source->DataSet()->recordCount() - 1));
}

bool TKrDataSetEdit::CanRun() const {
    return Browsing() && changeable(m_source) && m_source->DataSet()->recordCount() > 0;
}
void TKrDataSetEdit::Run() {
    m_source->DataSet()->edit();
    m_source->SetState(TKrDataSource::EditState::Edit);
}

bool TKrDataSetPost::CanRun() const { return editing(m_source); }
void TKrDataSetPost::Run() {
    m_source->DataSet()->post();
    // DataChanged is emitted after the return to Browse, so listeners re-evaluate against the
    // browse state.
    m_source->SetState(TKrDataSource::EditState::Browse);
    emit m_source->DataChanged();
}

bool TKrDataSetCancel::CanRun() const { return editing(m_source); }
void TKrDataSetCancel::Run() {
    m_source->DataSet()->cancel();
    m_source->SetState(TKrDataSource::EditState::Browse);
    emit m_source->DataChanged();
}
