#pragma once

// Parameter components: one value kept under a section and key of a setting file. A
// parameter rereads its file on every get while its file has LeggiSempre set, and writes
// every set at once while its file has ScriviSempre set; otherwise it keeps the change
// until Save().

#include "framework/params/KrINIFile.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <cstdint>

class TKrPar : public QObject {
    Q_OBJECT
public:
    enum class State { NotLoaded, InSync, Changed };

    explicit TKrPar(QObject* owner = nullptr);

    const QString& Section() const { return m_section; }
    void SetSection(const QString& section) { m_section = section; }
    const QString& Ident() const { return m_ident; }
    void SetIdent(const QString& ident) { m_ident = ident; }
    TKrCFGFile* CFGFile() const { return m_file; }
    void SetCFGFile(TKrCFGFile* file) { m_file = file; }

    QVariant Value();
    void SetValue(const QVariant& value);
    QString AsString() { return Value().toString(); }
    int AsInteger() { return Value().toInt(); }
    bool AsBoolean() { return Value().toBool(); }

    // Reads first when never loaded, then writes; the value is then in sync with the file.
    void Save();

    State LoadState() const { return m_state; }

protected:
    // Load the value from the file / store it; both raise EKrError without a file.
    virtual void Read() = 0;
    virtual void Write() = 0;

    // The file, opened; raises EKrError "File di configurazione non definito" with `code`.
    TKrCFGFile& openFile(int code);

    QVariant m_value;

private:
    void ensureLoaded();

    QString m_section;
    QString m_ident;
    QPointer<TKrCFGFile> m_file;
    State m_state = State::NotLoaded;
    QString m_lastName;
};

class TKrParString : public TKrPar {
    Q_OBJECT
public:
    explicit TKrParString(QObject* owner = nullptr) : TKrPar(owner) {}
    QString Default;

protected:
    void Read() override;
    void Write() override;
};

class TKrParInteger : public TKrPar {
    Q_OBJECT
public:
    explicit TKrParInteger(QObject* owner = nullptr) : TKrPar(owner) {}
    int Default = 0;

protected:
    void Read() override;
    void Write() override;
};

class TKrParBool : public TKrPar {
    Q_OBJECT
public:
    explicit TKrParBool(QObject* owner = nullptr) : TKrPar(owner) {}
    bool Default = false;

protected:
    void Read() override;
    void Write() override;
};

// A parameter whose value is an object owned by the parameter.
class TKrParObject : public TKrPar {
    Q_OBJECT
public:
    explicit TKrParObject(QObject* owner = nullptr) : TKrPar(owner) {}
};

// A font kept in four keys: Ident + "__Name", "__Size", "__Style" (1 bold, 2 italic,
// 4 underline, 8 strike-out; a value outside 0–15 reads as no style) and "__Color".
class TKrParFont : public TKrParObject {
    Q_OBJECT
public:
    explicit TKrParFont(QObject* owner = nullptr);

    QFont Default;
    std::int32_t DefaultColor;

    // The font and its colour ($00BBGGRR or a system colour), after the usual get rule.
    QFont Font();
    std::int32_t Color();
    void SetFont(const QFont& font, std::int32_t color);

    static int StyleBits(const QFont& font);
    static void ApplyStyleBits(QFont& font, int bits);

protected:
    void Read() override;
    void Write() override;

private:
    std::int32_t m_color;
};
