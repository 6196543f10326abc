#pragma once

// The program's own images, drawn at first use: the 32×32 command icons "VERBALE",
// "VERBALE_FINALE", "VERBALE_INT", "SCELTA_CLASSE", "STATISTICHE", "STAMPE", the window
// icon "MAINICON", and the images of the main window's list `ilLast`.

#include <QList>
#include <QPixmap>
#include <QString>

// The image `name` (any case); a null pixmap for a name the program does not hold.
QPixmap GevResourceIcon(const QString& name);

// The images of `ilLast`, in order; the main window's list holds them from index 12 on:
// 12 judgement, 13 grades, 14 credits, 15 debts, 16 remedial work of one student,
// 17 outcomes of remedial work, 18 remedial work of the class, 19 attachments.
QList<QPixmap> GevLastImages();
