#pragma once

// Colours in the notation of the settings and the form designs ($00BBGGRR integers, system
// colours 0x800000nn, names such as "clRed") converted to and from QColor.

#include <QColor>
#include <QString>

#include <cstdint>

inline constexpr std::int32_t clWindowText = static_cast<std::int32_t>(0x80000008u);
inline constexpr std::int32_t clNone = 0x1FFFFFFF;
inline constexpr std::int32_t clDefault = 0x20000000;

// A system colour takes the application palette's matching role.
QColor KrColorToQColor(std::int32_t color);
// The $00BBGGRR value of an RGB colour.
std::int32_t KrColorFromQColor(const QColor& color);
// "clTeal", "$00808000", "-2147483640", "12632256"; `ok` is false for an unknown text.
std::int32_t KrColorFromText(const QString& text, bool* ok = nullptr);
// The colour's name when it has one ("clRed"), else "$" and eight hexadecimal digits.
QString KrColorToText(std::int32_t color);
