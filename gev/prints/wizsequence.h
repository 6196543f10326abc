#pragma once

// The print sequence of the minutes' wizard: the main print (the body of the minutes) and the
// attachments, in the order they are printed. The list is rebuilt from the current choices
// every time the summary is reached, so a print is in it at most once however often the
// user goes back and forward.

#include "gev/prints/printcatalogue.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace prints {

struct TgevWizPrint {
    QString fileName; // template file name in the catalogue folder
    QString title;
    bool operator==(const TgevWizPrint&) const = default;
};

class TgevWizSequence {
public:
    struct Entry {
        TgevWizPrint print;
        bool main = false;
        bool operator==(const Entry&) const = default;
    };

    // Rebuilds the list from the main print and the attachments (in the order they were
    // chosen). Entries still chosen keep their place; a new main print takes the place of the
    // one it replaces; the other new entries follow at the end, the main print first. A file
    // chosen twice (the same custom print as main print and attachment) is listed once. File
    // names are compared without regard to case, as the catalogue folder finds them.
    void Rebuild(const std::optional<TgevWizPrint>& main, const std::vector<TgevWizPrint>& attachments);

    // Moves the entry at `index` one place up or down; false (nothing moves) out of range
    // or at the ends.
    bool MoveUp(int index);
    bool MoveDown(int index);

    const std::vector<Entry>& Entries() const { return m_entries; }
    int Count() const { return int(m_entries.size()); }
    QStringList FileNames() const;
    QStringList Titles() const;
    void Clear() { m_entries.clear(); }

private:
    std::vector<Entry> m_entries;
};

// The catalogue folders of the main prints of the minutes and of their attachments.
inline constexpr int kWizMainFolderId = 10;
inline constexpr int kWizAttachmentFolderId = 9;

// The prints the wizard offers: the custom prints, or the prints of `folderId` for a meeting
// of kind `iSfiId` as the catalogue lists them; templates only (a PDF document cannot be part
// of the minutes), each a bare name of a file inside the catalogue folder.
std::vector<PrintLine> WizOffers(const PrintCatalogue& catalogue, int folderId, bool custom, int iSfiId);

} // namespace prints
