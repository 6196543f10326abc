// Writes the manual page (section 1) of a program from its own --help text, so that the page
// and the help never disagree: the summary line of the help becomes the NOME line, the rest the
// DESCRIZIONE, kept line by line as the program prints it.
//
//   make_manpage PROGRAM NAME VERSION OUT.1 [OTHER ...]
//
// PROGRAM runs with "--help" (on Qt's offscreen platform, so that no display is needed) and
// must end with status 0. The OTHER names are listed under VEDERE ANCHE.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTextStream>

namespace {

int fail(const QString& text) {
    QTextStream(stderr) << "make_manpage: " << text << "\n";
    return 1;
}

// One line of text as roff: backslashes and hyphens escaped, no line taken for a request.
QString roffText(QString line) {
    line.replace(QLatin1Char('\\'), QLatin1String("\\e"));
    line.replace(QLatin1Char('-'), QLatin1String("\\-"));
    if (line.startsWith(QLatin1Char('.')) || line.startsWith(QLatin1Char('\'')))
        line.prepend(QLatin1String("\\&"));
    return line;
}

bool isUsageLine(const QString& line) { return line.startsWith(QLatin1String("Uso"), Qt::CaseInsensitive); }

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 4)
        return fail(QStringLiteral("uso: make_manpage PROGRAMMA NOME VERSIONE USCITA.1 [ALTRO ...]"));
    const QString& program = args[0];
    const QString& name = args[1];
    const QString& version = args[2];
    const QString& output = args[3];
    const QStringList others = args.mid(4);

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(program, {QStringLiteral("--help")});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return fail(QStringLiteral("%1 --help non è terminato con stato 0").arg(program));
    QString help = QString::fromUtf8(process.readAllStandardOutput());
    help.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = help.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();

    // The summary: the first line that is neither the usage line nor indented nor empty.
    qsizetype summaryAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& l = lines[i];
        if (!l.trimmed().isEmpty() && !l.front().isSpace() && !isUsageLine(l)) {
            summaryAt = i;
            break;
        }
    }
    if (summaryAt < 0)
        return fail(QStringLiteral("%1 --help non dice che cosa fa il programma").arg(program));
    QString summary = lines.takeAt(summaryAt).trimmed();
    if (summary.startsWith(name + QLatin1String(": ")))
        summary = summary.mid(name.size() + 2);
    // A summary on top leaves the blank line under it behind.
    if (summaryAt == 0 && !lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();

    QString page;
    QTextStream out(&page);
    out << ".\\\" Scritta da make_manpage dal testo di \"" << name << " --help\".\n";
    out << ".TH " << name.toUpper() << " 1 \"\" \"Mirello Scrutinio " << version << "\" \"Mirello Scrutinio\"\n";
    out << ".SH NOME\n" << name << " \\- " << roffText(summary) << "\n";
    out << ".SH DESCRIZIONE\n.nf\n";
    for (const QString& l : lines)
        out << roffText(l) << "\n";
    out << ".fi\n";
    if (!others.isEmpty()) {
        out << ".SH VEDERE ANCHE\n";
        for (qsizetype i = 0; i < others.size(); ++i)
            out << ".BR " << others[i] << " (1)" << (i + 1 < others.size() ? "," : "") << "\n";
    }
    out.flush();

    QFile file(output);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(page.toUtf8()) < 0)
        return fail(QStringLiteral("non posso scrivere %1").arg(output));
    return 0;
}
