#pragma once

// tav's print module: created at start-up and alive until the program ends; the booklet and
// debt prints it will hold are not part of the program yet.

#include <QObject>

class TdmTavStampe : public QObject {
    Q_OBJECT
public:
    explicit TdmTavStampe(QObject* owner = nullptr);
};
