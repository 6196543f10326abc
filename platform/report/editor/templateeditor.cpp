/*
 * A modal dialog for editing a report template: a dictionary tree on the left, the text and a
 * message line in the middle, a preview on the right. Each text change restarts a single-shot
 * timer; when it fires, checkNow parses the text and shows the first fault or a success message.
 * refreshPreview (F5) also renders through m_renderer, when one is set, into the preview. parse
 * adds a check of the names against the host's dictionary to the template reader's own checks.
 * save writes atomically and may ask whether to keep a faulty template, and reject asks about
 * unsaved changes. Double-clicking a dictionary entry inserts it quoted and bracketed to fit the
 * cursor's position, and clicking a preview box jumps to its template line.
 */
#include "platform/report/editor/templateeditor.h"

#include "platform/files/atomicfile.h"
#include "platform/report/dataset.h"
#include "platform/report/editor/editorasker.h"
#include "platform/report/editor/templatesnippets.h"
#include "platform/report/editor/templatetextedit.h"
#include "platform/report/error.h"
#include "platform/report/preview/reportpreview.h"
#include "platform/report/templatereader.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QSplitter>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace rpt {

namespace {

// Starts at 1 because group items carry no kind: their role data reads as 0, which insertEntry
// sends to its default and inserts nothing.
enum EntryKind { DataSetEntry = 1, FieldEntry, VariableEntry, FunctionEntry };
constexpr int kKindRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;

// 16 MiB (16 × 1024 × 1024 bytes). openFile refuses larger files before reading them.
constexpr qint64 kMaxTemplateBytes = qint64(16) * 1024 * 1024;

// A name the expression reader takes as it is; others go between double quotes.
QString exprName(const QString& name) {
    // Identifiers such as Totale_1 go in bare. A name with a space, such as Cod cliente, becomes
    // "Cod cliente".
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (plain.match(name).hasMatch())
        return name;
    QString quoted = name;
    // Quotes inside are doubled: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Attributes whose whole value is one expression.
bool isExpressionAttribute(const QString& name) {
    static const QStringList names = {
        QStringLiteral("where"), QStringLiteral("key"),          QStringLiteral("print-when"),
        QStringLiteral("row"),   QStringLiteral("row-title"),    QStringLiteral("column"),
        QStringLiteral("value"), QStringLiteral("column-title"), QStringLiteral("group"),
        QStringLiteral("bold"),  QStringLiteral("group-title"),
    };
    // The match is exact and case-sensitive.
    return names.contains(name);
}

// Where the cursor stands in the line: inside an expression (bare names go in), inside the
// value of a `dataset`-like attribute (plain names), or in text (expressions in brackets).
enum class Spot { Text, Expression, NameAttribute };

Spot spotOf(const QString& before) {
    // lastIndexOf gives -1 when a bracket is absent, so a line without brackets is not an
    // expression. In "Totale [SOMMA(" the '[' is still open, so the cursor is inside an
    // expression.
    if (before.lastIndexOf(QLatin1Char('[')) > before.lastIndexOf(QLatin1Char(']')))
        return Spot::Expression;
    static const QRegularExpression attribute(QStringLiteral("([A-Za-z][\\w-]*)\\s*=\\s*\"[^\"]*$"));
    const QRegularExpressionMatch m = attribute.match(before);
    // The pattern finds an attribute whose quoted value runs to the cursor. An odd number of
    // quotes before the cursor confirms that the value is still open.
    if (m.hasMatch() && before.count(QLatin1Char('"')) % 2 == 1) {
        const QString name = m.captured(1);
        if (isExpressionAttribute(name))
            return Spot::Expression;
        // These attributes take data set names, which are inserted without brackets or quoting.
        if (name == QLatin1String("dataset") || name == QLatin1String("name") || name == QLatin1String("rows") ||
            name == QLatin1String("columns"))
            return Spot::NameAttribute;
    }
    return Spot::Text;
}

// "NAME(<Arg>)/What it gives." split into the call and the explanation.
QPair<QString, QString> splitHelp(const QString& help) {
    // "SOMMA(<Campo>)/Somma." gives "SOMMA(<Campo>)" and "Somma.". Without ")/" the whole text is
    // the call and the explanation is empty.
    const qsizetype slash = help.indexOf(QStringLiteral(")/"));
    if (slash < 0)
        return {help, QString()};
    return {help.left(slash + 1), help.mid(slash + 2)};
}

} // namespace

TemplateEditor::TemplateEditor(EditorAsker& asker, QWidget* parent) : QDialog(parent), m_asker(asker) {
    setObjectName(QStringLiteral("TemplateEditor"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setModal(true);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbEditor"));
    // A window shortcut works anywhere in the dialog, including while the text edit has focus.
    // Only actions that have a key get the key in their tooltip.
    auto add = [&](const QString& name, const QString& text, const QKeySequence& key, auto slot) {
        QAction* a = bar->addAction(text, this, slot);
        a->setObjectName(name);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        if (!key.isEmpty())
            a->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
        return a;
    };
    add(QStringLiteral("actSave"), QStringLiteral("Salva"), QKeySequence::Save, [this] { save(); });
    add(QStringLiteral("actPreview"), QStringLiteral("Anteprima"), QKeySequence(Qt::Key_F5),
        [this] { refreshPreview(); });
    bar->addSeparator();
    auto* snippets = new QMenu(QStringLiteral("Inserisci"), this);
    snippets->setObjectName(QStringLiteral("mnSnippets"));
    for (const TemplateSnippet& s : templateSnippets()) {
        QAction* a = snippets->addAction(s.title, this, [this, name = s.name] { insertSnippet(name); });
        a->setObjectName(QStringLiteral("actSnippet_") + s.name);
    }
    auto* snippetButton = new QToolButton(bar);
    snippetButton->setObjectName(QStringLiteral("sbSnippets"));
    snippetButton->setText(QStringLiteral("Inserisci"));
    snippetButton->setMenu(snippets);
    snippetButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(snippetButton);
    bar->addSeparator();
    QAction* help = add(QStringLiteral("actHelp"), QStringLiteral("Guida"), QKeySequence(Qt::Key_F1), [this] {
        if (m_help)
            m_help();
    });
    // Stays disabled until setHelp supplies a function.
    help->setEnabled(false);
    // Goes through the overridden reject, as Esc does in a QDialog, so unsaved changes are always
    // asked about.
    add(QStringLiteral("actClose"), QStringLiteral("Chiudi"), QKeySequence(), [this] { reject(); });

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvDictionary"));
    m_tree->setHeaderLabel(QStringLiteral("Dizionario"));
    m_tree->setToolTip(QStringLiteral("Doppio clic per inserire nel modello"));
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("lbDescription"));
    m_description->setWordWrap(true);
    m_description->setTextFormat(Qt::PlainText);
    m_description->setMinimumHeight(60);
    m_description->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_tree, 1);
    leftLayout->addWidget(m_description);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { insertEntry(item); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { m_description->setText(item ? item->toolTip(0) : QString()); });

    m_edit = new TemplateTextEdit(this);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lbMessage"));
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* middle = new QWidget(this);
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->addWidget(m_edit, 1);
    middleLayout->addWidget(m_message);

    m_preview = new ReportPreview(this);
    connect(m_preview, &ReportPreview::boxClicked, this, &TemplateEditor::previewClicked);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("spEditor"));
    split->addWidget(left);
    split->addWidget(middle);
    split->addWidget(m_preview);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setStretchFactor(2, 3);
    split->setSizes({220, 620, 620});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(bar);
    layout->addWidget(split, 1);

    m_checkTimer = new QTimer(this);
    m_checkTimer->setObjectName(QStringLiteral("tmCheck"));
    m_checkTimer->setSingleShot(true);
    m_checkTimer->setInterval(kCheckDelayMs);
    connect(m_checkTimer, &QTimer::timeout, this, [this] { checkNow(); });
    // Every edit restarts the timer, so the check runs kCheckDelayMs after the last keystroke
    // rather than after each one.
    connect(m_edit, &QPlainTextEdit::textChanged, m_checkTimer, qOverload<>(&QTimer::start));
    // The " *" in the title follows the document's modified flag.
    connect(m_edit->document(), &QTextDocument::modificationChanged, this, [this] { updateTitle(); });

    fillDictionary();
    updateTitle();
    resize(1280, 800);
    setWindowState(windowState() | Qt::WindowMaximized);
}

TemplateEditor::~TemplateEditor() = default;

bool TemplateEditor::openFile(const QString& path, QString* why) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (why)
            *why = QStringLiteral("Impossibile leggere il file \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    // Checked before readAll, so an oversized file is never loaded.
    if (file.size() > kMaxTemplateBytes) {
        if (why)
            *why = QStringLiteral("Il file \"%1\" è troppo grande per un modello di stampa.").arg(path);
        return false;
    }
    m_path = path;
    m_edit->setPlainText(QString::fromUtf8(file.readAll()));
    // Freshly loaded text counts as unmodified, so closing at once asks nothing. setPlainText
    // started the timer through textChanged; it is stopped because the check runs right below.
    m_edit->document()->setModified(false);
    m_checkTimer->stop();
    updateTitle();
    // The preview is rendered only for a template that parses.
    if (checkNow())
        refreshPreview();
    return true;
}

void TemplateEditor::setDictionary(const EditorDictionary& dictionary) {
    m_dictionary = dictionary;
    fillDictionary();
}

void TemplateEditor::setChooser(PreviewChooser* chooser) { m_preview->setChooser(chooser); }

void TemplateEditor::setHelp(std::function<void()> help) {
    m_help = std::move(help);
    // Looks the action up by the object name given to it in the constructor.
    findChild<QAction*>(QStringLiteral("actHelp"))->setEnabled(bool(m_help));
}

QString TemplateEditor::text() const { return m_edit->toPlainText(); }

bool TemplateEditor::isModified() const { return m_edit->document()->isModified(); }

void TemplateEditor::updateTitle() {
    const QString name = m_path.isEmpty() ? QStringLiteral("senza nome") : QFileInfo(m_path).fileName();
    setWindowTitle(
        QStringLiteral("Modifica modello - %1%2").arg(name, isModified() ? QStringLiteral(" *") : QString()));
}

std::unique_ptr<Template> TemplateEditor::parse(QString* why, int* line) const {
    try {
        // Only TemplateError is caught, and why and line are then written without a null check, so
        // callers must pass both.
        auto t = parseTemplate(text().toUtf8(), m_path, m_functions);
        // The names the host has: a data set it does not bind, or a field its data set lacks,
        // would only fail when printing.
        if (!m_dictionary.dataSets.isEmpty()) {
            for (const Template::Use& u : t->uses) {
                const QString source = t->sourceOf(u.dataSet);
                const EditorDictionary::DataSetFields* found = nullptr;
                // The use's name is first mapped to its source data set, which is then compared
                // ignoring case.
                for (const auto& d : m_dictionary.dataSets)
                    if (d.name.compare(source, Qt::CaseInsensitive) == 0)
                        found = &d;
                if (!found)
                    throw TemplateError(m_path, u.line, QStringLiteral("l'archivio dati '%1' non esiste").arg(source));
                // An empty field is a use of the data set itself. A data set listed with no fields
                // accepts any field.
                if (!u.field.isEmpty() && !found->fields.isEmpty() &&
                    !found->fields.contains(u.field, Qt::CaseInsensitive))
                    throw TemplateError(
                        m_path, u.line,
                        QStringLiteral("il campo '%1' non esiste nell'archivio dati '%2'").arg(u.field, u.dataSet));
            }
        }
        return t;
    } catch (const TemplateError& e) {
        *why = e.reason();
        *line = e.line();
    }
    return nullptr;
}

void TemplateEditor::showFault(int line, const QString& reason) {
    // Kept so that save can quote the fault in its question.
    m_errorLine = line;
    m_errorReason = reason;
    m_edit->setErrorLine(line);
    m_message->setStyleSheet(QStringLiteral("color: #b71c1c; font-weight: bold;"));
    m_message->setText(line > 0 ? QStringLiteral("Riga %1: %2").arg(line).arg(reason) : reason);
}

void TemplateEditor::showGood(const QString& message) {
    m_errorLine = 0;
    m_errorReason.clear();
    m_edit->setErrorLine(0);
    m_message->setStyleSheet(QStringLiteral("color: #2e7d32;"));
    m_message->setText(message);
}

bool TemplateEditor::checkNow() {
    // A check still pending on the timer would only repeat this work.
    m_checkTimer->stop();
    QString why;
    int line = 0;
    if (!parse(&why, &line)) {
        showFault(line, why);
        return false;
    }
    showGood(QStringLiteral("Il modello è corretto. F5 aggiorna l'anteprima."));
    return true;
}

bool TemplateEditor::refreshPreview() {
    m_checkTimer->stop();
    QString why;
    int line = 0;
    const std::unique_ptr<Template> t = parse(&why, &line);
    if (!t) {
        showFault(line, why);
        return false;
    }
    // Without a renderer, a successful parse is the whole result and the preview is left as it
    // was.
    if (!m_renderer) {
        showGood(QStringLiteral("Il modello è corretto."));
        return true;
    }
    try {
        Document doc = m_renderer(*t);
        // The current page is read before replacing the document, so the preview stays on the page
        // being viewed.
        const int page = m_preview->currentPage();
        m_preview->setDocument(std::move(doc));
        m_preview->goToPage(page);
    } catch (const TemplateError& e) {
        showFault(e.line(), e.reason());
        return false;
    } catch (const Error& e) {
        showFault(0, e.message());
        return false;
    }
    showGood(QStringLiteral("Anteprima aggiornata: %1 pagine.").arg(m_preview->pageCount()));
    return true;
}

bool TemplateEditor::save() {
    // An untitled template is not written. False comes back, and a Yes in reject then keeps the
    // dialog open.
    if (m_path.isEmpty())
        return false;
    // A faulty template is written only after a Yes to a question that offers Yes and No.
    if (!checkNow()) {
        const QString where = m_errorLine > 0 ? QStringLiteral(" alla riga %1").arg(m_errorLine) : QString();
        // "\r\r" separates the paragraphs of the message.
        const QString question =
            QStringLiteral("Il modello contiene un errore%1: %2\r\rSalvarlo comunque?").arg(where, m_errorReason);
        if (m_asker.ask(this, question, false) != EditorAsker::Answer::Yes)
            return false;
    }
    try {
        files::writeFileAtomically(m_path, text().toUtf8());
    } catch (const files::WriteError& e) {
        m_asker.showError(this, QStringLiteral("Il modello non è stato salvato.\r\r%1").arg(e.message()));
        return false;
    }
    // Stays true for the rest of the session once any save has succeeded.
    m_saved = true;
    m_edit->document()->setModified(false);
    updateTitle();
    if (!hasError())
        refreshPreview();
    return true;
}

void TemplateEditor::reject() {
    if (isModified()) {
        // Cancel keeps the dialog open. Yes closes it only when the save succeeds. No closes it
        // and drops the changes.
        switch (m_asker.ask(this, QStringLiteral("Il modello è stato modificato.\r\rSalvare le modifiche?"), true)) {
        case EditorAsker::Answer::Cancel: return;
        case EditorAsker::Answer::Yes:
            if (!save())
                return;
            break;
        case EditorAsker::Answer::No: break;
        }
    }
    QDialog::reject();
}

void TemplateEditor::fillDictionary() {
    // Rebuilt from scratch: the constructor builds it with an empty dictionary, and setDictionary
    // builds it again.
    m_tree->clear();
    auto addGroup = [this](const QString& title, const QString& name) {
        auto* item = new QTreeWidgetItem(m_tree, {title});
        // Group items get a name but no kind role.
        item->setData(0, kNameRole, name);
        QFont bold = item->font(0);
        bold.setBold(true);
        item->setFont(0, bold);
        return item;
    };
    auto entry = [](QTreeWidgetItem* parent, int kind, const QString& name, const QString& text, const QString& tip) {
        auto* item = new QTreeWidgetItem(parent, {text});
        item->setData(0, kKindRole, kind);
        item->setData(0, kNameRole, name);
        item->setToolTip(0, tip);
        return item;
    };
    QTreeWidgetItem* sets = addGroup(QStringLiteral("Archivi dati"), QStringLiteral("dataSets"));
    for (const auto& d : m_dictionary.dataSets) {
        QTreeWidgetItem* set = entry(sets, DataSetEntry, d.name, d.name,
                                     QStringLiteral("Archivio dati %1: si dichiara con <dataset name=\"%1\"/>.\n"
                                                    "Doppio clic per inserirne il nome.")
                                         .arg(d.name));
        // A field's name is "set.field", for example "Clienti.Nome". insertEntry splits it back at
        // the first dot.
        for (const QString& f : d.fields)
            entry(set, FieldEntry, d.name + QLatin1Char('.') + f, f,
                  QStringLiteral("Campo %1 dell'archivio dati %2.").arg(f, d.name));
    }
    QTreeWidgetItem* variables = addGroup(QStringLiteral("Variabili"), QStringLiteral("variables"));
    // Built-in variables come before the host's, while host functions come before the built-in
    // ones.
    for (const auto& v : builtinVariableHelp() + m_dictionary.variables)
        entry(variables, VariableEntry, v.name, v.name, QStringLiteral("%1: %2").arg(v.name, v.description));
    QTreeWidgetItem* functions = addGroup(QStringLiteral("Funzioni"), QStringLiteral("functions"));
    // The tooltip shows the call, then the explanation on a second line when there is one.
    for (const auto& f : m_dictionary.functions + builtinFunctionHelp()) {
        const auto [call, what] = splitHelp(f.description);
        entry(functions, FunctionEntry, f.name, f.name,
              what.isEmpty() ? call : QStringLiteral("%1\n%2").arg(call, what));
    }
    sets->setExpanded(true);
}

void TemplateEditor::insertEntry(QTreeWidgetItem* item) {
    if (!item)
        return;
    const int kind = item->data(0, kKindRole).toInt();
    const QString name = item->data(0, kNameRole).toString();
    QTextCursor cursor = m_edit->textCursor();
    // Only the text left of the cursor on its own line is examined, so an expression that spans
    // lines is seen as text.
    const QString before = cursor.block().text().left(cursor.positionInBlock());
    const Spot spot = spotOf(before);
    QString text;
    int back = 0; // characters to step back after inserting (inside a function's parentheses)
    switch (kind) {
    case DataSetEntry:
        // On an empty text line a data set is inserted as a full declaration; anywhere else, as
        // its bare name.
        if (spot == Spot::Text && before.trimmed().isEmpty())
            text = QStringLiteral("<dataset name=\"%1\"/>").arg(name);
        else
            text = name;
        break;
    case FieldEntry: {
        // Each part is quoted on its own: "Clienti.Ragione sociale" gives Clienti."Ragione
        // sociale".
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        text = exprName(name.left(dot)) + QLatin1Char('.') + exprName(name.mid(dot + 1));
        break;
    }
    case VariableEntry: text = exprName(name); break;
    case FunctionEntry:
        text = name + QStringLiteral("()");
        back = 1;
        break;
    default: return;
    }
    // Outside an expression, fields, variables and functions need brackets. Inside an attribute
    // such as dataset they still get them.
    if (kind != DataSetEntry && spot != Spot::Expression) {
        text = QLatin1Char('[') + text + QLatin1Char(']');
        // Only a function has a step back. Its closing bracket raises it from 1 to 2: "[SOMMA()]"
        // leaves the cursor between the parentheses.
        back += back ? 1 : 0;
    }
    cursor.insertText(text);
    // With back at 0 the cursor stays after the inserted text.
    cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, back);
    m_edit->setTextCursor(cursor);
    m_edit->setFocus();
}

void TemplateEditor::insertSnippet(const QString& name) {
    // An unknown snippet name inserts nothing.
    for (const TemplateSnippet& s : templateSnippets()) {
        if (s.name != name)
            continue;
        QTextCursor cursor = m_edit->textCursor();
        const QString line = cursor.block().text();
        qsizetype n = 0;
        // Only spaces count toward the indent; a tab ends it.
        while (n < line.size() && line[n] == QLatin1Char(' '))
            ++n;
        const QString indent = line.left(n);
        // A band starts on a line of its own.
        QString text = snippetText(s, firstDeclaredDataSet(this->text()), indent);
        // After "  <band" the snippet starts on a new line with the same two spaces.
        if (!line.left(cursor.positionInBlock()).trimmed().isEmpty())
            text.prepend(QLatin1Char('\n') + indent);
        cursor.insertText(text);
        m_edit->setTextCursor(cursor);
        m_edit->setFocus();
        return;
    }
}

void TemplateEditor::previewClicked(int page, int box) {
    const Document& doc = m_preview->document();
    // Indices that fall outside the current document are ignored.
    if (page < 0 || size_t(page) >= doc.pages.size() || box < 0 || size_t(box) >= doc.pages[size_t(page)].boxes.size())
        return;
    const int line = doc.pages[size_t(page)].boxes[size_t(box)].line;
    if (line <= 0)
        return;
    m_edit->goToLine(line);
    m_edit->setFocus();
}

} // namespace rpt
