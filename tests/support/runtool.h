#pragma once

// Runs one of the command-line tools as its users do and collects what it printed.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

struct ToolResult {
    int status; // -1 when the program crashed
    QString out;
    QString err;
};

inline ToolResult runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
