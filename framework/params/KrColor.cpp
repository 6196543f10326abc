/*
 * Converts colour integers between their stored forms: $00BBGGRR values with red in the low byte,
 * values with the top bit set that name a palette role, and the clNone and clDefault markers. Text
 * goes through the name table first, in both directions, and otherwise falls back to "$" hex or
 * decimal.
 */
#include "framework/params/KrColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

struct Named {
    const char* name;
    std::int32_t value;
};

// In KrColorToText the first name whose value matches wins, so the order of entries matters.
constexpr Named kNamed[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", clNone},
    {"clDefault", clDefault},
    {"clScrollBar", static_cast<std::int32_t>(0x80000000u)},
    {"clBackground", static_cast<std::int32_t>(0x80000001u)},
    {"clWindow", static_cast<std::int32_t>(0x80000005u)},
    {"clWindowText", clWindowText},
    {"clAppWorkSpace", static_cast<std::int32_t>(0x8000000Cu)},
    {"clHighlight", static_cast<std::int32_t>(0x8000000Du)},
    {"clHighlightText", static_cast<std::int32_t>(0x8000000Eu)},
    {"clBtnFace", static_cast<std::int32_t>(0x8000000Fu)},
    {"clGrayText", static_cast<std::int32_t>(0x80000011u)},
    {"clBtnText", static_cast<std::int32_t>(0x80000012u)},
    {"clInfoText", static_cast<std::int32_t>(0x80000017u)},
    {"clInfoBk", static_cast<std::int32_t>(0x80000018u)},
};

QColor systemColor(int index) {
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 0x05: return palette.color(QPalette::Base);
    case 0x08: return palette.color(QPalette::Text);
    case 0x0C: return palette.color(QPalette::Dark);
    case 0x0D: return palette.color(QPalette::Highlight);
    case 0x0E: return palette.color(QPalette::HighlightedText);
    case 0x0F: return palette.color(QPalette::Button);
    case 0x11: return palette.color(QPalette::Disabled, QPalette::Text);
    case 0x12: return palette.color(QPalette::ButtonText);
    case 0x17: return palette.color(QPalette::ToolTipText);
    case 0x18: return palette.color(QPalette::ToolTipBase);
    // Any index not listed falls back to the window colour.
    default: return palette.color(QPalette::Window);
    }
}

} // namespace

QColor KrColorToQColor(std::int32_t color) {
    const auto u = static_cast<std::uint32_t>(color);
    // For a value with the top bit set, the low byte chooses the palette role and the other bits
    // are ignored.
    if (u & 0x80000000u)
        return systemColor(static_cast<int>(u & 0xFFu));
    if (color == clNone || color == clDefault)
        return QColor();
    // Example: 0x0000FF gives QColor(255, 0, 0).
    return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF), static_cast<int>((u >> 16) & 0xFF));
}

std::int32_t KrColorFromQColor(const QColor& color) {
    if (!color.isValid())
        return clNone;
    const QColor rgb = color.toRgb();
    // Red is packed low: QColor(255, 128, 0) becomes 0x0080FF.
    return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

std::int32_t KrColorFromText(const QString& text, bool* ok) {
    const QString t = text.trimmed();
    if (ok)
        *ok = true;
    for (const Named& n : kNamed)
        if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.value;
    bool parsed = false;
    qlonglong v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&parsed, 16);
    else
        v = t.toLongLong(&parsed, 10);
    // The range accepts negatives down to INT32_MIN and unsigned values up to 0xFFFFFFFF. For
    // example, "$FFFFFFFF" parses to 4294967295 and comes back as the same 32-bit pattern, -1.
    if (parsed && v >= INT32_MIN && v <= 0xFFFFFFFFLL)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    if (ok)
        *ok = false;
    // Unparsable text returns clNone with *ok set to false.
    return clNone;
}

QString KrColorToText(std::int32_t color) {
    for (const Named& n : kNamed)
        if (n.value == color)
            return QLatin1String(n.name);
    return QLatin1Char('$') +
           QStringLiteral("%1").arg(static_cast<std::uint32_t>(color), 8, 16, QLatin1Char('0')).toUpper();
}
