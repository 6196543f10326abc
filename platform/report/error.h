#pragma once

#include "platform/files/messageerror.h"

#include <QString>

namespace rpt {

// Every failure of the report engine. The message is Italian and, for templates, names the
// file and the line.
class Error : public files::MessageError {
public:
    using MessageError::MessageError;
};

// A template that cannot be used: the file, the line (1-based; 0 when unknown) and why.
class TemplateError : public Error {
public:
    TemplateError(QString file, int line, QString reason)
        : Error(compose(file, line, reason)), m_file(std::move(file)), m_line(line), m_reason(std::move(reason)) {}
    const QString& file() const { return m_file; }
    int line() const { return m_line; }
    const QString& reason() const { return m_reason; }

private:
    static QString compose(const QString& file, int line, const QString& reason) {
        return line > 0 ? QStringLiteral("%1, riga %2: %3").arg(file).arg(line).arg(reason)
                        : QStringLiteral("%1: %2").arg(file, reason);
    }
    QString m_file;
    int m_line;
    QString m_reason;
};

} // namespace rpt
