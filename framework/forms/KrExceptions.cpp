/*
 * Builds the framework's exceptions, keeping a UTF-8 copy of each message for what(), and returns
 * the user-facing text of any exception.
 */
#include "framework/forms/KrExceptions.h"

EKrException::EKrException(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

EKrError::EKrError(QString message, int errorCode, int errorCode2)
    : EKrException(std::move(message)), m_code(errorCode), m_code2(errorCode2) {}

QString KrExceptionMessage(const std::exception& e) {
    if (const auto* kr = dynamic_cast<const EKrException*>(&e))
        return kr->Message();
    return QString::fromUtf8(e.what());
}
