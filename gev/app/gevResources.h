#pragma once

// The program's own images, drawn at first use: the 32×32 command icons "VERBALE",
// "VERBALE_FINALE", "VERBALE_INT", "SCELTA_CLASSE", "STATISTICHE", "STAMPE", the window
// icon "MAINICON", and the images of the main window's list `ilLast`.

#include <QList>
#include <QPixmap>
#include <QString>

// The image `name` (any case) at size×size pixels; a null pixmap for a name the program does
// not hold. The installed menu entries take their icons from here too ("MAINICON" for gev,
// "STATISTICHE" for tav).
QPixmap GevResourceIcon(const QString& name, int size = 32);

// The images of `ilLast`, in order; the main window's list holds them from index 12 on:
// 12 judgement, 13 grades, 14 credits, 15 debts, 16 remedial work of one student,
// 17 outcomes of remedial work, 18 remedial work of the class, 19 attachments.
QList<QPixmap> GevLastImages();
