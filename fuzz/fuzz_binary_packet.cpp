// The binary reader past its checksum: the input is the body of a packet (without the
// magic bytes and the checksum), which the target completes so that the reader's structure
// checks, not the checksum, are what the fuzzer explores.
#include "fuzz/roundtrip.h"
#include "platform/datapacket/packetformats.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray packet(dpk::detail::kBinaryMagic, sizeof dpk::detail::kBinaryMagic);
    packet.append(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::uint32_t crc =
        dpk::detail::crc32(reinterpret_cast<const unsigned char*>(packet.constData()), std::size_t(packet.size()));
    for (int i = 0; i < 4; ++i)
        packet.append(char((crc >> (8 * i)) & 0xFF));
    dpk::Table table;
    try {
        table.loadFromBytes(packet, QStringLiteral("prova.cds"));
    } catch (const dpk::Error&) {
        return 0;
    }
    checkRoundTrip(table);
    return 0;
}
