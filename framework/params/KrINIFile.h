#pragma once

// Setting-file components: TKrCFGFile is the generic setting file the parameter components
// are bound to, TKrINIFile keeps its settings in a profile (INI) file. Reads and writes go
// straight to the file: a write is on disk when the call returns.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class KrProfileFile;

class TKrCFGFile : public QObject {
    Q_OBJECT
public:
    explicit TKrCFGFile(QObject* owner = nullptr);
    ~TKrCFGFile() override;

    const QString& FileName() const { return m_fileName; }
    // A different name closes the file first.
    void SetFileName(const QString& name);
    // Always read: parameters reread their value from the file on every get (default true).
    bool LeggiSempre() const { return m_leggiSempre; }
    void SetLeggiSempre(bool on) { m_leggiSempre = on; }
    // Always write: parameters write every new value at once (default false).
    bool ScriviSempre() const { return m_scriviSempre; }
    void SetScriviSempre(bool on) { m_scriviSempre = on; }

    bool Active() const { return m_active; }
    virtual void SetActive(bool open);

    virtual void WriteString(const QString& section, const QString& key, const QString& value) = 0;
    virtual QString ReadString(const QString& section, const QString& key, const QString& def) = 0;
    virtual int ReadInteger(const QString& section, const QString& key, int def) = 0;
    virtual void WriteInteger(const QString& section, const QString& key, int value) = 0;
    virtual bool ReadBool(const QString& section, const QString& key, bool def) = 0;
    virtual void WriteBool(const QString& section, const QString& key, bool value) = 0;
    virtual QStringList ReadSections() = 0;
    virtual QStringList ReadSectionValues(const QString& section) = 0;
    virtual QStringList ReadSection(const QString& section) = 0;

protected:
    virtual void DoOpen() = 0;
    virtual void DoClose() = 0;

    QString m_fileName;

private:
    bool m_leggiSempre = true;
    bool m_scriviSempre = false;
    bool m_active = false;
};

class TKrINIFile : public TKrCFGFile {
    Q_OBJECT
public:
    explicit TKrINIFile(QObject* owner = nullptr);
    ~TKrINIFile() override;

    // Read while FileName does not exist; the first write starts from a copy of it. A
    // different name closes the file first.
    const QString& FallbackFileName() const { return m_fallback; }
    void SetFallbackFileName(const QString& name);

    // A file name without a folder is taken from the program's folder (default true).
    bool ExeDirectory() const { return m_exeDirectory; }
    void SetExeDirectory(bool on) { m_exeDirectory = on; }

    void WriteString(const QString& section, const QString& key, const QString& value) override;
    QString ReadString(const QString& section, const QString& key, const QString& def) override;
    int ReadInteger(const QString& section, const QString& key, int def) override;
    void WriteInteger(const QString& section, const QString& key, int value) override;
    bool ReadBool(const QString& section, const QString& key, bool def) override;
    void WriteBool(const QString& section, const QString& key, bool value) override;
    QStringList ReadSections() override;
    QStringList ReadSectionValues(const QString& section) override;
    QStringList ReadSection(const QString& section) override;

protected:
    void DoOpen() override;
    void DoClose() override;

private:
    KrProfileFile& ini();

    bool m_exeDirectory = true;
    QString m_fallback;
    std::unique_ptr<KrProfileFile> m_ini;
};
