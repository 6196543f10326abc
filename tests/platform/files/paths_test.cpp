/*
 * Tests files::resolvePath, which walks a path one component at a time and takes the spelling
 * found on disk regardless of case. It also tests the two trailing-separator helpers. Before each
 * test, the fixture builds a fresh temporary tree holding ClsAlu.xml and USR/GEV/Stampe.cds.
 */
#include "platform/files/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ResolvePath : public ::testing::Test {
protected:
    // An ASSERT here stops the test before its body runs, so no case runs against a missing tree.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("USR/GEV")));
        touch(QStringLiteral("ClsAlu.xml"));
        touch(QStringLiteral("USR/GEV/Stampe.cds"));
    }
    // Creates an empty file; an ASSERT inside a void helper returns only from the helper, not from
    // the calling test.
    void touch(const QString& rel) {
        QFile f(root + QLatin1Char('/') + rel);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir;
    QString root;
};

TEST_F(ResolvePath, FindsEachComponentWithoutRegardToCase) {
    struct Case {
        const char* asked;
        const char* expected;
    } cases[] = {
        {"clsalu.xml", "ClsAlu.xml"},
        {"CLSALU.XML", "ClsAlu.xml"},
        {"ClsAlu.xml", "ClsAlu.xml"},
        {"usr/gev", "USR/GEV"},
        {"usr/gev/", "USR/GEV/"},
        {"Usr/Gev/stampe.CDS", "USR/GEV/Stampe.cds"},
        // From the first missing component on, the spelling asked for is kept.
        {"usr/gev/nuova/File.xml", "USR/GEV/nuova/File.xml"},
        {"TmpClsVot.xml", "TmpClsVot.xml"},
    };
    // Only the part below root is spelled differently; root itself is passed exactly as
    // QTemporaryDir gave it.
    for (const Case& c : cases) {
        EXPECT_EQ(files::resolvePath(root + QLatin1Char('/') + QString::fromUtf8(c.asked)),
                  root + QLatin1Char('/') + QString::fromUtf8(c.expected))
            << c.asked;
    }
}

// With both clsalu.xml and ClsAlu.xml on disk, a request that matches one of them exactly must get
// that one back.
TEST_F(ResolvePath, PrefersTheExactSpellingWhenTwoFilesDifferOnlyInCase) {
    touch(QStringLiteral("clsalu.xml"));
    EXPECT_EQ(files::resolvePath(root + QStringLiteral("/clsalu.xml")), root + QStringLiteral("/clsalu.xml"));
    EXPECT_EQ(files::resolvePath(root + QStringLiteral("/ClsAlu.xml")), root + QStringLiteral("/ClsAlu.xml"));
    // Neither spelling asked for: the first in byte order, every time.
    EXPECT_EQ(files::resolvePath(root + QStringLiteral("/CLSALU.xml")), root + QStringLiteral("/ClsAlu.xml"));
}

TEST(Separators, AddAndRemoveOneTrailingSlash) {
    // A separator is added only when absent, so the second call leaves "/a/b/" as it is.
    EXPECT_EQ(files::withTrailingSeparator(QStringLiteral("/a/b")), QStringLiteral("/a/b/"));
    EXPECT_EQ(files::withTrailingSeparator(QStringLiteral("/a/b/")), QStringLiteral("/a/b/"));
    EXPECT_EQ(files::withoutTrailingSeparator(QStringLiteral("/a/b/")), QStringLiteral("/a/b"));
    // The root "/" keeps its slash, since removing it would leave an empty path.
    EXPECT_EQ(files::withoutTrailingSeparator(QStringLiteral("/")), QStringLiteral("/"));
}

} // namespace
