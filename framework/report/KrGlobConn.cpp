/*
 * Defines the global connection, which starts null, and the statement opener; the opener throws
 * EKrDBError in both of its branches, so every database read ends in an error that names its
 * caller.
 */
#include "framework/report/KrGlobConn.h"

TKrConnection::~TKrConnection() = default;

TKrConnection* qqoKrGlobConn = nullptr;

void KrOpenStatement(TKrConnection* connection, const QString& user) {
    if (!connection)
        throw EKrDBError(QStringLiteral("%1: connessione al database mancante. Questo programma "
                                        "non si collega al database della scuola, quindi il dato "
                                        "richiesto non è disponibile.")
                             .arg(user));
    throw EKrDBError(QStringLiteral("%1: accesso al database non disponibile in questo programma.").arg(user));
}
