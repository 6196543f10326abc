#pragma once

#include <QString>

class QWidget;

namespace rpt {

// The questions and messages of the template editor. The framework plugs its message
// functions in here, so tests answer them like every other message.
class EditorAsker {
public:
    enum class Answer { Yes, No, Cancel };
    virtual ~EditorAsker() = default;
    // A question with the buttons Yes, No and Cancel (`withCancel`) or Yes and No.
    virtual Answer ask(QWidget* parent, const QString& question, bool withCancel) = 0;
    virtual void showError(QWidget* parent, const QString& message) = 0;
};

} // namespace rpt
