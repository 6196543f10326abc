#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Base of every exception the framework raises. The message is the Italian text the user
// sees when the application's default handler reports it.
class EKrException : public std::exception {
public:
    explicit EKrException(QString message);
    const QString& Message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// An error with an error code and a second code, both 0 unless given.
class EKrError : public EKrException {
public:
    explicit EKrError(QString message, int errorCode = 0, int errorCode2 = 0);
    int ErrorCode() const noexcept { return m_code; }
    int ErrorCode2() const noexcept { return m_code2; }

private:
    int m_code;
    int m_code2;
};

// A programming error: a form, command or window used in a way the framework forbids.
class EKrInternalError : public EKrError {
public:
    using EKrError::EKrError;
};

// An index or name outside the valid range (unknown global value, and the like).
class ERangeError : public EKrException {
public:
    using EKrException::EKrException;
};

// The text of any exception: the message of ours, what() of others.
QString KrExceptionMessage(const std::exception& e);
