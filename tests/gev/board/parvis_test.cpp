// The visualisation settings: sections, defaults, colours, and the dialog's "OK", "Annulla"
// and "Applica" on a grid, with the settings file under a root folder of the test's own.
#include "boardgrid.h"

#include "framework/forms/KrExceptions.h"
#include "framework/params/KrColor.h"
#include "framework/params/KrProfileFile.h"
#include "framework/params/KrRootFolder.h"
#include "gev/board/dmdunParVis.h"
#include "gev/board/fmdunParVis.h"
#include "gev/classdata/dmdunDataSets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Answers font and colour choices from queues; an empty answer is a cancelled dialog. A font
// choice without a valid colour keeps the colour the dialog offered.
class ScriptedChooser : public KrChooser {
public:
    // Answers for Color, taken front first. A std::nullopt entry plays a cancelled colour dialog,
    // and so does an empty queue, because next() returns std::nullopt when there is nothing left.
    std::deque<std::optional<QColor>> colours;
    // Answers for FontAndColor, consumed the same way as colours. An entry whose colour is invalid
    // keeps the colour the dialog passed in.
    std::deque<std::optional<KrFontChoice>> fonts;
    // Every colour FontAndColor receives, in call order, so a test can check which stored colour
    // the dialog offered.
    QList<QColor> offeredFontColours;

    // The parent, starting colour and title are ignored; the answer depends only on what the test
    // queued.
    std::optional<QColor> Color(QWidget*, const QColor&, const QString&) override { return next(colours); }
    std::optional<KrFontChoice> FontAndColor(QWidget*, const QFont&, const QColor& color, const QString&) override {
        // The colour is recorded before the answer is popped, so a cancelled or unscripted choice
        // still logs what was offered.
        offeredFontColours << color;
        std::optional<KrFontChoice> answer = next(fonts);
        if (answer && !answer->color.isValid())
            answer->color = color;
        return answer;
    }

private:
    // An empty queue gives std::nullopt, the same as a cancel. A test that scripts too few answers
    // therefore sees a cancelled dialog instead of a crash.
    template <typename T> static std::optional<T> next(std::deque<std::optional<T>>& queue) {
        if (queue.empty())
            return std::nullopt;
        // The front is copied out before pop_front destroys it.
        auto answer = queue.front();
        queue.pop_front();
        return answer;
    }
};

// An installation root of its own, the process-wide colours restored afterwards.
struct Settings : ::testing::Test {
    // The grid the dialog tests open TfmdunParVis on. It is also constructed for the
    // settings-module tests, which do not use it.
    BoardGrid b;
    // Holds the registry file and the installation root; both vanish when the fixture is
    // destroyed.
    QTemporaryDir dir;
    // The three process-wide colours are captured at construction, before any ImpostaSezione in
    // the test can overwrite them. The destructor puts them back.
    const std::int32_t saved[3] = {ColoreInsufficienze, ColoreDebiti, ColoreTraccia};

    // Writes an ini-style registry whose MainDir points at dir/root and installs it. The settings
    // file then resolves to root/ETC/gevParVis.ini under the temporary folder; the root folder
    // itself is not created here.
    Settings() {
        const QString registry = dir.filePath(QStringLiteral("registry.ini"));
        QFile f(registry);
        // A failed open is reported, but the fixture goes on and the test still runs.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The path goes in as UTF-8 bytes after "MainDir=", with CRLF line ends.
        f.write("[SOFTWARE\\CorvexLumbra]\r\nMainDir=" + dir.filePath(QStringLiteral("root")).toUtf8() + "\r\n");
        f.close();
        // The registry file is a process-wide setting, so it affects every object that resolves
        // the root from now on.
        KrSetRegistryFile(registry);
    }
    // Restores the fixed registry path and the three colours, so the next test starts from the
    // same global state whatever this one changed.
    ~Settings() override {
        KrSetRegistryFile(QStringLiteral("/etc/corvexlumbra/registry.ini"));
        ColoreInsufficienze = saved[0];
        ColoreDebiti = saved[1];
        ColoreTraccia = saved[2];
    }

    // Where the settings module is expected to read and write, derived from the MainDir written in
    // the constructor.
    QString iniPath() const { return dir.filePath(QStringLiteral("root/ETC/gevParVis.ini")); }
    // Each call opens a fresh KrProfileFile on the path. Tests that write several keys keep one in
    // a local.
    KrProfileFile ini() const { return KrProfileFile(iniPath()); }
};

// --- The settings module -------------------------------------------------------------------

TEST_F(Settings, TheFileIsUnderTheRootsEtcFolder) {
    // Constructing the module alone is enough to resolve the file name from the registry.
    TdmdunParVis pv;
    EXPECT_EQ(pv.xifParVis->FileName(), iniPath());
    // ScriviSempre is expected to be on for this settings file.
    EXPECT_TRUE(pv.xifParVis->ScriviSempre());
}

// No file exists, so every section falls back to its defaults. Only FCol and Col differ by data
// kind and layout.
TEST_F(Settings, DefaultsWithNoFileByKindAndLayout) {
    TdmdunParVis pv;
    // Each case gives kind, layout and the expected FCol and Col. For example, {6, 1, 80, 55}
    // means section "6_1" gives FCol 80 and Col 55.
    const struct {
        int kind, layout, fcol, col;
    } cases[] = {
        {0, 0, 200, 20},  {4, 0, 200, 20},  {2, 1, 200, 70},  {5, 0, 200, 20}, {5, 1, 200, 120},
        {6, 0, 200, 60},  {6, 1, 80, 55},   {7, 0, 200, 50},  {7, 1, 200, 60}, {8, 0, 200, 400},
        {8, 1, 200, 400}, {9, 0, 200, 300}, {9, 1, 200, 300},
    };
    // One object is switched through all sections. Each ImpostaSezione reloads its values, so a
    // section's defaults never carry over from the previous one.
    for (const auto& c : cases) {
        pv.ImpostaSezione(TdunTipoDati(c.kind), c.layout);
        // The section name is "<kind>_<layout>"; kind 8 with layout 1 gives "8_1".
        const QString where = QStringLiteral("%1_%2").arg(c.kind).arg(c.layout);
        EXPECT_EQ(pv.Sezione(), where);
        EXPECT_EQ(pv.xpiFCol->AsInteger(), c.fcol) << where.toStdString();
        EXPECT_EQ(pv.xpiCol->AsInteger(), c.col) << where.toStdString();
        // From here on, the defaults are the same in every section of the table.
        EXPECT_EQ(pv.xpiRow->AsInteger(), 18);
        EXPECT_TRUE(pv.xpbScorr->AsBoolean());
        EXPECT_EQ(pv.xpiDesMat->AsInteger(), 1);
        EXPECT_EQ(pv.xpiDesCmp->AsInteger(), 1);
        for (TKrParBool* flag : {pv.xpbEvRowCol, pv.xpbEvInsuff, pv.xpbEvContr, pv.xpbEvMatDeb})
            EXPECT_FALSE(flag->AsBoolean());
        EXPECT_EQ(pv.xpfFont->Font().family(), QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(pv.xpfFont->Font().pointSize(), 8);
        EXPECT_EQ(pv.xpfFont->Color(), clWindowText);
    }
    // After the last selection the global colours hold the file-less defaults clRed, clYellow and
    // clAqua.
    EXPECT_EQ(ColoreInsufficienze, KrColorFromText(QStringLiteral("clRed")));
    EXPECT_EQ(ColoreDebiti, KrColorFromText(QStringLiteral("clYellow")));
    EXPECT_EQ(ColoreTraccia, KrColorFromText(QStringLiteral("clAqua")));
    // Only a write creates the file (see the OK test); selecting sections with no file leaves the
    // disk untouched.
    EXPECT_FALSE(QFile::exists(iniPath())); // reading creates nothing
}

// Colour keys accept both a "$" hex form and a colour name. Keys missing from a section take their
// default again at each selection.
TEST_F(Settings, ColoursAreReloadedFromEachSelectedSection) {
    KrProfileFile f = ini();
    f.WriteString(QStringLiteral("0_0"), QStringLiteral("ColorInsuf"), QStringLiteral("$00123456"));
    f.WriteString(QStringLiteral("0_0"), QStringLiteral("ColorTraccia"), QStringLiteral("clLime"));
    TdmdunParVis pv;
    pv.ImpostaSezione(TdunTipoDati(0), 0);
    // "$00123456" reads as the integer 0x123456. ColorDebiti was never written, so it is the
    // clYellow default, 0x00FFFF.
    EXPECT_EQ(ColoreInsufficienze, 0x123456);
    EXPECT_EQ(ColoreDebiti, 0x00FFFF);
    EXPECT_EQ(ColoreTraccia, 0x00FF00);
    // Section 1_0 has no keys, so both colours return to their defaults (clRed 0x0000FF, clAqua
    // 0xFFFF00) instead of keeping what 0_0 set.
    pv.ImpostaSezione(TdunTipoDati(1), 0);
    EXPECT_EQ(ColoreInsufficienze, 0x0000FF);
    EXPECT_EQ(ColoreTraccia, 0xFFFF00);
}

// A colour value that is neither a known name nor the hex form raises EKrError when its section is
// selected.
TEST_F(Settings, AColourTextThatNamesNoColourIsAnError) {
    ini().WriteString(QStringLiteral("7_0"), QStringLiteral("ColorDebiti"), QStringLiteral("giallino"));
    TdmdunParVis pv;
    try {
        pv.ImpostaSezione(TdunTipoDati(7), 0);
        // Reached only if ImpostaSezione did not throw.
        FAIL() << "no error";
    } catch (const EKrError& e) {
        // The message must name both the bad value and the key, so the wrong line of the file can
        // be found.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("giallino")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("ColorDebiti")));
    }
}

// The class data module creates the settings as its own child, bound to the same file.
TEST_F(Settings, TheClassDataModuleOwnsTheSettings) {
    TdmdunDataSets ds;
    ASSERT_NE(ds.dmdunParVis, nullptr);
    EXPECT_EQ(ds.dmdunParVis->parent(), &ds);
    EXPECT_EQ(ds.dmdunParVis->xifParVis->FileName(), iniPath());
}

// --- The dialog ----------------------------------------------------------------------------

struct Dialog : Settings {
    // The settings object every dialog in these tests edits. Whether it is bound to the grid's
    // section is checked through the values the dialog shows.
    TdmdunParVis pv;
    // Ownership passes to KrSetChooser on the next line. The raw pointer stays usable for
    // scripting answers while that chooser is installed.
    ScriptedChooser* chooser = new ScriptedChooser;
    // Must be declared after chooser, because its initialiser uses it. It keeps whatever chooser
    // was installed before, so the destructor can reinstall it.
    std::unique_ptr<KrChooser> previousChooser = KrSetChooser(std::unique_ptr<KrChooser>(chooser));

    // Fills the grid as a tdVoti board. The dialog tests treat its section as "0_0".
    Dialog() { b.classBoard(tdVoti, 4, 3, 2); }
    // Reinstalls the previous chooser, ending the scripted one's turn as the process-wide chooser.
    ~Dialog() override { KrSetChooser(std::move(previousChooser)); }

    // Opens the dialog on the grid, not modally: the test clicks its buttons.
    QPointer<TfmdunParVis> open(bool annoFinale = false, bool previous = false) {
        // The dialog is parented to the grid and shown without exec(), so the call returns at
        // once. The QPointer goes null when the dialog deletes itself.
        auto* d = new TfmdunParVis(&b.grid, pv, annoFinale, previous);
        d->show();
        return d;
    }
};

// Keys go in section 0_0, which the grid uses. 1_0 gets a different Col to show that another
// section is not read.
TEST_F(Dialog, OpensOnTheGridsSectionWithApplicaDisabled) {
    KrProfileFile f = ini();
    f.WriteInteger(QStringLiteral("0_0"), QStringLiteral("Col"), 31);
    f.WriteBool(QStringLiteral("0_0"), QStringLiteral("Scorr"), false);
    f.WriteInteger(QStringLiteral("0_0"), QStringLiteral("DesMat"), 2);
    f.WriteBool(QStringLiteral("0_0"), QStringLiteral("EvInsuff"), true);
    f.WriteInteger(QStringLiteral("1_0"), QStringLiteral("Col"), 44);
    QPointer<TfmdunParVis> d = open(true, false);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Parametri visualizzazione"));
    EXPECT_EQ(d->seFCol->value(), 200);
    // 31 comes from the file, FCol and Row are defaults, and Scorr=false shows as the vertical
    // radio button.
    EXPECT_EQ(d->seCol->value(), 31);
    EXPECT_EQ(d->seRow->value(), 18);
    EXPECT_TRUE(d->rbVerticale->isChecked());
    // DesMat=2 shows as the combo entry "Descrizione " (with the trailing space). DesCmp keeps its
    // default 1 and shows the same text.
    EXPECT_EQ(d->cbDesMat->currentText(), QStringLiteral("Descrizione "));
    EXPECT_EQ(d->cbDesCmp->currentText(), QStringLiteral("Descrizione "));
    EXPECT_TRUE(d->cbEvInsuff->isChecked());
    // These two check boxes follow the annoFinale and previous arguments of the constructor, not
    // the file.
    EXPECT_TRUE(d->cbAnnoFinale->isChecked());
    EXPECT_FALSE(d->cbCreditiPrecedenti->isChecked());
    // Apply stays disabled until the user changes something; one click on a check box is enough to
    // enable it.
    EXPECT_FALSE(d->bbApply->isEnabled());
    QTest::mouseClick(d->cbEvRowCol, Qt::LeftButton);
    EXPECT_TRUE(d->bbApply->isEnabled());
    d->close();
}

// Each case gives kind, layout and whether the components, insufficient, contrast and debts
// controls are enabled. The label of the components combo follows the combo.
TEST_F(Dialog, ControlsAreEnabledByDataKindAndLayout) {
    const struct {
        int kind, layout;
        bool components, insufficient, contrast, debts;
    } cases[] = {
        {0, 0, true, true, true, false},    {1, 0, true, true, false, false},  {2, 1, true, true, false, false},
        {3, 0, false, false, false, false}, {7, 0, false, false, false, true}, {7, 1, false, false, false, false},
    };
    for (const auto& c : cases) {
        // The dialog reads the kind and layout from the grid when it opens, so each case sets them
        // before open().
        b.grid.SetTipoDati(TdunTipoDati(c.kind));
        b.grid.SetTipoCar(c.layout);
        QPointer<TfmdunParVis> d = open();
        EXPECT_EQ(d->cbDesCmp->isEnabled(), c.components) << c.kind << '_' << c.layout;
        EXPECT_EQ(d->laDesCmp->isEnabled(), c.components);
        EXPECT_EQ(d->cbEvInsuff->isEnabled(), c.insufficient);
        EXPECT_EQ(d->cbEvContr->isEnabled(), c.contrast);
        EXPECT_EQ(d->cbEvMatDeb->isEnabled(), c.debts);
        d->close();
    }
}

// All three size boxes are limited to 10 to 400. Values from the file are clamped when shown: FCol
// 5 becomes 10 and Row 900 becomes 400.
TEST_F(Dialog, SizesStayBetweenTenAndFourHundred) {
    ini().WriteInteger(QStringLiteral("0_0"), QStringLiteral("FCol"), 5);
    ini().WriteInteger(QStringLiteral("0_0"), QStringLiteral("Row"), 900);
    QPointer<TfmdunParVis> d = open();
    EXPECT_EQ(d->seFCol->value(), 10);
    EXPECT_EQ(d->seRow->value(), 400);
    d->seFCol->setFocus();
    // At the limits, arrow keys do nothing. Col starts at its default 20, so one step up gives 21.
    QTest::keyClick(d->seFCol, Qt::Key_Down);
    EXPECT_EQ(d->seFCol->value(), 10);
    QTest::keyClick(d->seRow, Qt::Key_Up);
    EXPECT_EQ(d->seRow->value(), 400);
    QTest::keyClick(d->seCol, Qt::Key_Up);
    EXPECT_EQ(d->seCol->value(), 21);
    // Apply is disabled here so the check after the loop proves that typing alone enables it
    // again.
    d->bbApply->setEnabled(false);
    // Numbers may be typed too; one outside the range goes to the nearest end when the box
    // is left.
    const struct {
        const char* typed;
        int value;
    } typing[] = {{"35", 35}, {"5", 10}, {"399", 399}, {"0", 10}};
    for (const auto& t : typing) {
        // The spin box's own line edit, where typed digits go.
        QLineEdit* edit = d->seCol->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(t.typed));
        // A focus-out event is sent straight to the box, so the typed text is committed without
        // depending on window focus. "5" and "0" are below the range and become 10.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(d->seCol, &out);
        EXPECT_EQ(d->seCol->value(), t.value) << t.typed;
    }
    EXPECT_TRUE(d->bbApply->isEnabled());
    // setValue clamps too: 9 becomes 10 and 401 becomes 400.
    for (QSpinBox* box : {d->seFCol, d->seCol, d->seRow}) {
        box->setValue(9);
        EXPECT_EQ(box->value(), 10);
        box->setValue(401);
        EXPECT_EQ(box->value(), 400);
    }
    d->close();
}

// Apply pushes every setting to the grid and emits Applied. Cancel afterwards only closes; it
// neither undoes the grid nor writes the file.
TEST_F(Dialog, ApplicaThenAnnullaKeepsTheLookOnTheGridAndWritesNothing) {
    // A cell text that re-applying is expected to replace with the grid's own header text.
    b.grid.SetCells(1, 0, QStringLiteral("vecchio"));
    QPointer<TfmdunParVis> d = open();
    int applied = 0;
    QObject::connect(d, &TfmdunParVis::Applied, [&] { ++applied; });
    d->seCol->setValue(35);
    d->seRow->setValue(22);
    d->rbVerticale->click();
    d->cbDesMat->setCurrentIndex(2);
    d->cbEvRowCol->click();
    d->cbEvContr->click();
    ASSERT_TRUE(d->bbApply->isEnabled());
    d->bbApply->click();
    // A successful Apply disables itself until the next change.
    EXPECT_FALSE(d->bbApply->isEnabled());
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(d->Contrasto());
    d->bbCancel->click();
    // The dialog deletes itself later. Processing the posted deletions lets the QPointer go null
    // before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull()); // freed when closed

    // Col 35 reaches the data columns, for example column 4. The name column keeps the FCol
    // default 200. The vertical choice turns off horizontal scrolling.
    EXPECT_EQ(b.grid.nColDim(), 35);
    EXPECT_EQ(b.grid.ColWidths(4), 35);
    EXPECT_EQ(b.grid.nNomeDim(), 200);
    EXPECT_EQ(b.grid.RowHeights(0), 22);
    EXPECT_FALSE(b.grid.ScorrOrizz());
    EXPECT_TRUE(b.grid.EvRowCol());
    EXPECT_EQ(b.grid.Cells(1, 0), QStringLiteral("Materia 1"));
    EXPECT_FALSE(QFile::exists(iniPath()));

    // A fresh dialog reads the file, which was never written, so it shows the defaults again: Col
    // 20 and the horizontal layout.
    QPointer<TfmdunParVis> again = open(); // shows what is stored, not what was applied
    EXPECT_EQ(again->seCol->value(), 20);
    EXPECT_TRUE(again->rbOrizzontale->isChecked());
    again->close();
}

// OK writes the complete 0_0 section, defaults included, and leaves the other sections as they
// were.
TEST_F(Dialog, OkWritesEveryKeyOfItsOwnSectionOnly) {
    KrProfileFile f = ini();
    f.WriteInteger(QStringLiteral("1_0"), QStringLiteral("Col"), 44);
    f.WriteString(QStringLiteral("1_0"), QStringLiteral("ColorInsuf"), QStringLiteral("clBlue"));
    const QStringList otherBefore = f.ReadSectionValues(QStringLiteral("1_0"));
    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSize(11);
    chosen.setBold(true);
    // An invalid colour in the scripted font answer makes ScriptedChooser substitute the offered
    // one, so Font__Color stays clWindowText.
    chooser->fonts.push_back(KrFontChoice{chosen, QColor()}); // the colour stays as it was
    // Consumed by the click on bbInsuf below.
    chooser->colours.push_back(QColor(0x12, 0x34, 0x56));

    QPointer<TfmdunParVis> d = open();
    int applied = 0;
    QObject::connect(d, &TfmdunParVis::Applied, [&] { ++applied; });
    d->seFCol->setValue(120);
    d->bbFont->click();
    d->bbInsuf->click();
    d->bbOk->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());
    // The font and colour choices enable Apply, and OK runs Apply before writing, so Applied fires
    // twice.
    EXPECT_EQ(applied, 2); // OK applies, then presses "Applica" once more

    // 1_0 existed before, and 0_0 is added after it.
    EXPECT_EQ(f.ReadSections(), (QStringList{"1_0", "0_0"}));
    EXPECT_EQ(f.ReadSectionValues(QStringLiteral("1_0")), otherBefore);
    // QColor(0x12, 0x34, 0x56) is stored as "$00563412", with red in the lowest byte; that matches
    // clYellow reading as 0x00FFFF. Bold gives Font__Style=1.
    EXPECT_EQ(f.ReadSectionValues(QStringLiteral("0_0")),
              (QStringList{"FCol=120", "Col=20", "Row=18", "Scorr=1", "DesMat=1", "DesCmp=1", "EvRowCol=0",
                           "EvInsuff=0", "EvContr=0", "EvMatDeb=0", "ColorInsuf=$00563412", "ColorDebiti=clYellow",
                           "ColorTraccia=clAqua", "Font__Name=DejaVu Sans", "Font__Size=11", "Font__Style=1",
                           QStringLiteral("Font__Color=%1").arg(clWindowText)}));
    EXPECT_EQ(b.grid.nNomeDim(), 120);
    EXPECT_EQ(b.grid.font().family(), QStringLiteral("DejaVu Sans"));

    // The new colour reaches the boards at the next selection of the section.
    EXPECT_NE(ColoreInsufficienze, 0x563412);
    pv.ImpostaSezione(TdunTipoDati(0), 0);
    EXPECT_EQ(ColoreInsufficienze, 0x563412);
}

// The stored Font__Color is what the font dialog is offered. The colour chosen there goes to the
// grid on Apply and to the file as an integer on OK.
TEST_F(Dialog, TheFontComesWithItsColour) {
    ini().WriteInteger(QStringLiteral("0_0"), QStringLiteral("Font__Color"), 0x00FF00); // lime
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSize(12);
    chooser->fonts.push_back(KrFontChoice{chosen, QColor(0x12, 0x34, 0x56)});
    QPointer<TfmdunParVis> d = open();
    d->bbFont->click();
    ASSERT_EQ(chooser->offeredFontColours.size(), 1);
    // 0x00FF00 has the same value in either byte order, so the stored integer equals Qt::green.
    EXPECT_EQ(chooser->offeredFontColours[0], QColor(Qt::green)); // the stored colour is offered
    EXPECT_TRUE(d->bbApply->isEnabled());
    d->bbApply->click();
    EXPECT_EQ(b.grid.FontColor(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(b.grid.font().family(), QStringLiteral("DejaVu Serif"));
    d->bbOk->click();
    // The chosen QColor(0x12, 0x34, 0x56) is stored as 0x563412, in the same byte order as the "$"
    // form.
    EXPECT_EQ(ini().ReadInteger(QStringLiteral("0_0"), QStringLiteral("Font__Color"), 0), 0x563412);

    // A cancelled choice changes nothing.
    chooser->fonts.push_back(std::nullopt);
    // This dialog reads the file just written by OK, so it starts from 0x563412.
    QPointer<TfmdunParVis> again = open();
    again->bbFont->click();
    // The cancelled answer keeps the colour already shown and leaves Apply disabled.
    EXPECT_EQ(again->FontColor(), 0x563412);
    EXPECT_FALSE(again->bbApply->isEnabled());
    again->close();
}

// Colours are applied to the grid only when Apply is pressed, as a TdunColori triple of
// insufficient, debts and trace. Debts keeps its default 0x00FFFF.
TEST_F(Dialog, ColoursAreAppliedToTheGridWithTheRest) {
    QPointer<TfmdunParVis> d = open();
    chooser->colours.push_back(QColor(Qt::blue));
    d->bbInsuf->click();
    EXPECT_TRUE(d->bbApply->isEnabled());
    chooser->colours.push_back(QColor(Qt::magenta));
    d->bbTraccia->click();
    d->bbApply->click();
    EXPECT_EQ(b.grid.Colori(), (TdunColori{KrColorFromQColor(Qt::blue), 0x00FFFF, KrColorFromQColor(Qt::magenta)}));
    // Makes cell (1, 2) an insufficient grade, so highlighting shows it in the applied
    // insufficient colour.
    b.vot(1, 2).sValSDesc = QStringLiteral("4");
    b.vot(1, 2).bValSuff = false;
    b.grid.SetEvInsuff(true);
    EXPECT_EQ(b.grid.CellColors(1, 2).background, QColor(Qt::blue));
    d->bbCancel->click();
    EXPECT_FALSE(QFile::exists(iniPath())); // applied, not stored
}

// A cancelled colour choice changes neither the sample's background nor the dialog's colour, and
// does not enable Apply. A later accepted choice updates the sample.
TEST_F(Dialog, ACancelledColourDialogLeavesTheSample) {
    chooser->colours.push_back(std::nullopt);
    QPointer<TfmdunParVis> d = open();
    const QColor before = d->shDebiti->palette().color(QPalette::Window);
    d->bbDebiti->click();
    EXPECT_EQ(d->shDebiti->palette().color(QPalette::Window), before);
    EXPECT_EQ(d->ColorDebiti(), 0x00FFFF);
    EXPECT_FALSE(d->bbApply->isEnabled());
    chooser->colours.push_back(QColor(Qt::magenta));
    d->bbDebiti->click();
    EXPECT_EQ(d->shDebiti->palette().color(QPalette::Window), QColor(Qt::magenta));
    d->close();
}

// Contrasto and MaterieConDebito return std::nullopt for a kind and layout whose dialog does not
// offer that switch. Stored keys are then ignored.
TEST_F(Dialog, TheWindowSwitchesComeOnlyFromThePagesThatOfferThem) {
    // Each key is set in a section the table also reaches, so a stored true that comes back as
    // std::nullopt shows it was ignored.
    ini().WriteBool(QStringLiteral("1_0"), QStringLiteral("EvContr"), true);
    ini().WriteBool(QStringLiteral("0_0"), QStringLiteral("EvMatDeb"), true);
    ini().WriteBool(QStringLiteral("7_0"), QStringLiteral("EvMatDeb"), true);
    const struct {
        int kind, layout;
        std::optional<bool> contrast, debts;
    } cases[] = {
        {tdVoti, tcClasse, false, std::nullopt},           {tdVotiProposti, tcClasse, std::nullopt, std::nullopt},
        {tdAssenze, tcClasse, std::nullopt, std::nullopt}, {tdDebiti, tcClasse, std::nullopt, true},
        {tdDebiti, tcAlunno, std::nullopt, std::nullopt},  {tdVoti, tcAlunno, false, std::nullopt},
    };
    for (const auto& c : cases) {
        b.grid.SetTipoDati(TdunTipoDati(c.kind));
        b.grid.SetTipoCar(c.layout);
        QPointer<TfmdunParVis> d = open();
        // Any change, so that Apply is enabled and can be clicked.
        d->seRow->setValue(25);
        d->bbApply->click();
        EXPECT_EQ(d->Contrasto(), c.contrast) << c.kind << '_' << c.layout;
        EXPECT_EQ(d->MaterieConDebito(), c.debts) << c.kind << '_' << c.layout;
        d->close();
    }
}

// After Apply, the annoFinale box is disabled for tdVoti and stays enabled for tdVotiProposti.
// Both kinds still report the values that were applied.
TEST_F(Dialog, AnnoFinaleLocksAfterApplyingToTheClassGradesPageOnly) {
    for (int kind : {int(tdVoti), int(tdVotiProposti)}) {
        b.grid.SetTipoDati(TdunTipoDati(kind));
        QPointer<TfmdunParVis> d = open(false, false);
        d->cbAnnoFinale->click();
        d->cbCreditiPrecedenti->click();
        d->seRow->setValue(20);
        d->bbApply->click();
        EXPECT_TRUE(d->AnnoFinale());
        EXPECT_TRUE(d->CreditiPrecedenti());
        EXPECT_EQ(d->cbAnnoFinale->isEnabled(), kind != tdVoti) << kind;
        d->close();
    }
}

} // namespace
