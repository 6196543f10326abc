#pragma once

#include <QString>

class QWidget;

// Opens the template editor, modal and maximised, on the custom print `templatePath`: the
// dictionary lists the report data module's data sets with the fields of the work folder's
// files, its variables and functions; the preview is laid out over the work folder; F1 opens
// the print manual. Returns whether the file was saved.
bool GevEditTemplate(QWidget* parent, const QString& templatePath);
