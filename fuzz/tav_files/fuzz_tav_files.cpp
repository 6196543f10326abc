// tav's reading of "generale.cds" and "materie.cds", which it takes from whatever folder it is
// given: the packet is read, its rows taken as a general file and as a subjects file, and
// everything the board and the charts compute from them is computed.
#include "tav/core/chartdata.h"
#include "tav/core/generalboard.h"
#include "tav/core/tavfiles.h"

#include "platform/datapacket/error.h"
#include "platform/datapacket/table.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    dpk::Table table;
    try {
        table.loadFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                            QStringLiteral("generale.cds"));
    } catch (const dpk::Error&) {
        return 0;
    }
    try {
        const std::vector<tav::GeneralRow> rows = tav::generalRows(table);
        for (const tav::ScoreBasis basis : {tav::ScoreBasis::Assigned, tav::ScoreBasis::Proposed}) {
            const tav::GeneralBoard board = tav::buildGeneralBoard(rows, basis);
            for (int line = 0; line < int(board.lines.size()); ++line)
                for (int column = 0; column < tav::BoardColumnCount; ++column) {
                    (void)tav::boardCellLook(board, line, column);
                    (void)tav::boardCellText(board.lines[std::size_t(line)], column);
                }
            (void)tav::boardTable(board);
        }
        (void)tav::sexMeans(rows);
        (void)tav::outcomeSlices(rows);
    } catch (const dpk::Error&) {
    }
    try {
        (void)tav::subjectMeans(tav::subjectRows(table));
    } catch (const dpk::Error&) {
    }
    return 0;
}
