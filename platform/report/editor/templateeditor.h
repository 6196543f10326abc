#pragma once

#include "platform/report/document.h"
#include "platform/report/expr.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace rpt {

class EditorAsker;
class FunctionRegistry;
class PreviewChooser;
class ReportPreview;
class TemplateTextEdit;
struct Template;

// What the dictionary lists beside the engine's own functions and variables: the data sets
// a template may declare with their fields, the host's variables and functions, each with
// its description ("NAME(<Arg>)/What it gives." for functions).
struct EditorDictionary {
    struct DataSetFields {
        QString name;
        QStringList fields; // empty when unknown: then any field is accepted
    };
    QList<DataSetFields> dataSets;
    QList<NameHelp> variables;
    QList<NameHelp> functions;
};

// The editor of one template file: its text with line numbers and highlighting, checked a
// moment after typing stops (the wrong line marked, the reason in the message line), a
// preview laid out by the host (F5 and on save; the last good one stays while the text is
// wrong), a dictionary whose entries go into the text on double-click, snippets of the
// common bands, a click on a box of the preview that brings the cursor to the line that
// made it, and one atomic save. Escape or closing with unsaved changes asks first.
class TemplateEditor : public QDialog {
    Q_OBJECT
public:
    // Lays out the template for the preview; throws rpt::Error (TemplateError with a line).
    using Renderer = std::function<Document(const Template&)>;

    static constexpr int kCheckDelayMs = 400;

    explicit TemplateEditor(EditorAsker& asker, QWidget* parent = nullptr);
    ~TemplateEditor() override;

    // Reads the file into the editor; false (and *why) when it cannot be read.
    bool openFile(const QString& path, QString* why);
    const QString& filePath() const { return m_path; }

    void setRenderer(Renderer renderer) { m_renderer = std::move(renderer); }
    // The host's functions, checked like the global ones while the text is checked.
    void setFunctions(const FunctionRegistry* functions) { m_functions = functions; }
    void setDictionary(const EditorDictionary& dictionary);
    void setChooser(PreviewChooser* chooser);
    void setHelp(std::function<void()> help);

    QString text() const;
    bool isModified() const;
    // Whether the file was written since the editor opened it.
    bool wasSaved() const { return m_saved; }
    // The line of the last fault found (0 when none, or when the fault has no line) and why.
    int errorLine() const { return m_errorLine; }
    const QString& errorReason() const { return m_errorReason; }
    bool hasError() const { return !m_errorReason.isEmpty(); }

    // Checks the text now (the timer does it after typing stops). Returns whether it is good.
    bool checkNow();
    // Checks the text and lays out the preview; the previous preview stays on failure.
    bool refreshPreview();
    // Writes the file (asking first when the text is wrong). False when not written.
    bool save();
    // Inserts what a dictionary entry stands for at the cursor.
    void insertEntry(QTreeWidgetItem* item);
    void insertSnippet(const QString& name);

    ReportPreview* preview() const { return m_preview; }
    TemplateTextEdit* textEdit() const { return m_edit; }

public slots:
    void reject() override;

private:
    std::unique_ptr<Template> parse(QString* why, int* line) const;
    void showFault(int line, const QString& reason);
    void showGood(const QString& message);
    void updateTitle();
    void fillDictionary();
    void previewClicked(int page, int box);

    EditorAsker& m_asker;
    QString m_path;
    Renderer m_renderer;
    const FunctionRegistry* m_functions = nullptr;
    EditorDictionary m_dictionary;
    std::function<void()> m_help;
    bool m_saved = false;
    int m_errorLine = 0;
    QString m_errorReason;

    TemplateTextEdit* m_edit = nullptr;
    QLabel* m_message = nullptr;
    QTreeWidget* m_tree = nullptr;
    QLabel* m_description = nullptr;
    ReportPreview* m_preview = nullptr;
    QTimer* m_checkTimer = nullptr;
};

} // namespace rpt
