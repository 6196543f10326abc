/*
 * Keeps the ordered prints of the minutes' wizard and filters the prints it may offer. Rebuild
 * merges the current choices into the order already shown, MoveUp and MoveDown swap neighbours,
 * and FileNames and Titles read the list out in that order. WizOffers works on a catalogue listing
 * alone.
 */
#include "gev/prints/wizsequence.h"

#include "gev/prints/templatename.h"

#include <algorithm>

namespace prints {

namespace {

bool sameFile(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

void TgevWizSequence::Rebuild(const std::optional<TgevWizPrint>& main, const std::vector<TgevWizPrint>& attachments) {
    // The choices, main print first, each file once.
    std::vector<Entry> chosen;
    const auto isChosen = [&chosen](const QString& fileName) {
        return std::any_of(chosen.begin(), chosen.end(),
                           [&fileName](const Entry& e) { return sameFile(e.print.fileName, fileName); });
    };
    // The main print goes in first, so an attachment with the same file is dropped in its favour.
    if (main && !main->fileName.isEmpty())
        chosen.push_back({*main, true});
    for (const TgevWizPrint& a : attachments)
        if (!a.fileName.isEmpty() && !isChosen(a.fileName))
            chosen.push_back({a, false});

    std::vector<Entry> next;
    std::vector<bool> placed(chosen.size(), false);
    const auto findChosen = [&chosen](const QString& fileName) -> int {
        for (size_t i = 0; i < chosen.size(); ++i)
            if (sameFile(chosen[i].print.fileName, fileName))
                return int(i);
        return -1;
    };
    // A new main print (not in the list yet) takes the place of the main print it replaces.
    const bool newMain = !chosen.empty() && chosen.front().main &&
                         std::none_of(m_entries.begin(), m_entries.end(), [&chosen](const Entry& e) {
                             return sameFile(e.print.fileName, chosen.front().print.fileName);
                         });
    for (const Entry& old : m_entries) {
        int at = findChosen(old.print.fileName);
        if (at < 0 && old.main && newMain)
            at = 0;
        // placed keeps a chosen entry from being taken twice; old entries that are no longer
        // chosen are dropped.
        if (at < 0 || placed[size_t(at)])
            continue;
        placed[size_t(at)] = true;
        next.push_back(chosen[size_t(at)]);
    }
    for (size_t i = 0; i < chosen.size(); ++i)
        if (!placed[i])
            next.push_back(chosen[i]);
    m_entries = std::move(next);
}

bool TgevWizSequence::MoveUp(int index) {
    if (index <= 0 || index >= Count())
        return false;
    std::swap(m_entries[size_t(index)], m_entries[size_t(index - 1)]);
    return true;
}

bool TgevWizSequence::MoveDown(int index) {
    // Count() - 1 is -1 for an empty list, so every index is refused there.
    if (index < 0 || index >= Count() - 1)
        return false;
    std::swap(m_entries[size_t(index)], m_entries[size_t(index + 1)]);
    return true;
}

QStringList TgevWizSequence::FileNames() const {
    QStringList names;
    for (const Entry& e : m_entries)
        names << e.print.fileName;
    return names;
}

QStringList TgevWizSequence::Titles() const {
    QStringList titles;
    for (const Entry& e : m_entries)
        titles << e.print.title;
    return titles;
}

std::vector<PrintLine> WizOffers(const PrintCatalogue& catalogue, int folderId, bool custom, int iSfiId) {
    std::vector<PrintLine> offers;
    // Custom lines are all kept whatever their type; other folders keep only templates. A line
    // whose name does not resolve inside the folder is dropped, and kept lines are moved out of
    // the temporary listing.
    for (PrintLine& line : custom ? catalogue.CustomPrints() : catalogue.Prints(folderId, iSfiId)) {
        if (line.type != kTypeTemplate && !custom)
            continue;
        if (!PathInFolder(catalogue.Folder(), line.fileName, TemplateExtensions()))
            continue;
        offers.push_back(std::move(line));
    }
    return offers;
}

} // namespace prints
