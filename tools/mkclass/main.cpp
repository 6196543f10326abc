// mkclass: writes the demo class, a complete work folder, into a new or empty folder.
#include "tools/mkclass/democlass.h"

#include "platform/datapacket/error.h"
#include "platform/files/atomicfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The first line of --help (also the manual page's name line).
const char* const kSummary = "mkclass: scrive una classe d'esempio completa come cartella di lavoro di gev\n";

const char* const kUsage =
    "Uso:\n"
    "  mkclass CARTELLA [--anno 3|4|5] [--sessione intermedia|finale] [--alunni N] [--seme S] [--sovrascrivi]\n"
    "      scrive nella CARTELLA (nuova o vuota) una classe terza, quarta o quinta di liceo\n"
    "      scientifico completa di tutti i file della cartella di lavoro e dello storico degli alunni.\n"
    "      --anno         anno di corso della classe (predefinito: 5)\n"
    "      --sessione     scrutinio intermedio (primo quadrimestre) o finale (predefinito: finale)\n"
    "      --alunni       numero di alunni, da 8 a 35 (predefinito: 22)\n"
    "      --seme         numero intero non negativo: lo stesso seme dà gli stessi file (predefinito: 1)\n"
    "      --sovrascrivi  scrive anche in una cartella che contiene già dei file e ne svuota\n"
    "                     le sottocartelle out, outfin e storico\n";

QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

int usage(const QString& problem) {
    err() << "mkclass: " << problem << "\n" << kUsage;
    err().flush();
    return 2;
}

int failure(const QString& problem) {
    err() << "mkclass: " << problem << "\n";
    err().flush();
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 1 && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        QTextStream(stdout) << kSummary << "\n" << kUsage;
        return 0;
    }

    mkclass::Options options;
    QString dir;
    bool overwrite = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString* out) {
            if (i + 1 >= args.size())
                return false;
            *out = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--sessione")) {
            if (!value(&v))
                return usage(QStringLiteral("manca il valore di --sessione."));
            if (v == QLatin1String("intermedia"))
                options.session = mkclass::Session::Intermedia;
            else if (v == QLatin1String("finale"))
                options.session = mkclass::Session::Finale;
            else
                return usage(QStringLiteral("sessione \"%1\" non valida: usare \"intermedia\" o \"finale\".").arg(v));
        } else if (a == QLatin1String("--anno")) {
            if (!value(&v))
                return usage(QStringLiteral("manca il valore di --anno."));
            bool ok = false;
            const int year = v.toInt(&ok);
            if (!ok || year < mkclass::kMinCourseYear || year > mkclass::kMaxCourseYear)
                return usage(QStringLiteral("anno di corso \"%1\" non valido: usare 3, 4 o 5.").arg(v));
            options.courseYear = year;
        } else if (a == QLatin1String("--alunni")) {
            if (!value(&v))
                return usage(QStringLiteral("manca il valore di --alunni."));
            bool ok = false;
            const int n = v.toInt(&ok);
            if (!ok || n < mkclass::kMinStudents || n > mkclass::kMaxStudents)
                return usage(QStringLiteral("numero di alunni \"%1\" non valido: deve essere un intero da %2 a %3.")
                                 .arg(v)
                                 .arg(mkclass::kMinStudents)
                                 .arg(mkclass::kMaxStudents));
            options.students = n;
        } else if (a == QLatin1String("--seme")) {
            if (!value(&v))
                return usage(QStringLiteral("manca il valore di --seme."));
            bool ok = false;
            const qulonglong seed = v.toULongLong(&ok);
            if (!ok)
                return usage(
                    QStringLiteral("seme \"%1\" non valido: deve essere un numero intero non negativo.").arg(v));
            options.seed = seed;
        } else if (a == QLatin1String("--sovrascrivi")) {
            overwrite = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("opzione sconosciuta \"%1\".").arg(a));
        } else if (dir.isEmpty()) {
            dir = a;
        } else {
            return usage(QStringLiteral("una sola cartella, per favore (\"%1\" e \"%2\").").arg(dir, a));
        }
    }
    if (dir.isEmpty())
        return usage(QStringLiteral("manca la cartella in cui scrivere la classe."));

    const QFileInfo info(dir);
    if (info.exists() && !info.isDir())
        return failure(QStringLiteral("\"%1\" esiste e non è una cartella.").arg(dir));
    if (info.exists() && !overwrite &&
        !QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        return failure(
            QStringLiteral("la cartella \"%1\" non è vuota: per scriverci comunque usare --sovrascrivi.").arg(dir));
    if (!QDir().mkpath(dir))
        return failure(QStringLiteral("impossibile creare la cartella \"%1\".").arg(dir));

    try {
        if (overwrite)
            mkclass::emptyOwnedSubfolders(dir);
        mkclass::writeDemoClass(dir, options);
    } catch (const dpk::Error& e) {
        return failure(e.message());
    } catch (const files::WriteError& e) {
        return failure(e.message());
    }
    QTextStream out(stdout);
    out << QStringLiteral("Classe %1B, %2, a.s. 2024/2025: %3 alunni scritti in %4\n")
               .arg(options.courseYear)
               .arg(options.session == mkclass::Session::Finale ? QStringLiteral("scrutinio finale")
                                                                : QStringLiteral("primo quadrimestre"))
               .arg(options.students)
               .arg(QDir(dir).absolutePath());
    return 0;
}
