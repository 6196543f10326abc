/*
 * Tests the name rules for print files. IsBareName accepts only a single file name ending in one
 * of the given extensions. PathInFolder resolves such a name inside a folder, or gives nullopt
 * when the result is a symlink or lies outside the folder. The second test builds a temporary
 * folder holding a real template, a symlink to a file outside it and a dangling symlink.
 */
#include "gev/prints/templatename.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* name;
    bool bare;
};

TEST(TemplateName, OnlyBareNamesWithTheExtension) {
    // The extension is matched without regard to case. A lone ".frf", "..", any slash or
    // backslash, a trailing slash, a wrong or trailing extra extension and an embedded newline are
    // all rejected.
    const NameCase cases[] = {
        {"Pagella.frf", true}, {"PAGELLA.FRF", true}, {"quadro voti.frf", true}, {".frf", false},
        {"", false},           {"..", false},         {"../x.frf", false},       {"..\\x.frf", false},
        {"sub/x.frf", false},  {"/etc/x.frf", false}, {"x.frf/", false},         {"../../ETC/gevPerc.ini", false},
        {"x.pdf", false},      {"x.frf.sh", false},   {"a\nb.frf", false},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(prints::IsBareName(QString::fromUtf8(c.name), prints::TemplateExtensions()), c.bare) << c.name;
    // The extension list is a parameter: the same index name passes with IndexExtensions and fails
    // with TemplateExtensions.
    EXPECT_TRUE(prints::IsBareName(QStringLiteral("stampe.cds"), prints::IndexExtensions()));
    EXPECT_FALSE(prints::IsBareName(QStringLiteral("stampe.cds"), prints::TemplateExtensions()));
}

TEST(TemplateName, PathStaysInsideTheFolderAndFindsTheFileWithoutRegardToCase) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir dir(root.path());
    ASSERT_TRUE(dir.mkdir(QStringLiteral("GEV")));
    const QString folder = dir.filePath(QStringLiteral("GEV"));
    QFile file(folder + QStringLiteral("/Pagella.frf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QFile outside(dir.filePath(QStringLiteral("fuori.frf")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("fuori.frf")), folder + QStringLiteral("/link.frf")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("manca.frf")), folder + QStringLiteral("/rotto.frf")));

    // An existing file is found whatever case is asked for, and the path keeps the spelling on
    // disk.
    EXPECT_EQ(prints::PathInFolder(folder, QStringLiteral("pagella.FRF"), prints::TemplateExtensions()),
              QDir(folder).filePath(QStringLiteral("Pagella.frf")));
    // A new file keeps the name asked for.
    EXPECT_EQ(prints::PathInFolder(folder, QStringLiteral("Nuova.frf"), prints::TemplateExtensions()),
              QDir(folder).filePath(QStringLiteral("Nuova.frf")));
    // Both links are refused, whether the link target exists outside the folder or does not exist
    // at all.
    EXPECT_EQ(prints::PathInFolder(folder, QStringLiteral("link.frf"), prints::TemplateExtensions()), std::nullopt);
    EXPECT_EQ(prints::PathInFolder(folder, QStringLiteral("rotto.frf"), prints::TemplateExtensions()), std::nullopt);
    EXPECT_EQ(prints::PathInFolder(folder, QStringLiteral("../fuori.frf"), prints::TemplateExtensions()), std::nullopt);
}

} // namespace
