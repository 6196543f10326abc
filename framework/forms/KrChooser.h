#pragma once

// The one place where the user picks a file, a folder, a font, a colour or a printer. The
// chooser is replaceable: tests install one that answers as scripted, so no test waits on a
// real dialog. Every function returns nothing when the user cancels.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QPrinter;
class QWidget;

// A font with the colour of its text.
struct KrFontChoice {
    QFont font;
    QColor color;
};

class KrChooser {
public:
    virtual ~KrChooser();

    virtual std::optional<QString> OpenFile(QWidget* parent, const QString& caption, const QString& folder,
                                            const QString& filter);
    virtual std::optional<QStringList> OpenFiles(QWidget* parent, const QString& caption, const QString& folder,
                                                 const QString& filter);
    virtual std::optional<QString> SaveFile(QWidget* parent, const QString& caption, const QString& path,
                                            const QString& filter);
    virtual std::optional<QString> Folder(QWidget* parent, const QString& caption, const QString& folder);
    virtual std::optional<QFont> Font(QWidget* parent, const QFont& initial, const QString& caption);
    virtual std::optional<QColor> Color(QWidget* parent, const QColor& initial, const QString& caption);
    // A font and its colour in one dialog; the colour is picked through Color.
    virtual std::optional<KrFontChoice> FontAndColor(QWidget* parent, const QFont& font, const QColor& color,
                                                     const QString& caption);
    // One of `items` (its index), `current` preselected; the two buttons read `okText` and
    // `cancelText`.
    virtual std::optional<int> Item(QWidget* parent, const QString& caption, const QStringList& items, int current,
                                    const QString& okText, const QString& cancelText);
    // Lets the user set up `printer`; false when cancelled (the printer is then unchanged).
    virtual bool Printer(QWidget* parent, QPrinter& printer);
};

// The installed chooser (the real dialogs unless replaced).
KrChooser& KrChoose();

// Installs `chooser` (nullptr restores the real dialogs); returns the previous one.
std::unique_ptr<KrChooser> KrSetChooser(std::unique_ptr<KrChooser> chooser);
