#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace files {

// The base of the platform layers' exceptions: an Italian message for the user, also
// available as UTF-8 through what().
class MessageError : public std::exception {
public:
    explicit MessageError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace files
