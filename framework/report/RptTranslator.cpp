/*
 * Builds the translator around an in-memory cache of the dictionary and a timer that flushes it.
 * Translate opens the cache through Load on first need, looks the text up, and falls back by mode.
 * On each timeout the timer calls OnTimer, which runs Flush with the timer stopped. Load and Flush
 * pick the connection through ActiveConnection and throw through KrOpenStatement when there is
 * one. Without one the cache stays closed, so Translate falls back by mode and Flush only creates
 * the dictionary's folder.
 */
#include "framework/report/RptTranslator.h"

#include "framework/params/KrRootFolder.h"
#include "framework/report/KrGlobConn.h"
#include "platform/files/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

TRptTranslator::TRptTranslator(QObject* parent, const QString& dictionaryFolder)
    : QObject(parent), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("RptTranslator"));
    const QString folder = dictionaryFolder.isEmpty() ? DefaultDictionaryFolder() : dictionaryFolder;
    // The folder is resolved against the current folder now, so the file name stays the same even
    // if the current folder changes later.
    m_fileName = QDir(QDir::cleanPath(QDir(folder).absolutePath())).filePath(QStringLiteral("rdict.cds"));
    m_timer->setObjectName(QStringLiteral("Timer"));
    m_timer->setInterval(DefaultTimerInterval);
    connect(m_timer, &QTimer::timeout, this, &TRptTranslator::OnTimer);
    m_timer->start();
}

TRptTranslator::~TRptTranslator() { m_timer->stop(); }

QString TRptTranslator::DefaultDictionaryFolder() {
    return QDir::cleanPath(QDir(ExeFolder()).absoluteFilePath(QStringLiteral("../usr/dati/lang")));
}

// A connection set on this translator wins over the global one.
TKrConnection* TRptTranslator::ActiveConnection() const { return m_connection ? m_connection : qqoKrGlobConn; }

void TRptTranslator::SetConnection(TKrConnection* connection) { m_connection = connection; }

void TRptTranslator::Load() {
    TKrConnection* connection = ActiveConnection();
    if (!connection)
        return;
    KrOpenStatement(connection, QStringLiteral("KRTRADUCI"));
}

QString TRptTranslator::Translate(const QString& text, int mode) {
    if (!m_cache.isActive())
        Load();
    if (m_cache.isActive()) {
        const QVariant found = m_cache.lookup(QStringLiteral("WordIN"), {text}, QStringLiteral("WordOUT"));
        // A missing or empty WordOUT counts as no translation.
        if (found.isValid() && !found.toString().isEmpty())
            return found.toString();
    }
    // Any mode other than 0 and 1, including the 2 that KRTRADUCI passes, gives the marker.
    switch (mode) {
    case tmEmpty: return QString();
    case tmOriginal: return text;
    default: return QStringLiteral("XXXXXXXXXX");
    }
}

void TRptTranslator::Flush() {
    if (TKrConnection* connection = ActiveConnection())
        KrOpenStatement(connection, QStringLiteral("KRTRADUCI"));
    // The folder is created even when the cache is closed and nothing is saved.
    const QString folder = QFileInfo(m_fileName).path();
    QDir().mkpath(files::resolvePath(folder));
    if (!m_cache.isActive())
        return; // a closed cache has nothing to save
    try {
        m_cache.saveToFile(m_fileName);
    } catch (const std::exception&) {
        // The disk copy is only a cache: a failure to write it loses nothing.
    }
}

void TRptTranslator::OnTimer() {
    // The timer is off while flushing and back as it was afterwards, also when the flush
    // fails (the failure then goes to the application's handler).
    struct Restore {
        QTimer* timer;
        bool wasOn;
        ~Restore() {
            if (wasOn)
                timer->start();
        }
    } restore{m_timer, m_timer->isActive()};
    // restore reads isActive() before this stop(), so it sees the timer still on; the restart in
    // its destructor counts the full interval again from the end of the flush.
    m_timer->stop();
    Flush();
}

int TRptTranslator::TimerInterval() const { return m_timer->interval(); }

void TRptTranslator::SetTimerInterval(int milliseconds) { m_timer->setInterval(milliseconds); }

bool TRptTranslator::TimerEnabled() const { return m_timer->isActive(); }

void TRptTranslator::SetTimerEnabled(bool on) {
    if (on)
        m_timer->start();
    else
        m_timer->stop();
}
