/*
 * Implements the setting-file components. TKrCFGFile holds the file name and the open state and
 * routes opening and closing to DoOpen and DoClose. TKrINIFile opens by creating a KrProfileFile
 * on its file and fallback names. Every read or write goes through ini(), which opens on demand,
 * so callers need not call SetActive first. Changing either name closes the file, so the next
 * access reopens it with the new names.
 */
#include "framework/params/KrINIFile.h"

#include "framework/params/KrProfileFile.h"
#include "framework/params/KrRootFolder.h"

TKrCFGFile::TKrCFGFile(QObject* owner) : QObject(owner) {}

TKrCFGFile::~TKrCFGFile() = default;

void TKrCFGFile::SetFileName(const QString& name) {
    if (name == m_fileName)
        return;
    // Closes before renaming so the next access opens the new name rather than staying on the old
    // file.
    SetActive(false);
    m_fileName = name;
}

void TKrCFGFile::SetActive(bool open) {
    if (open == m_active)
        return;
    if (open)
        DoOpen();
    else
        DoClose();
    // Set only after DoOpen or DoClose returns, so an open that throws leaves the component
    // inactive.
    m_active = open;
}

TKrINIFile::TKrINIFile(QObject* owner) : TKrCFGFile(owner) {}

// Closes in the derived destructor, where DoClose still dispatches to this class; the base
// destructor could not reach it.
TKrINIFile::~TKrINIFile() { SetActive(false); }

void TKrINIFile::DoOpen() {
    // Either separator counts as a folder, so "conf\a.ini" is used as written.
    const bool hasFolder = m_fileName.contains(QLatin1Char('/')) || m_fileName.contains(QLatin1Char('\\'));
    if (!hasFolder && m_exeDirectory)
        m_fileName = ExeFolder() + m_fileName;
    m_ini = std::make_unique<KrProfileFile>(m_fileName, m_fallback);
}

void TKrINIFile::SetFallbackFileName(const QString& name) {
    if (name == m_fallback)
        return;
    SetActive(false);
    m_fallback = name;
}

void TKrINIFile::DoClose() { m_ini.reset(); }

KrProfileFile& TKrINIFile::ini() {
    // Opens on first use, and again after a name change has closed the file.
    SetActive(true);
    return *m_ini;
}

void TKrINIFile::WriteString(const QString& section, const QString& key, const QString& value) {
    ini().WriteString(section, key, value);
}

QString TKrINIFile::ReadString(const QString& section, const QString& key, const QString& def) {
    return ini().ReadString(section, key, def);
}

int TKrINIFile::ReadInteger(const QString& section, const QString& key, int def) {
    return ini().ReadInteger(section, key, def);
}

void TKrINIFile::WriteInteger(const QString& section, const QString& key, int value) {
    ini().WriteInteger(section, key, value);
}

bool TKrINIFile::ReadBool(const QString& section, const QString& key, bool def) {
    return ini().ReadBool(section, key, def);
}

void TKrINIFile::WriteBool(const QString& section, const QString& key, bool value) {
    ini().WriteBool(section, key, value);
}

QStringList TKrINIFile::ReadSections() { return ini().ReadSections(); }

QStringList TKrINIFile::ReadSectionValues(const QString& section) { return ini().ReadSectionValues(section); }

QStringList TKrINIFile::ReadSection(const QString& section) { return ini().ReadSection(section); }
