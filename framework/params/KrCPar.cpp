/*
 * Runs the parameter load and save cycle. Value reads through Read when the state calls for it,
 * SetValue either marks a change or writes at once, and Save writes through Write. String, integer
 * and bool parameters map to one key each. The font parameter spreads over four keys and keeps its
 * colour beside the QFont value.
 */
#include "framework/params/KrCPar.h"

#include "framework/forms/KrExceptions.h"
#include "framework/params/KrColor.h"

TKrPar::TKrPar(QObject* owner) : QObject(owner) {
    // A parameter renamed while its key still carries the old name follows the new name.
    connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
        // Example: a parameter named "parA" with ident "parA" that is renamed "parB" gets ident
        // "parB", while an ident set to anything else stays. The first naming only records the
        // name.
        if (!m_lastName.isEmpty() && m_ident == m_lastName)
            m_ident = name;
        m_lastName = name;
    });
}

TKrCFGFile& TKrPar::openFile(int code) {
    if (!m_file)
        throw EKrError(QStringLiteral("File di configurazione non definito"), code);
    // The file is activated before each read or write.
    m_file->SetActive(true);
    return *m_file;
}

void TKrPar::ensureLoaded() {
    // A Changed value is never reread, so an unsaved change is not lost. Without a file, Read
    // raises through openFile.
    if (m_state == State::NotLoaded || (m_state == State::InSync && (!m_file || m_file->LeggiSempre()))) {
        Read();
        m_state = State::InSync;
    }
}

QVariant TKrPar::Value() {
    ensureLoaded();
    return m_value;
}

void TKrPar::SetValue(const QVariant& value) {
    m_value = value;
    if (m_file && m_file->ScriviSempre()) {
        Write();
        m_state = State::InSync;
    } else {
        m_state = State::Changed;
    }
}

void TKrPar::Save() {
    // Before the first load, Read overwrites m_value, so the file's value (or Default) is what
    // gets written back.
    if (m_state == State::NotLoaded)
        Read();
    Write();
    m_state = State::InSync;
}

void TKrParString::Read() { m_value = openFile(0).ReadString(Section(), Ident(), Default); }

void TKrParString::Write() { openFile(301).WriteString(Section(), Ident(), m_value.toString()); }

void TKrParInteger::Read() { m_value = openFile(0).ReadInteger(Section(), Ident(), Default); }

void TKrParInteger::Write() { openFile(301).WriteInteger(Section(), Ident(), m_value.toInt()); }

void TKrParBool::Read() { m_value = openFile(0).ReadBool(Section(), Ident(), Default); }

void TKrParBool::Write() { openFile(301).WriteBool(Section(), Ident(), m_value.toBool()); }

TKrParFont::TKrParFont(QObject* owner) : TKrParObject(owner), DefaultColor(clWindowText), m_color(clWindowText) {
    Default.setPointSize(8);
}

int TKrParFont::StyleBits(const QFont& font) {
    return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) | (font.strikeOut() ? 8 : 0);
}

void TKrParFont::ApplyStyleBits(QFont& font, int bits) {
    if (bits < 0 || bits > 15)
        bits = 0;
    font.setBold(bits & 1);
    font.setItalic(bits & 2);
    font.setUnderline(bits & 4);
    font.setStrikeOut(bits & 8);
}

void TKrParFont::Read() {
    TKrCFGFile& file = openFile(0);
    const QString base = Ident() + QStringLiteral("__");
    QFont font = Default;
    font.setFamily(file.ReadString(Section(), base + QStringLiteral("Name"), Default.family()));
    const int size = file.ReadInteger(Section(), base + QStringLiteral("Size"), Default.pointSize());
    // A stored size of 0 or less keeps the default size.
    if (size > 0)
        font.setPointSize(size);
    ApplyStyleBits(font, file.ReadInteger(Section(), base + QStringLiteral("Style"), StyleBits(Default)));
    m_color = file.ReadInteger(Section(), base + QStringLiteral("Color"), DefaultColor);
    m_value = QVariant::fromValue(font);
}

void TKrParFont::Write() {
    TKrCFGFile& file = openFile(301);
    const QString base = Ident() + QStringLiteral("__");
    const QFont font = m_value.value<QFont>();
    file.WriteString(Section(), base + QStringLiteral("Name"), font.family());
    file.WriteInteger(Section(), base + QStringLiteral("Size"), font.pointSize());
    file.WriteInteger(Section(), base + QStringLiteral("Style"), StyleBits(font));
    file.WriteInteger(Section(), base + QStringLiteral("Color"), m_color);
}

QFont TKrParFont::Font() { return Value().value<QFont>(); }

std::int32_t TKrParFont::Color() {
    // Value() is called only for its load, because Read fills m_color beside the font.
    Value();
    return m_color;
}

void TKrParFont::SetFont(const QFont& font, std::int32_t color) {
    // The colour is set first, so a write done at once under ScriviSempre stores the new colour
    // too.
    m_color = color;
    SetValue(QVariant::fromValue(font));
}
