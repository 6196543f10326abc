#pragma once

// The record actions of the data frames, bound to a data source. Each re-evaluates whether it
// is enabled when its data source signals a change (never by polling). A locked action is
// always disabled.

#include <QAction>
#include <QPointer>

#include "framework/dataforms/KrDataSource.h"

class TKrDataSetAction : public QAction {
    Q_OBJECT
public:
    explicit TKrDataSetAction(QObject* parent = nullptr);

    TKrDataSource* DataSource() const { return m_source; }
    void SetDataSource(TKrDataSource* source);

    bool Locked() const { return m_locked; }
    void SetLocked(bool locked);

    // Recomputes the enabled state.
    void UpdateEnabled();

protected:
    // Whether the action may run now (the lock is tested before).
    virtual bool CanRun() const = 0;
    virtual void Run() = 0;
    // The source is usable and in browse state.
    bool Browsing() const;

    QPointer<TKrDataSource> m_source;

private:
    bool m_locked = false;
};

class TKrDataSetFirst : public TKrDataSetAction {
    Q_OBJECT
public:
    using TKrDataSetAction::TKrDataSetAction;

protected:
    bool CanRun() const override;
    void Run() override;
};

class TKrDataSetPrior : public TKrDataSetAction {
    Q_OBJECT
public:
    using TKrDataSetAction::TKrDataSetAction;

protected:
    bool CanRun() const override;
    void Run() override;
};

class TKrDataSetNext : public TKrDataSetAction {
    Q_OBJECT
public:
    using TKrDataSetAction::TKrDataSetAction;

protected:
    bool CanRun() const override;
    void Run() override;
};

class TKrDataSetLast : public TKrDataSetAction {
    Q_OBJECT
public:
    using TKrDataSetAction::TKrDataSetAction;

protected:
    bool CanRun() const override;
    void Run() override;
};

class TKrDataSetRefresh : public TKrDataSetAction {
    Q_OBJECT
public:
    using TKrDataSetAction::TKrDataSetAction;

protected:
    bool CanRun() const override;
    void Run() override;
};

// Editing actions: they change the framework's editing state of the source. Insert, Edit and
// the two deletions need a source that allows changes (not read-only) in browse state; Post
// and Cancel need an insert or edit in progress.
class TKrDataSetInsert : public TKrDataSetAction {
    Q_OBJECT
public:
    using TKrDataSetAction::TKrDataSetAction;

protected:
    bool CanRun() const override;
    void Run() override;
};

class TKrDataSetDelete : public TKrDataSetAction {
    Q_OBJECT
public:
    using TKrDataSetAction::TKrDataSetAction;

protected:
    bool CanRun() const override;
    void Run() override;
};

class TKrDataSetEdit : public TKrDataSetAction {
    Q_OBJECT
public:
    using TKrDataSetAction::TKrDataSetAction;

protected:
    bool CanRun() const override;
    void Run() override;
};

class TKrDataSetPost : public TKrDataSetAction {
    Q_OBJECT
public:
    using TKrDataSetAction::TKrDataSetAction;

protected:
    bool CanRun() const override;
    void Run() override;
};

class TKrDataSetCancel : public TKrDataSetAction {
    Q_OBJECT
public:
    using TKrDataSetAction::TKrDataSetAction;

protected:
    bool CanRun() const override;
    void Run() override;
};

// Deletes the current row, like TKrDataSetDelete (a separate action so a frame can show one
// of the two).
class TKrDataSetTrash : public TKrDataSetDelete {
    Q_OBJECT
public:
    using TKrDataSetDelete::TKrDataSetDelete;
};

// Marks a row as no longer current. No table of this system has such a mark, so the action
// is never enabled.
class TKrDataSetDisable : public TKrDataSetAction {
    Q_OBJECT
public:
    using TKrDataSetAction::TKrDataSetAction;

protected:
    bool CanRun() const override { return false; }
    void Run() override {}
};
