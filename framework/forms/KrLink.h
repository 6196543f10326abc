#pragma once

// TKrLink: the splash time, the area of the program (which picks the about box's logo), the
// manual file, and the about box built from the program's version block.

#include <QObject>
#include <QString>

#include <optional>

// The ten standard strings of a program's version block, built into the program.
struct KrVersionBlock {
    QString CompanyName;
    QString FileDescription;
    QString FileVersion; // "1.4.0.12"
    QString InternalName;
    QString LegalCopyright;
    QString LegalTrademarks;
    QString OriginalFilename;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
};

// Sets the running program's version block (programs call this at start-up).
void KrSetVersionBlock(const KrVersionBlock& block);
void KrClearVersionBlock();

enum TKrAreaType { xayNone, xayAlunni, xayPersonale, xayRisorse, xayOrganizzazione };

class TKrLink : public QObject {
    Q_OBJECT
public:
    explicit TKrLink(QObject* owner = nullptr);

    int SecSleep = 0;
    TKrAreaType AreaType = xayNone;
    QString ManualFileName;

    // The program's version block; EKrError "Informazioni sul prodotto non inserite" when
    // the program has none. Read once and kept.
    const KrVersionBlock& VersionInfo();

    // "Informazioni su " + product name.
    QString AboutCaption();
    // The file version without its last part, " - ", the program file's date.
    QString VersionText();
    // "KRABOUTLOGO_" + the area word ("ALUNNI", …); empty for xayNone.
    QString AboutLogoName() const;
    // The manual: ManualFileName, or, without a folder, root + "DOC/MAN/" + ManualFileName.
    QString ManualPath() const;

    // Shows the about box (modal).
    void Execute(QWidget* parent);

private:
    std::optional<KrVersionBlock> m_info;
};
