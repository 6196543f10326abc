#pragma once

// Writes zip archives for tests with libzip itself, hostile ones included (names that climb
// out of the folder, absolute names, links, devices).

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <zip.h>

#include <vector>

namespace ziptest {

struct Item {
    enum Kind { File, Folder, Link, Fifo };
    QByteArray name;
    QByteArray data; // a link's target
    Kind kind = File;
};

// Writes `items` into a new archive at `path`; entries are stored uncompressed.
inline void writeZip(const QString& path, const std::vector<Item>& items) {
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(z, nullptr) << "zip_open " << code;
    for (const Item& item : items) {
        zip_int64_t index = -1;
        if (item.kind == Item::Folder) {
            index = zip_dir_add(z, item.name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* source =
                zip_source_buffer(z, item.data.constData(), static_cast<zip_uint64_t>(item.data.size()), 0);
            ASSERT_NE(source, nullptr);
            index = zip_file_add(z, item.name.constData(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0)
                zip_source_free(source);
        }
        ASSERT_GE(index, 0) << item.name.constData() << ": " << zip_strerror(z);
        const auto i = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(z, i, ZIP_CM_STORE, 0);
        if (item.kind == Item::Link)
            zip_file_set_external_attributes(z, i, 0, ZIP_OPSYS_UNIX, 0120777u << 16);
        if (item.kind == Item::Fifo)
            zip_file_set_external_attributes(z, i, 0, ZIP_OPSYS_UNIX, 0010644u << 16);
    }
    ASSERT_EQ(zip_close(z), 0) << zip_strerror(z);
}

} // namespace ziptest
