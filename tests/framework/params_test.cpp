/*
 * Checks the configuration layer. TKrINIFile sits over a file in a temporary folder, and typed
 * TKrPar parameters read and write single keys through it. LeggiSempre makes every read go back to
 * the file, and ScriviSempre writes each change at once instead of waiting for Save. Further tests
 * cover the font key layout, errors without a file, an ident that follows the object name, global
 * values, the root folder read from a registry file and colour conversions.
 */
#include "KrTestSupport.h"

#include "framework/forms/KrExceptions.h"
#include "framework/params/KrCPar.h"
#include "framework/params/KrColor.h"
#include "framework/params/KrGlobalValues.h"
#include "framework/params/KrRootFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes the file directly, as a hand edit would. The ASSERT returns only from this helper, not
// from the calling test.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class ParamsTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder. prova.ini inside it does not exist until something
    // writes it.
    void SetUp() override {
        krTestApp();
        file.SetFileName(dir.filePath(QStringLiteral("prova.ini")));
    }
    QTemporaryDir dir;
    TKrINIFile file;
};

// LeggiSempre is on by default here, so a change made behind the parameter's back shows up on the
// next read.
TEST_F(ParamsTest, LeggiSempreSeesAHandEdit) {
    writeBytes(file.FileName(), "[S]\r\nNome=primo\r\n");
    TKrParString par;
    par.SetCFGFile(&file);
    par.SetSection(QStringLiteral("S"));
    par.SetIdent(QStringLiteral("Nome"));
    EXPECT_EQ(par.AsString(), QStringLiteral("primo"));
    writeBytes(file.FileName(), "[S]\r\nNome=secondo\r\n");
    EXPECT_EQ(par.AsString(), QStringLiteral("secondo"));

    // Without LeggiSempre the value read first stays.
    file.SetLeggiSempre(false);
    writeBytes(file.FileName(), "[S]\r\nNome=terzo\r\n");
    EXPECT_EQ(par.AsString(), QStringLiteral("secondo"));
}

// The file is read by a separate process, so the value must already be on disk. Lines end in CRLF.
TEST_F(ParamsTest, ScriviSempreWritesAtOnceForAnotherProcess) {
    file.SetScriviSempre(true);
    TKrParString par;
    par.SetCFGFile(&file);
    par.SetSection(QStringLiteral("Percorso"));
    par.SetIdent(QStringLiteral("Percorso"));
    par.SetValue(QStringLiteral("/scuola/3A/"));
    EXPECT_EQ(par.LoadState(), TKrPar::State::InSync);

    QProcess cat;
    cat.start(QStringLiteral("cat"), {file.FileName()});
    ASSERT_TRUE(cat.waitForFinished());
    EXPECT_EQ(cat.readAllStandardOutput(), QByteArray("[Percorso]\r\nPercorso=/scuola/3A/\r\n"));
}

// The file is never created before Save. Until then the value is held in the parameter, which
// reports Changed.
TEST_F(ParamsTest, WithoutScriviSempreTheChangeWaitsForSave) {
    file.SetScriviSempre(false);
    TKrParInteger par;
    par.SetCFGFile(&file);
    par.SetSection(QStringLiteral("G"));
    par.SetIdent(QStringLiteral("N"));
    par.Default = 5;
    EXPECT_EQ(par.AsInteger(), 5);
    par.SetValue(12);
    EXPECT_EQ(par.LoadState(), TKrPar::State::Changed);
    EXPECT_FALSE(QFile::exists(file.FileName()));
    // A changed value is returned as held, without reading.
    EXPECT_EQ(par.AsInteger(), 12);
    par.Save();
    EXPECT_EQ(file.ReadInteger(QStringLiteral("G"), QStringLiteral("N"), 0), 12);
}

// false is stored as "0", and any non-zero stored value, here 7, reads as true.
TEST_F(ParamsTest, BoolUsesZeroAndOne) {
    file.SetScriviSempre(true);
    TKrParBool par;
    par.SetCFGFile(&file);
    par.SetSection(QStringLiteral("B"));
    par.SetIdent(QStringLiteral("Flag"));
    par.Default = true;
    EXPECT_TRUE(par.AsBoolean());
    par.SetValue(false);
    EXPECT_EQ(file.ReadString(QStringLiteral("B"), QStringLiteral("Flag"), QString()), QStringLiteral("0"));
    writeBytes(file.FileName(), "[B]\r\nFlag=7\r\n");
    EXPECT_TRUE(par.AsBoolean());
}

// Each font attribute gets its own key, named ident__Name, Size, Style and Color. Bold plus
// strike-out stores 9, and a stored 6 reads as italic plus underline, which gives bits 1, 2, 4 and
// 8. A stored 20 reads back with none of them set, and with no Color key the colour is
// clWindowText.
TEST_F(ParamsTest, FontKeysAndStyleRule) {
    file.SetScriviSempre(true);
    TKrParFont par;
    par.SetCFGFile(&file);
    par.SetSection(QStringLiteral("Font"));
    par.SetIdent(QStringLiteral("Griglia"));
    QFont f(QStringLiteral("DejaVu Sans"), 11);
    f.setBold(true);
    f.setStrikeOut(true);
    par.SetFont(f, 0x0000FF);
    EXPECT_EQ(file.ReadSectionValues(QStringLiteral("Font")),
              (QStringList{QStringLiteral("Griglia__Name=DejaVu Sans"), QStringLiteral("Griglia__Size=11"),
                           QStringLiteral("Griglia__Style=9"), QStringLiteral("Griglia__Color=255")}));

    writeBytes(file.FileName(), "[Font]\r\nGriglia__Name=Courier\r\nGriglia__Size=14\r\n"
                                "Griglia__Style=20\r\n");
    const QFont read = par.Font();
    EXPECT_EQ(read.family(), QStringLiteral("Courier"));
    EXPECT_EQ(read.pointSize(), 14);
    EXPECT_FALSE(read.bold());
    EXPECT_FALSE(read.italic());
    EXPECT_FALSE(read.underline());
    EXPECT_FALSE(read.strikeOut());
    EXPECT_EQ(par.Color(), clWindowText);

    writeBytes(file.FileName(), "[Font]\r\nGriglia__Style=6\r\n");
    EXPECT_TRUE(par.Font().italic());
    EXPECT_TRUE(par.Font().underline());
    EXPECT_FALSE(par.Font().bold());
}

// Without a file a read fails with code 0. Setting and saving fail with code 301, whichever of the
// two calls raises.
TEST_F(ParamsTest, MissingFileGivesCodeZeroOnReadAnd301OnWrite) {
    TKrParString par;
    par.SetIdent(QStringLiteral("x"));
    try {
        par.Value();
        FAIL() << "no exception";
    } catch (const EKrError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File di configurazione non definito"));
        EXPECT_EQ(e.ErrorCode(), 0);
    }
    try {
        par.SetValue(QStringLiteral("v"));
        par.Save();
        FAIL() << "no exception";
    } catch (const EKrError& e) {
        EXPECT_EQ(e.ErrorCode(), 301);
    }
}

// The ident follows a rename only while it still equals the object name. Once set to something
// else it stays put.
TEST_F(ParamsTest, RenameCarriesIdentOnlyWhenItFollowedTheName) {
    TKrParString par;
    par.setObjectName(QStringLiteral("xpsVecchio"));
    par.SetIdent(QStringLiteral("xpsVecchio"));
    par.setObjectName(QStringLiteral("xpsNuovo"));
    EXPECT_EQ(par.Ident(), QStringLiteral("xpsNuovo"));
    par.SetIdent(QStringLiteral("Chiave"));
    par.setObjectName(QStringLiteral("xpsTerzo"));
    EXPECT_EQ(par.Ident(), QStringLiteral("Chiave"));
}

// A bare file name gains the program folder when the file is activated. Changing the name
// deactivates the file, and with SetExeDirectory(false) the name is kept as given.
TEST_F(ParamsTest, FileNameWithoutFolderTakesTheProgramFolder) {
    TKrINIFile ini;
    ini.SetFileName(QStringLiteral("solo.ini"));
    ini.SetActive(true);
    EXPECT_EQ(ini.FileName(), ExeFolder() + QStringLiteral("solo.ini"));
    ini.SetFileName(QStringLiteral("altro.ini"));
    EXPECT_FALSE(ini.Active());
    ini.SetExeDirectory(false);
    ini.SetActive(true);
    EXPECT_EQ(ini.FileName(), QStringLiteral("altro.ini"));
}

// Names are compared without case. An unknown name raises ERangeError with the name in the
// message.
TEST(GlobalValues, CaseInsensitiveAndUnknownNameRaises) {
    EXPECT_EQ(GetGlobalValue(QStringLiteral("imagedllname")).toString(), QStringLiteral("KrLCommon.rcc"));
    SetGlobalValue(QStringLiteral("MioValore"), 3);
    EXPECT_EQ(GetGlobalValue(QStringLiteral("MIOVALORE")).toInt(), 3);
    try {
        GetGlobalValue(QStringLiteral("Nessuno"));
        FAIL() << "no exception";
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Variabile inesistente (Nessuno)"));
    }
}

// The root comes from MainDir with a trailing slash added and is cached until KrResetRootFolder.
// LibFolder uses the lower-case folder that exists on disk, while EtcFolder, with no such folder
// present, is spelled ETC.
TEST(RootFolder, ReadFromTheRegistryFileAndCached) {
    krTestApp();
    QTemporaryDir dir;
    const QString registry = dir.filePath(QStringLiteral("registry.ini"));
    QDir(dir.path()).mkpath(QStringLiteral("scuola/lib"));
    writeBytes(registry,
               "[SOFTWARE\\CorvexLumbra]\r\nMainDir=" + dir.filePath(QStringLiteral("scuola")).toUtf8() + "\r\n");
    KrSetRegistryFile(registry);
    const QString root = dir.filePath(QStringLiteral("scuola/"));
    EXPECT_EQ(RootFolder(), root);
    EXPECT_EQ(LibFolder(), root + QStringLiteral("lib/")); // spelling found on disk
    EXPECT_EQ(EtcFolder(), root + QStringLiteral("ETC/"));
    writeBytes(registry, "[SOFTWARE\\CorvexLumbra]\r\nMainDir=/altro\r\n");
    EXPECT_EQ(RootFolder(), root);
    KrResetRootFolder();
    EXPECT_EQ(RootFolder(), QStringLiteral("/altro/"));

    // Without the value: the program's folder is not named BIN here, so the root is "/".
    QFile::remove(registry);
    KrResetRootFolder();
    EXPECT_EQ(RootFolder(), QStringLiteral("/"));
    // Restores the registry path so that later tests do not read this temporary file.
    KrSetRegistryFile(QStringLiteral("/etc/corvexlumbra/registry.ini"));
}

// Colours are stored with red in the low byte, so 0x0000FF is red. Names such as clTeal convert
// both ways, text that is neither a name nor a valid hex value gives clNone with ok false, and
// values that have a name come back as that name.
TEST(KrColor, ConvertsBothWays) {
    EXPECT_EQ(KrColorToQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(KrColorFromQColor(QColor(0x12, 0x34, 0x56)), 0x563412);
    bool ok = false;
    EXPECT_EQ(KrColorFromText(QStringLiteral("clTeal"), &ok), 0x808000);
    EXPECT_TRUE(ok);
    EXPECT_EQ(KrColorFromText(QStringLiteral("$00BBGGRR"), &ok), clNone);
    EXPECT_FALSE(ok);
    EXPECT_EQ(KrColorFromText(QStringLiteral("$80000008")), clWindowText);

    EXPECT_EQ(KrColorToText(0x00FFFF), QStringLiteral("clYellow"));
    EXPECT_EQ(KrColorToText(clWindowText), QStringLiteral("clWindowText"));
    EXPECT_EQ(KrColorToText(0x0A0B0C), QStringLiteral("$000A0B0C"));
    for (std::int32_t c : {0x123456, 0xFFFF00, static_cast<std::int32_t>(0x80000012u)})
        EXPECT_EQ(KrColorFromText(KrColorToText(c)), c);
}

} // namespace
