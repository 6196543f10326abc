#pragma once

// The process-wide translator behind KRTRADUCI. Its dictionary lives in the school
// database and is cached in memory (records ID, WordIN, WordOUT keyed on WordIN) with a disk
// copy "rdict.cds". Neither program has a database connection, so the cache is never
// opened: every text is untranslated, and the periodic flush only makes sure the folder of
// the disk copy exists.

#include "platform/datapacket/table.h"

#include <QObject>
#include <QString>

class QTimer;
class TKrConnection;

class TRptTranslator : public QObject {
    Q_OBJECT
public:
    // What Translate returns for a text without a translation.
    enum Mode {
        tmEmpty = 0,    // empty text
        tmOriginal = 1, // the text itself
        tmMarker = 2,   // "XXXXXXXXXX"
    };
    static constexpr int DefaultTimerInterval = 300000; // five minutes

    // The disk copy goes into `dictionaryFolder`; by default the folder reached from the
    // program's folder by "..", "usr", "dati", "lang". The flush timer starts at once.
    explicit TRptTranslator(QObject* parent = nullptr, const QString& dictionaryFolder = QString());
    // Stops the timer; nothing is flushed.
    ~TRptTranslator() override;

    QString Translate(const QString& text, int mode);

    // The connection the dictionary is read from; empty means the framework's global one.
    void SetConnection(TKrConnection* connection);
    TKrConnection* Connection() const { return m_connection; }

    // Fills the cache from the database; without a connection the cache stays closed.
    void Load();
    // Writes pending changes to the database (only with a connection) and the cache to
    // "rdict.cds", creating its folder when missing. Failures to save are ignored.
    void Flush();

    bool CacheOpen() const { return m_cache.isActive(); }
    QString DictionaryFileName() const { return m_fileName; }

    int TimerInterval() const;
    void SetTimerInterval(int milliseconds);
    bool TimerEnabled() const;
    void SetTimerEnabled(bool on);

    // The default folder of the disk copy, as an absolute path.
    static QString DefaultDictionaryFolder();

private:
    void OnTimer();
    TKrConnection* ActiveConnection() const;

    dpk::Table m_cache;
    TKrConnection* m_connection = nullptr;
    QTimer* m_timer = nullptr;
    QString m_fileName;
};
