/*
 * Wraps Qt's file, font, colour, printer and list dialogs in one replaceable chooser. Every method
 * returns an empty optional, or false for Printer, when the user cancels, so callers test for a
 * value rather than for empty strings or invalid colours. KrChoose hands out the instance held in
 * a function-local static slot, created on first use. KrSetChooser installs another instance and
 * returns the previous one so it can be restored later. FontAndColor and Item build their own
 * dialogs, while the other methods call Qt's static helpers.
 */
#include "framework/forms/KrChooser.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

std::unique_ptr<KrChooser>& chooserSlot() {
    static std::unique_ptr<KrChooser> chooser = std::make_unique<KrChooser>();
    return chooser;
}

// Qt's file dialogs return an empty string on cancel, which this maps to no value; an empty name
// therefore always counts as cancelled.
std::optional<QString> nonEmpty(const QString& s) {
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

} // namespace

KrChooser::~KrChooser() = default;

std::optional<QString> KrChooser::OpenFile(QWidget* parent, const QString& caption, const QString& folder,
                                           const QString& filter) {
    return nonEmpty(QFileDialog::getOpenFileName(parent, caption, folder, filter));
}

std::optional<QStringList> KrChooser::OpenFiles(QWidget* parent, const QString& caption, const QString& folder,
                                                const QString& filter) {
    // An empty list means the dialog was cancelled.
    QStringList names = QFileDialog::getOpenFileNames(parent, caption, folder, filter);
    if (names.isEmpty())
        return std::nullopt;
    return names;
}

std::optional<QString> KrChooser::SaveFile(QWidget* parent, const QString& caption, const QString& path,
                                           const QString& filter) {
    return nonEmpty(QFileDialog::getSaveFileName(parent, caption, path, filter));
}

std::optional<QString> KrChooser::Folder(QWidget* parent, const QString& caption, const QString& folder) {
    return nonEmpty(QFileDialog::getExistingDirectory(parent, caption, folder));
}

std::optional<QFont> KrChooser::Font(QWidget* parent, const QFont& initial, const QString& caption) {
    bool ok = false;
    // ok stays false on cancel, and the returned font is then ignored.
    const QFont font = QFontDialog::getFont(&ok, initial, parent, caption);
    if (!ok)
        return std::nullopt;
    return font;
}

std::optional<QColor> KrChooser::Color(QWidget* parent, const QColor& initial, const QString& caption) {
    // getColor returns an invalid colour when cancelled.
    const QColor color = QColorDialog::getColor(initial, parent, caption);
    if (!color.isValid())
        return std::nullopt;
    return color;
}

std::optional<KrFontChoice> KrChooser::FontAndColor(QWidget* parent, const QFont& font, const QColor& color,
                                                    const QString& caption) {
    QDialog dialog(parent);
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);
    // A non-native QFontDialog without buttons, flagged as a plain widget, is laid out inside this
    // dialog instead of opening its own window.
    auto* fonts = new QFontDialog(font, &dialog);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts->setWindowFlags(Qt::Widget);
    layout->addWidget(fonts);
    // Escape or Enter inside the font part answer the whole dialog.
    QObject::connect(fonts, &QDialog::accepted, &dialog, &QDialog::accept);
    QObject::connect(fonts, &QDialog::rejected, &dialog, &QDialog::reject);

    // The colour: a sample and a button that asks for another one.
    QColor chosen = color;
    auto* colourRow = new QHBoxLayout;
    auto* sample = new QLabel(&dialog);
    sample->setObjectName(QStringLiteral("shColore"));
    sample->setFixedSize(40, 18);
    sample->setFrameShape(QFrame::Box);
    sample->setAutoFillBackground(true);
    auto showSample = [sample, &chosen] {
        QPalette palette = sample->palette();
        palette.setColor(QPalette::Window, chosen);
        sample->setPalette(palette);
    };
    showSample();
    auto* change = new QPushButton(QStringLiteral("Colore..."), &dialog);
    change->setObjectName(QStringLiteral("bbColore"));
    // Without auto-default, Enter goes to the OK button rather than opening the colour dialog.
    change->setAutoDefault(false);
    colourRow->addWidget(new QLabel(QStringLiteral("Colore:"), &dialog));
    colourRow->addWidget(sample);
    colourRow->addWidget(change);
    colourRow->addStretch(1);
    layout->addLayout(colourRow);
    QObject::connect(change, &QPushButton::clicked, &dialog, [&] {
        // Goes through this chooser's Color. If that dialog is cancelled, the previous colour and
        // sample stay.
        if (const auto c = Color(&dialog, chosen, QStringLiteral("Colore"))) {
            chosen = *c;
            showSample();
        }
    });

    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // If the colour button was never used, the colour returned is the initial one.
    return KrFontChoice{fonts->currentFont(), chosen};
}

std::optional<int> KrChooser::Item(QWidget* parent, const QString& caption, const QStringList& items, int current,
                                   const QString& okText, const QString& cancelText) {
    QDialog dialog(parent);
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->addItems(items);
    // Preselects current; a double-click on an item accepts at once.
    list->setCurrentRow(current);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(okText, QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(cancelText, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    // No value when cancelled or when no row is current, for example OK pressed with current = -1
    // and nothing clicked. Otherwise the result is an index into items.
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0)
        return std::nullopt;
    return list->currentRow();
}

bool KrChooser::Printer(QWidget* parent, QPrinter& printer) {
    // The dialog writes the user's settings into printer; the result is true only when it is
    // accepted.
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

KrChooser& KrChoose() { return *chooserSlot(); }

std::unique_ptr<KrChooser> KrSetChooser(std::unique_ptr<KrChooser> chooser) {
    // The previous chooser is moved out before installing the new one. A null argument installs a
    // fresh default KrChooser, so KrChoose never finds the slot empty.
    std::unique_ptr<KrChooser> previous = std::move(chooserSlot());
    chooserSlot() = chooser ? std::move(chooser) : std::make_unique<KrChooser>();
    return previous;
}
