// dpk: looks into data-packet files (XML and binary) from the command line.
#include "platform/datapacket/error.h"
#include "platform/datapacket/table.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kMaxColumnWidth = 40;

const char* const kUsage =
    "Uso:\n"
    "  dpk mostra FILE [--filtro TESTO] [--ordine CAMPI] [--csv]\n"
    "      i campi (nome, tipo, dimensione) e le righe in tabella, o in CSV (\";\", UTF-8)\n"
    "  dpk converti ENTRATA USCITA\n"
    "      scrive ENTRATA nella forma chiesta dall'estensione di USCITA (.xml o binaria)\n"
    "  dpk verifica FILE...\n"
    "      una riga per file: \"N righe, M campi\" o l'errore\n";

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

QString count(qsizetype n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
}

int usage(const QString& problem = QString()) {
    if (!problem.isEmpty())
        err() << "dpk: " << problem << "\n";
    err() << kUsage;
    err().flush();
    return 2;
}

QString typeText(const dpk::FieldDef& f) {
    QString t = dpk::fieldTypeName(f.type);
    if (!f.subtype.isEmpty())
        t += QLatin1Char(' ') + f.subtype;
    if (f.width > 0 && (f.type == dpk::FieldType::String || f.type == dpk::FieldType::WideString ||
                        f.type == dpk::FieldType::Fixed || f.type == dpk::FieldType::FixedFMT))
        t += QStringLiteral("(%1%2)").arg(f.width).arg(f.decimals > 0 ? QStringLiteral(",%1").arg(f.decimals) : QString());
    if (f.required)
        t += QStringLiteral(" obbligatorio");
    return t;
}

// A value as the tool shows it: dates in ISO form, bytes in hex, null as nothing.
QString display(const dpk::FieldView& f) {
    if (f.isNull())
        return {};
    switch (f.def().storage()) {
    case dpk::Storage::Date: return f.asDate().toString(Qt::ISODate);
    case dpk::Storage::Time: return f.asTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case dpk::Storage::DateTime: return f.asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case dpk::Storage::Bytes: return QString::fromLatin1(f.asBytes().toHex().toUpper());
    default: return f.asString();
    }
}

// One line of the aligned table: line breaks shown as ⏎, long values cut with …
QString cell(QString s, int width) {
    s.replace(QLatin1String("\r\n"), QStringLiteral("⏎")).replace(QLatin1Char('\n'), QStringLiteral("⏎")).replace(QLatin1Char('\r'), QStringLiteral("⏎")).replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (s.size() > width)
        s = s.left(width - 1) + QStringLiteral("…");
    return s;
}

QString csvField(const QString& s) {
    if (!s.contains(QLatin1Char(';')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r')))
        return s;
    QString q = s;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

int show(const QStringList& args) {
    QString file, filter, order;
    bool csv = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--csv")) {
            csv = true;
        } else if (a == QLatin1String("--filtro") || a == QLatin1String("--ordine")) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("manca il valore di %1").arg(a));
            (a == QLatin1String("--filtro") ? filter : order) = args[++i];
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("opzione sconosciuta %1").arg(a));
        } else if (file.isEmpty()) {
            file = a;
        } else {
            return usage(QStringLiteral("un solo file per volta"));
        }
    }
    if (file.isEmpty())
        return usage(QStringLiteral("manca il file"));

    dpk::Table t;
    t.open(file);
    if (!filter.isEmpty()) {
        t.setFilter(filter);
        t.setFiltered(true);
    }
    if (!order.isEmpty())
        t.setIndexFieldNames(order);

    const int n = t.fieldCount();
    if (csv) {
        QStringList line;
        for (const dpk::FieldDef& f : t.fields())
            line << csvField(f.name);
        out() << line.join(QLatin1Char(';')) << "\r\n";
        for (t.first(); !t.eof(); t.next()) {
            line.clear();
            for (int i = 0; i < n; ++i)
                line << csvField(display(t.field(i)));
            out() << line.join(QLatin1Char(';')) << "\r\n";
        }
        return 0;
    }

    out() << QFileInfo(file).fileName() << " — "
          << count(t.recordCount(), "riga", "righe")
          << (t.isFiltered() ? QStringLiteral(" col filtro") : QString()) << ", "
          << count(n, "campo", "campi") << "\n\n";
    int nameWidth = 0;
    for (const dpk::FieldDef& f : t.fields())
        nameWidth = std::max(nameWidth, int(f.name.size()));
    for (const dpk::FieldDef& f : t.fields())
        out() << "  " << f.name.leftJustified(nameWidth) << "  " << typeText(f) << "\n";
    out() << "\n";

    std::vector<QStringList> rows;
    std::vector<int> widths(std::size_t(n), 0);
    for (int i = 0; i < n; ++i)
        widths[std::size_t(i)] = std::min(kMaxColumnWidth, int(t.fields()[std::size_t(i)].name.size()));
    for (t.first(); !t.eof(); t.next()) {
        QStringList row;
        for (int i = 0; i < n; ++i) {
            row << cell(display(t.field(i)), kMaxColumnWidth);
            widths[std::size_t(i)] = std::max(widths[std::size_t(i)], int(row.back().size()));
        }
        rows.push_back(row);
    }
    auto printRow = [&](const QStringList& row, bool header) {
        QString line;
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                line += QStringLiteral(" │ ");
            const dpk::Storage s = t.fields()[std::size_t(i)].storage();
            const bool number = !header && (s == dpk::Storage::Integer || s == dpk::Storage::Real);
            line += number ? row[i].rightJustified(widths[std::size_t(i)])
                           : row[i].leftJustified(widths[std::size_t(i)]);
        }
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out() << line << "\n";
    };
    QStringList header;
    for (const dpk::FieldDef& f : t.fields())
        header << cell(f.name, kMaxColumnWidth);
    printRow(header, true);
    QString rule;
    for (int i = 0; i < n; ++i)
        rule += (i > 0 ? QStringLiteral("─┼─") : QString()) + QString(widths[std::size_t(i)], QChar(u'─'));
    out() << rule << "\n";
    for (const QStringList& row : rows)
        printRow(row, false);
    return 0;
}

int convert(const QStringList& args) {
    if (args.size() != 2)
        return usage(QStringLiteral("servono il file di entrata e quello di uscita"));
    dpk::Table t;
    t.loadFromFile(args[0]);
    t.saveToFile(args[1]);
    const bool xml = dpk::formForFileName(args[1]) == dpk::FileForm::Xml;
    out() << args[1] << ": " << count(t.recordCount(), "riga scritta", "righe scritte")
          << (xml ? " in forma XML\n" : " in forma binaria\n");
    return 0;
}

int verify(const QStringList& args) {
    if (args.isEmpty())
        return usage(QStringLiteral("manca il file"));
    int status = 0;
    for (const QString& file : args) {
        try {
            dpk::Table t;
            t.loadFromFile(file);
            out() << file << ": " << count(t.recordCount(), "riga", "righe") << ", "
                  << count(t.fieldCount(), "campo", "campi") << "\n";
        } catch (const dpk::Error& e) {
            out() << e.message() << "\n";
            status = 1;
        }
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))
        return args.isEmpty() ? usage() : (out() << kUsage, 0);
    const QString command = args.takeFirst();
    try {
        int status;
        if (command == QLatin1String("mostra"))
            status = show(args);
        else if (command == QLatin1String("converti"))
            status = convert(args);
        else if (command == QLatin1String("verifica"))
            status = verify(args);
        else
            status = usage(QStringLiteral("comando sconosciuto \"%1\"").arg(command));
        out().flush();
        return status;
    } catch (const dpk::Error& e) {
        out().flush();
        err() << "dpk: " << e.message() << "\n";
        return 1;
    } catch (const std::exception& e) {
        out().flush();
        err() << "dpk: " << e.what() << "\n";
        return 1;
    }
}
