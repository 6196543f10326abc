// dpk: looks into data-packet files (XML and binary) from the command line.
#include "platform/datapacket/error.h"
#include "platform/datapacket/table.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

// The widest a cell of the aligned table may be; cell() cuts longer values to 39 characters plus
// "…".
constexpr int kMaxColumnWidth = 40;

// The first line of --help (also the manual page's name line).
const char* const kSummary = "dpk: mostra, converte e verifica i file dei pacchetti dati (XML e binari)\n";

// On a mistake this is printed to standard error after the problem; for --help it is printed to
// standard output after kSummary.
const char* const kUsage = "Uso:\n"
                           "  dpk mostra FILE [--filtro TESTO] [--ordine CAMPI] [--annidato CAMPO] [--csv]\n"
                           "      i campi (nome, tipo, dimensione) e le righe in tabella, o in CSV (\";\", UTF-8);\n"
                           "      con --annidato le righe del campo annidato CAMPO, ognuna col numero della sua riga\n"
                           "  dpk converti ENTRATA USCITA\n"
                           "      scrive ENTRATA nella forma chiesta dall'estensione di USCITA (.xml o binaria)\n"
                           "  dpk verifica FILE...\n"
                           "      una riga per file: \"N righe, M campi\" o l'errore\n";

// A function-local static, so the stream is built on first use and shared by every caller; it
// buffers, which is why main flushes it before writing an error.
QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

// Only n == 1 takes the singular, so 0 gives the plural: count(0, "riga", "righe") is "0 righe"
// and count(1, ...) is "1 riga".
QString count(qsizetype n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
}

// Exit status 2 marks a command-line mistake, apart from the 1 that main and verify return for
// data errors.
int usage(const QString& problem = QString()) {
    if (!problem.isEmpty())
        err() << "dpk: " << problem << "\n";
    err() << kUsage;
    err().flush();
    return 2;
}

// The width is added only for the string and fixed types: a String of width 50 gets "(50)", a
// Fixed of width 10 with 2 decimals gets "(10,2)", and a nested field with 3 children also gets "
// (3 campi)".
QString typeText(const dpk::FieldDef& f) {
    QString t = dpk::fieldTypeName(f.type);
    if (!f.subtype.isEmpty())
        t += QLatin1Char(' ') + f.subtype;
    if (f.width > 0 && (f.type == dpk::FieldType::String || f.type == dpk::FieldType::WideString ||
                        f.type == dpk::FieldType::Fixed || f.type == dpk::FieldType::FixedFMT))
        t += QStringLiteral("(%1%2)").arg(f.width).arg(f.decimals > 0 ? QStringLiteral(",%1").arg(f.decimals)
                                                                      : QString());
    if (f.type == dpk::FieldType::Nested)
        t += QStringLiteral(" (%1)").arg(count(qsizetype(f.children.size()), "campo", "campi"));
    if (f.required)
        t += QStringLiteral(" obbligatorio");
    return t;
}

// The size of a blob: "(blob, 512 byte)", "(blob, 38 KB)", "(blob, 1,5 MB)".
QString blobText(qsizetype bytes) {
    // 512 gives "(blob, 512 byte)"; 38912 bytes divided by 1024 rounds to "(blob, 38 KB)"; 1572864
    // bytes is 1.5 MiB and prints as "1,5 MB" with the decimal comma.
    if (bytes < 1024)
        return QStringLiteral("(blob, %1 byte)").arg(bytes);
    if (bytes < qsizetype(1024) * 1024)
        return QStringLiteral("(blob, %1 KB)").arg(qRound64(double(bytes) / 1024.0));
    return QStringLiteral("(blob, %1 MB)")
        .arg(QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')));
}

// A value as the tool shows it: dates in ISO form, blobs by their size, nested fields by
// their number of rows, null as nothing.
QString display(const dpk::FieldView& f) {
    // The storage is read before the null test, because a null nested field shows "0" rows, which
    // keeps its right-aligned numeric column filled, while every other null shows as empty.
    const dpk::Storage storage = f.def().storage();
    if (f.isNull())
        return storage == dpk::Storage::Nested ? QStringLiteral("0") : QString();
    switch (storage) {
    case dpk::Storage::Date: return f.asDate().toString(Qt::ISODate);
    case dpk::Storage::Time: return f.asTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case dpk::Storage::DateTime: return f.asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case dpk::Storage::Bytes: return blobText(f.asBytes().size());
    // Integers, reals and strings take the field's own text form.
    default: return f.asString();
    }
}

// Decides which columns printTable right-aligns; nested fields count as numbers because display()
// shows them as a row count.
bool isNumber(const dpk::FieldDef& f) {
    const dpk::Storage s = f.storage();
    return s == dpk::Storage::Integer || s == dpk::Storage::Real || s == dpk::Storage::Nested;
}

// One line of the aligned table: line breaks shown as ⏎, long values cut with …
QString cell(QString s, int width) {
    // "\r\n" is replaced first, so a Windows line break becomes a single ⏎ and not two; tabs
    // become spaces so they cannot break the column layout.
    s.replace(QLatin1String("\r\n"), QStringLiteral("⏎"))
        .replace(QLatin1Char('\n'), QStringLiteral("⏎"))
        .replace(QLatin1Char('\r'), QStringLiteral("⏎"))
        .replace(QLatin1Char('\t'), QLatin1Char(' '));
    // With width 40, a 45-character value keeps 39 characters plus "…", giving exactly 40, so no
    // cell ever goes past the width.
    if (s.size() > width)
        s = s.left(width - 1) + QStringLiteral("…");
    return s;
}

// A value is quoted only when it holds the separator, a quote or a line break; inner quotes are
// doubled, so ab"c becomes "ab""c".
QString csvField(const QString& s) {
    if (!s.contains(QLatin1Char(';')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')) &&
        !s.contains(QLatin1Char('\r')))
        return s;
    QString q = s;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// What `mostra` prints: columns with their declarations and the rows as shown.
struct Listing {
    // The column headers. Every row must have one entry per field, because printTable reads row[i]
    // for each of them; in nested mode the lead value fills the extra "riga" column.
    std::vector<dpk::FieldDef> fields; // one per column
    std::vector<QStringList> rows;

    // Reads the table's current record, so the caller positions t first; lead values come before
    // the field values.
    void add(dpk::Table& t, const QStringList& lead = {}) {
        QStringList row = lead;
        for (int i = 0; i < t.fieldCount(); ++i)
            row << display(t.field(i));
        rows.push_back(row);
    }

    // Writes the field names as the header, then every row, with CRLF line ends; values are
    // neither cut nor padded, unlike in the table.
    void printCsv() const {
        QStringList line;
        for (const dpk::FieldDef& f : fields)
            line << csvField(f.name);
        out() << line.join(QLatin1Char(';')) << "\r\n";
        for (const QStringList& row : rows) {
            line.clear();
            for (const QString& v : row)
                line << csvField(v);
            out() << line.join(QLatin1Char(';')) << "\r\n";
        }
    }

    // Pads each name to the longest one so that the type texts line up.
    void printDeclarations() const {
        int nameWidth = 0;
        for (const dpk::FieldDef& f : fields)
            nameWidth = std::max(nameWidth, int(f.name.size()));
        for (const dpk::FieldDef& f : fields)
            out() << "  " << f.name.leftJustified(nameWidth) << "  " << typeText(f) << "\n";
        out() << "\n";
    }

    // Works in two passes: it first cuts every header and value and measures the widest of each
    // column, header included, and only then pads, because a column's width is known only after
    // all rows are seen.
    void printTable() const {
        const std::size_t n = fields.size();
        std::vector<int> widths(n, 0);
        QStringList header;
        for (std::size_t i = 0; i < n; ++i) {
            header << cell(fields[i].name, kMaxColumnWidth);
            widths[i] = int(header.back().size());
        }
        std::vector<QStringList> cells;
        for (const QStringList& row : rows) {
            QStringList line;
            for (std::size_t i = 0; i < n; ++i) {
                line << cell(row[qsizetype(i)], kMaxColumnWidth);
                widths[i] = std::max(widths[i], int(line.back().size()));
            }
            cells.push_back(line);
        }
        auto printRow = [&](const QStringList& row, bool head) {
            QString line;
            for (std::size_t i = 0; i < n; ++i) {
                if (i > 0)
                    line += QStringLiteral(" │ ");
                // The header is always left-aligned; in the rows, number columns are right-aligned
                // so that their digits line up.
                const bool number = !head && isNumber(fields[i]);
                line +=
                    number ? row[qsizetype(i)].rightJustified(widths[i]) : row[qsizetype(i)].leftJustified(widths[i]);
            }
            // Dropping trailing spaces leaves a left-aligned last column unpadded.
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            out() << line << "\n";
        };
        printRow(header, true);
        QString rule;
        for (std::size_t i = 0; i < n; ++i)
            rule += (i > 0 ? QStringLiteral("─┼─") : QString()) + QString(widths[i], QChar(u'─'));
        out() << rule << "\n";
        for (const QStringList& row : cells)
            printRow(row, false);
    }
};

// The first argument that is not an option is the file; any later one, or an option it does not
// know, ends the run through usage().
int show(const QStringList& args) {
    QString file, filter, order, nested;
    bool csv = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--csv")) {
            csv = true;
        } else if (a == QLatin1String("--filtro") || a == QLatin1String("--ordine") ||
                   a == QLatin1String("--annidato")) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("manca il valore di %1").arg(a));
            (a == QLatin1String("--filtro") ? filter : a == QLatin1String("--ordine") ? order : nested) = args[++i];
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
    // The filter applies only when one is given; isFiltered() later adds " col filtro" to the
    // title.
    if (!filter.isEmpty()) {
        t.setFilter(filter);
        t.setFiltered(true);
    }
    if (!order.isEmpty())
        t.setIndexFieldNames(order);

    Listing listing;
    QString title;
    if (nested.isEmpty()) {
        listing.fields = t.fields();
        // Walking with first/next lists the rows in the order and under the filter set above.
        for (t.first(); !t.eof(); t.next())
            listing.add(t);
        // For example "alunni.xml — 3 righe, 2 campi".
        title = QStringLiteral("%1 — %2%3, %4")
                    .arg(QFileInfo(file).fileName(), count(t.recordCount(), "riga", "righe"),
                         t.isFiltered() ? QStringLiteral(" col filtro") : QString(),
                         count(t.fieldCount(), "campo", "campi"));
    } else {
        // The nested rows, each after the number of the row that holds it.
        const dpk::FieldDef& def = t.fields()[std::size_t(t.requireField(nested))];
        if (def.type != dpk::FieldType::Nested)
            throw dpk::Error(QStringLiteral("il campo %1 non è annidato").arg(def.name));
        // A synthetic integer column, so isNumber right-aligns the parent row numbers.
        dpk::FieldDef rowNumber = dpk::intField(QStringLiteral("riga"));
        listing.fields.push_back(rowNumber);
        listing.fields.insert(listing.fields.end(), def.children.begin(), def.children.end());
        const int index = t.fieldIndex(def.name);
        for (t.first(); !t.eof(); t.next()) {
            // Each parent row's nested rows come as a table of their own; each listed row is led
            // by the parent's recNo().
            dpk::Table rows = t.field(index).asTable();
            for (rows.first(); !rows.eof(); rows.next())
                listing.add(rows, {QString::number(t.recNo())});
        }
        // For example "voti.xml › prove — 5 righe annidate in 2 righe, 3 campi", where the last
        // count is that of the nested fields.
        title = QStringLiteral("%1 › %2 — %3 in %4%5, %6")
                    .arg(QFileInfo(file).fileName(), def.name,
                         count(qsizetype(listing.rows.size()), "riga annidata", "righe annidate"),
                         count(t.recordCount(), "riga", "righe"),
                         t.isFiltered() ? QStringLiteral(" col filtro") : QString(),
                         count(qsizetype(def.children.size()), "campo", "campi"));
    }
    // CSV output has no title or declarations but keeps the "riga" column in nested mode.
    if (csv) {
        listing.printCsv();
        return 0;
    }
    out() << title << "\n\n";
    std::vector<dpk::FieldDef> declared = listing.fields;
    if (!nested.isEmpty())
        declared.erase(declared.begin()); // the row number is no field of the file
    // A temporary Listing with no rows, used only to reuse its declaration printing.
    Listing{declared, {}}.printDeclarations();
    listing.printTable();
    return 0;
}

// Takes exactly the input and output names; the output form is chosen from the output's file name,
// and formForFileName is asked again only to say which form was written.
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

// Keeps going after a file that fails: the error message goes to standard output on that file's
// line and the final status becomes 1, so one bad file does not hide the others.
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
        return args.isEmpty() ? usage() : (out() << kSummary << "\n" << kUsage, 0);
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
        // Flushes the buffered standard output before returning; in the handlers below it is
        // flushed first, so rows already produced appear before the error.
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
