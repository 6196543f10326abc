#pragma once

// Zip archives: list the entries, extract every entry into a folder, add files to an archive.
// Extraction checks the whole archive before it writes anything: an entry whose name could
// land outside the target folder, a link, a device or an encrypted entry refuses the archive
// and nothing of it is extracted.

#include "platform/files/messageerror.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace archive {

// Every failure of this layer, with an Italian message naming the archive and the reason.
class Error : public files::MessageError {
public:
    using MessageError::MessageError;
};

enum class EntryKind { File, Folder, Link, Other };

struct Entry {
    QString name; // as stored (UTF-8, or CP437 converted when the archive does not say)
    EntryKind kind = EntryKind::File;
    std::uint64_t size = 0;
    bool encrypted = false;
};

// Archives whose files are larger than these are refused (a print package holds small text
// files; the whole content is read and checked before anything is written).
constexpr std::uint64_t kMaxEntrySize = 256ull * 1024 * 1024;
constexpr std::uint64_t kMaxArchiveSize = 512ull * 1024 * 1024;

// The entries of `archivePath`, in archive order. Throws Error when it cannot be read.
std::vector<Entry> listEntries(const QString& archivePath);

// Called after each entry with the number of entries done and their total.
using Progress = std::function<void(int done, int total)>;

// Extracts every entry of `archivePath` into `folder` (created when missing), overwriting
// files of the same name (matched without regard to case). Returns the number of files
// written; folders are created but not counted. Throws Error, before anything is written,
// for an archive that cannot be read, is damaged or holds an entry it refuses (see above);
// and when a file cannot be written (the files written before it stay).
int extractAll(const QString& archivePath, const QString& folder, const Progress& progress = {});

// What readAll accepts at most.
struct Limits {
    std::size_t maxEntries = 0;
    std::uint64_t maxEntrySize = 0; // each file, declared and read
    std::uint64_t maxTotalSize = 0; // every file together
};

struct FileData {
    Entry entry;
    QByteArray data; // empty for anything but a file
};

// Why an entry is refused; an empty text accepts it.
using EntryCheck = std::function<QString(const Entry&)>;

// Reads every entry of `archivePath` into memory and writes nothing. Before any content is
// read, the number of entries, each entry (through `check`) and the declared sizes are
// checked; then each file is read, with no more bytes than it declares, and its CRC checked.
// Throws Error naming the archive, the entry and the reason for the first fault.
std::vector<FileData> readAll(const QString& archivePath, const Limits& limits, const EntryCheck& check = {},
                              const Progress& progress = {});

// Adds to `archivePath` (created when missing) the files directly inside `folder` whose
// names match one of `masks` ("*.frf"; without regard to case), under their bare names,
// replacing entries of the same name. Returns the number of files added. Throws Error.
int addFiles(const QString& archivePath, const QString& folder, const QStringList& masks);

} // namespace archive
