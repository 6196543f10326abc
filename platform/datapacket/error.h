#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace dpk {

// Every failure of the data-packet layer: bad files, bad values, bad filter texts, misuse of
// the cursor. The message is Italian and names the file (when there is one) and the reason.
class Error : public std::exception {
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace dpk
