/*
 * Reads, extracts and writes zip archives through libzip, and turns every failure into an Error
 * with an Italian message. Each public function opens the archive with openArchive, whose ZipPtr
 * discards the handle and any pending changes when it goes out of scope. extractAll and readAll
 * list entries with readEntries, check them, and read all file content through readEntry before
 * going on. extractAll then creates folders one level at a time with enterFolders and writes
 * files. addFiles stages files and commits them with zip_close.
 */
#include "platform/zip/ziparchive.h"

#include "platform/files/atomicfile.h"
#include "platform/files/paths.h"
#include "platform/zip/entrynames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <memory>
#include <optional>

namespace archive {

namespace {

// Deleter for ZipPtr: zip_discard frees the handle without writing anything, so an exception
// leaves an archive opened for writing as it was.
struct Discard {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, Discard>;

// libzip's reasons for the cases a user meets, in Italian; its own text otherwise.
QString reasonOf(int code, const QString& fallback) {
    switch (code) {
    case ZIP_ER_NOZIP: return QStringLiteral("non è un archivio zip");
    case ZIP_ER_NOENT: return QStringLiteral("il file non esiste");
    case ZIP_ER_OPEN: return QStringLiteral("il file non si può aprire");
    case ZIP_ER_READ: return QStringLiteral("errore di lettura");
    case ZIP_ER_WRITE: return QStringLiteral("errore di scrittura");
    case ZIP_ER_INCONS:
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("l'archivio è danneggiato o usa un formato non supportato");
    case ZIP_ER_CRC: return QStringLiteral("il contenuto non corrisponde al controllo CRC (archivio danneggiato)");
    case ZIP_ER_MEMORY: return QStringLiteral("memoria insufficiente");
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP: return QStringLiteral("il contenuto è cifrato");
    default: return fallback;
    }
}

QString reasonOf(zip_error_t* error) {
    return reasonOf(zip_error_code_zip(error), QString::fromUtf8(zip_error_strerror(error)));
}

QString reasonOf(zip_t* z) { return reasonOf(zip_get_error(z)); }

// zip_open reports failure only as an integer code, so a zip_error_t is built from that code to
// get libzip's text as well, and released before throwing.
ZipPtr openArchive(const QString& path, int flags) {
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), flags, &code);
    if (!z) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString why = reasonOf(&error);
        zip_error_fini(&error);
        throw Error(QStringLiteral("Impossibile aprire l'archivio %1: %2.").arg(path, why));
    }
    return ZipPtr(z);
}

// Unix file types in the high half of the external attributes.
constexpr zip_uint32_t kTypeMask = 0170000;
constexpr zip_uint32_t kTypeFile = 0100000;
constexpr zip_uint32_t kTypeFolder = 0040000;
constexpr zip_uint32_t kTypeLink = 0120000;

// Trusts the Unix file type only when the entry was made on Unix and its attributes can be read. A
// type of 0, a regular file or any other system falls back to the name, so "docs/" is a Folder and
// "docs" a File.
EntryKind kindOf(zip_t* z, zip_uint64_t index, const QString& name) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX) {
        switch ((attributes >> 16) & kTypeMask) {
        case 0:
        case kTypeFile: break;
        case kTypeFolder: return EntryKind::Folder;
        case kTypeLink: return EntryKind::Link;
        default: return EntryKind::Other;
        }
    }
    return namesFolder(name) ? EntryKind::Folder : EntryKind::File;
}

// Lists entries in index order, so an entry's position in the vector is the libzip index that
// readEntry later opens. A failed stat or a missing name aborts the whole listing; a missing size
// counts as 0.
std::vector<Entry> readEntries(zip_t* z, const QString& path) {
    const zip_int64_t count = zip_get_num_entries(z, 0);
    if (count < 0)
        throw Error(QStringLiteral("Impossibile leggere l'archivio %1: %2.").arg(path, reasonOf(z)));
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw Error(QStringLiteral("Impossibile leggere la voce %1 dell'archivio %2: %3.")
                            .arg(i + 1)
                            .arg(path, reasonOf(z)));
        Entry e;
        e.name = QString::fromUtf8(st.name);
        e.kind = kindOf(z, index, e.name);
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        entries.push_back(std::move(e));
    }
    return entries;
}

// Why extraction refuses `e` (empty when it does not); `relative` receives its path.
QString refusal(const Entry& e, std::optional<QString>& relative) {
    // The path check comes first, so `relative` is set whenever the reply is empty; the caller
    // dereferences it only in that case.
    relative = safeRelativePath(e.name);
    if (!relative)
        return QStringLiteral("finirebbe fuori dalla cartella di destinazione");
    switch (e.kind) {
    case EntryKind::Link: return QStringLiteral("è un collegamento simbolico");
    case EntryKind::Other: return QStringLiteral("non è né un file né una cartella");
    case EntryKind::File:
    case EntryKind::Folder: break;
    }
    if (e.encrypted)
        return QStringLiteral("è cifrata");
    if (e.size > kMaxEntrySize)
        return QStringLiteral("è troppo grande (%1 byte)").arg(e.size);
    return QString();
}

// Appends '/' to the root before comparing, so "/data/out2" is not taken as inside "/data/out". A
// root that already ends in '/', such as "/", is used as it is.
bool isInside(const QString& canonicalRoot, const QString& canonicalPath) {
    return canonicalPath == canonicalRoot ||
           canonicalPath.startsWith(canonicalRoot.endsWith(QLatin1Char('/')) ? canonicalRoot
                                                                             : canonicalRoot + QLatin1Char('/'));
}

// Walks (and creates) the folders of `parts` below `root` one at a time, so that nothing is
// ever created through a link that leads outside `root`. Returns the last folder.
QString enterFolders(const QString& root, const QStringList& parts, const QString& archivePath) {
    // Each component is resolved against the folder reached so far. An existing component, or a
    // link even if dangling, must canonicalize to a folder inside root, and that real path becomes
    // the base for the next step.
    QString current = root;
    for (const QString& part : parts) {
        const QString next = files::resolvePath(current + QLatin1Char('/') + part);
        const QFileInfo info(next);
        if (info.isSymLink() || info.exists()) {
            const QString resolved = info.canonicalFilePath();
            if (resolved.isEmpty() || !isInside(root, resolved) || !QFileInfo(resolved).isDir())
                throw Error(QStringLiteral("Impossibile estrarre l'archivio %1: %2 non è una cartella "
                                           "dentro la cartella di destinazione.")
                                .arg(archivePath, next));
            current = resolved;
        } else {
            if (!QDir().mkdir(next))
                throw Error(QStringLiteral("Impossibile estrarre l'archivio %1: la cartella %2 non si "
                                           "può creare.")
                                .arg(archivePath, next));
            current = next;
        }
    }
    return current;
}

// Reads exactly `size` bytes into a buffer allocated up front, so no entry can produce more data
// than it declares. Callers keep `size` within their limits before calling.
QByteArray readEntry(zip_t* z, zip_uint64_t index, std::uint64_t size, const QString& name,
                     const QString& archivePath) {
    auto fail = [&](const QString& why) {
        return Error(
            QStringLiteral("Impossibile estrarre la voce \"%1\" dell'archivio %2: %3.").arg(name, archivePath, why));
    };
    zip_file_t* file = zip_fopen_index(z, index, 0);
    if (!file)
        throw fail(reasonOf(z));
    QByteArray data(static_cast<qsizetype>(size), Qt::Uninitialized);
    std::uint64_t done = 0;
    while (done < size) {
        const zip_int64_t n = zip_fread(file, data.data() + done, size - done);
        if (n <= 0)
            break;
        done += static_cast<std::uint64_t>(n);
    }
    // One more read reaches the end, where the CRC is checked.
    char extra = 0;
    const zip_int64_t tail = done == size ? zip_fread(file, &extra, 1) : -1;
    const QString why = reasonOf(zip_file_get_error(file));
    const int closed = zip_fclose(file);
    // For example, a 10-byte entry that holds 12 bytes reads 10, the extra read returns 1, and the
    // message is the length mismatch. A failed read, or an error reported at the end or on close,
    // gives libzip's reason instead.
    if (done != size || tail != 0 || closed != 0)
        throw fail(tail < 0 || closed != 0 ? why : QStringLiteral("la lunghezza non corrisponde"));
    return data;
}

} // namespace

std::vector<Entry> listEntries(const QString& archivePath) {
    ZipPtr z = openArchive(archivePath, ZIP_RDONLY);
    return readEntries(z.get(), archivePath);
}

int extractAll(const QString& archivePath, const QString& folder, const Progress& progress) {
    // Works in passes, in this order: refuse the archive on any bad entry, read all file content,
    // then create folders and write files. Before the last pass, the only change on disk is
    // creating the target folder.
    ZipPtr z = openArchive(archivePath, ZIP_RDONLY);
    const std::vector<Entry> entries = readEntries(z.get(), archivePath);

    std::vector<QString> relatives;
    relatives.reserve(entries.size());
    for (const Entry& e : entries) {
        std::optional<QString> relative;
        const QString why = refusal(e, relative);
        if (!why.isEmpty())
            throw Error(
                QStringLiteral("L'archivio %1 non è stato estratto: la voce \"%2\" %3.").arg(archivePath, e.name, why));
        relatives.push_back(*relative);
    }

    const QString target = files::resolvePath(folder);
    if (!QDir().mkpath(target))
        throw Error(QStringLiteral("Impossibile creare la cartella %1.").arg(target));
    // enterFolders compares every resolved folder against this canonical root, so links inside the
    // target are judged by their real location.
    const QString root = QFileInfo(target).canonicalFilePath();
    if (root.isEmpty())
        throw Error(QStringLiteral("Impossibile usare la cartella %1.").arg(target));

    // Every entry is read (and its CRC checked) before the first file is written, so a
    // damaged archive leaves the folder as it was.
    std::vector<QByteArray> contents(entries.size());
    std::uint64_t totalSize = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Only File entries carry content, and refusal has already stopped Link and Other entries.
        // With the 512 MiB limit, three 200 MiB files stop at the third, before it is read.
        if (entries[i].kind != EntryKind::File)
            continue;
        totalSize += entries[i].size;
        if (totalSize > kMaxArchiveSize)
            throw Error(QStringLiteral("L'archivio %1 non è stato estratto: il contenuto supera %2 byte.")
                            .arg(archivePath)
                            .arg(kMaxArchiveSize));
        contents[i] = readEntry(z.get(), i, entries[i].size, entries[i].name, archivePath);
    }

    int written = 0;
    const int total = static_cast<int>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        QStringList parts = relatives[i].split(QLatin1Char('/'));
        if (e.kind == EntryKind::Folder) {
            // A folder entry only creates or checks its folders; it counts toward progress but not
            // toward written.
            enterFolders(root, parts, archivePath);
        } else {
            const QString fileName = parts.takeLast();
            const QString parent = enterFolders(root, parts, archivePath);
            const QString path = files::resolvePath(parent + QLatin1Char('/') + fileName);
            const QFileInfo existing(path);
            // A link of that name is replaced, never written through.
            if (existing.isSymLink() && !QFile::remove(path))
                throw Error(QStringLiteral("Impossibile estrarre la voce \"%1\" dell'archivio %2: "
                                           "il collegamento %3 non si può sostituire.")
                                .arg(e.name, archivePath, path));
            // `existing` still holds the state from before the removal, so a removed link to a
            // folder is not mistaken for a folder here.
            if (!existing.isSymLink() && existing.isDir())
                throw Error(QStringLiteral("Impossibile estrarre la voce \"%1\" dell'archivio %2: "
                                           "%3 è una cartella.")
                                .arg(e.name, archivePath, path));
            try {
                files::writeFileAtomically(path, contents[i]);
            } catch (const files::MessageError& ex) {
                throw Error(ex.message());
            }
            // Frees each file's content once it is written, so memory drops as the writes go on.
            contents[i] = QByteArray();
            ++written;
        }
        if (progress)
            progress(static_cast<int>(i) + 1, total);
    }
    return written;
}

std::vector<FileData> readAll(const QString& archivePath, const Limits& limits, const EntryCheck& check,
                              const Progress& progress) {
    ZipPtr z = openArchive(archivePath, ZIP_RDONLY);
    // The entry count is checked before readEntries, so an archive declaring a huge number of
    // entries is refused without listing them. A negative count is left to readEntries to report.
    // With a default Limits, maxEntries is 0, so any archive with an entry is refused.
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count >= 0 && static_cast<std::uint64_t>(count) > limits.maxEntries)
        throw Error(QStringLiteral("L'archivio %1 contiene %2 voci, più delle %3 ammesse.")
                        .arg(archivePath)
                        .arg(count)
                        .arg(limits.maxEntries));
    const std::vector<Entry> entries = readEntries(z.get(), archivePath);
    auto refuse = [&](const Entry& e, const QString& why) {
        return Error(
            QStringLiteral("L'archivio %1 è stato rifiutato: la voce \"%2\" %3.").arg(archivePath, e.name, why));
    };
    std::uint64_t total = 0;
    // Checks each entry in this order: encryption, the caller's check, the declared size, then the
    // running total over all entries, folders included. The first failure throws, before any
    // content is read.
    for (const Entry& e : entries) {
        if (e.encrypted)
            throw refuse(e, QStringLiteral("è cifrata"));
        if (check) {
            const QString why = check(e);
            if (!why.isEmpty())
                throw refuse(e, why);
        }
        if (e.size > limits.maxEntrySize)
            throw refuse(
                e, QStringLiteral("è troppo grande (%1 byte, al massimo %2)").arg(e.size).arg(limits.maxEntrySize));
        total += e.size;
        if (total > limits.maxTotalSize)
            throw refuse(e, QStringLiteral("porta il contenuto oltre i %1 byte ammessi").arg(limits.maxTotalSize));
    }
    std::vector<FileData> files;
    files.reserve(entries.size());
    const int n = static_cast<int>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Only files are read; any other entry the check let through comes back with empty data.
        FileData f{entries[i], {}};
        if (f.entry.kind == EntryKind::File)
            f.data = readEntry(z.get(), i, f.entry.size, f.entry.name, archivePath);
        files.push_back(std::move(f));
        if (progress)
            progress(static_cast<int>(i) + 1, n);
    }
    return files;
}

int addFiles(const QString& archivePath, const QString& folder, const QStringList& masks) {
    const QDir dir(files::resolvePath(folder));
    const QStringList names = dir.entryList(masks, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    // Holds the archive's own canonical path, so an archive inside `folder` that matches a mask is
    // not added to itself. It is empty while the archive does not exist yet.
    const QString self = QFileInfo(archivePath).canonicalFilePath();

    ZipPtr z = openArchive(archivePath, ZIP_CREATE);
    int added = 0;
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (!self.isEmpty() && QFileInfo(path).canonicalFilePath() == self)
            continue;
        // Sources are only staged here. libzip reads the files when zip_close writes the archive,
        // so a file that cannot be read shows up as a zip_close failure.
        zip_source_t* source = zip_source_file(z.get(), QFile::encodeName(path).constData(), 0, 0);
        if (!source)
            throw Error(QStringLiteral("Impossibile aggiungere %1 all'archivio %2: %3.")
                            .arg(path, archivePath, reasonOf(z.get())));
        if (zip_file_add(z.get(), name.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            // zip_file_add takes ownership of the source only on success, so on failure the source
            // is freed here.
            zip_source_free(source);
            throw Error(QStringLiteral("Impossibile aggiungere %1 all'archivio %2: %3.")
                            .arg(path, archivePath, reasonOf(z.get())));
        }
        ++added;
    }
    // A failed zip_close leaves the handle open, so ZipPtr still discards it. On success libzip
    // has freed the handle, and release keeps ZipPtr from discarding it again.
    if (zip_close(z.get()) != 0)
        throw Error(QStringLiteral("Impossibile scrivere l'archivio %1: %2.").arg(archivePath, reasonOf(z.get())));
    (void)z.release();
    return added;
}

} // namespace archive
