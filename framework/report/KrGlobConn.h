#pragma once

// The framework's process-wide database connection. Neither program opens a database: the
// connection stays empty for the whole run, so everything that would read the school
// database (signatures, extra fields, letterheads, the translator's dictionary) fails with
// the data-access error below, and the caller lets it go to the user.

#include "framework/forms/KrExceptions.h"

#include <QString>

// A connection of the data-access layer. This system carries no database driver, so no
// connection is ever made; the type exists so that the code reading the database has the
// same shape in both programs.
class TKrConnection {
public:
    virtual ~TKrConnection();
};

// The process-wide connection: empty from start to end of either program.
extern TKrConnection* qqoKrGlobConn;

// A failure of the data-access layer.
class EKrDBError : public EKrError {
public:
    using EKrError::EKrError;
};

// Opens a statement for `user` (the function or component that reads) on `connection`.
// Throws EKrDBError: "connessione al database mancante" when `connection` is empty, and
// because no database driver is built in, also when it is not.
void KrOpenStatement(TKrConnection* connection, const QString& user);
