#pragma once

// The template editor's questions and messages answered by the framework's message
// functions, so the programs and the tests treat them like every other message.

#include "platform/report/editor/editorasker.h"

class TKrEditorAsker : public rpt::EditorAsker {
public:
    Answer ask(QWidget* parent, const QString& question, bool withCancel) override;
    void showError(QWidget* parent, const QString& message) override;
};

// The one adapter the programs hand to every template editor.
rpt::EditorAsker& KrEditorAsker();
