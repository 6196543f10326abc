// Reading a typed text as a level of a scale.
#include "gev/board/levelcodes.h"

#include <gtest/gtest.h>

namespace {

// Each scale is a list of codes, and a match is reported as an index into it.
const QStringList kDecimi{"4", "4½", "5-", "5", "5½", "6", "6½", "7-", "7", "10"};
const QStringList kProposte{"6", "6+", "7/8", "7"};
const QStringList kTassonomie{"SC", "SU", "BU", "OT"};
const QStringList kLettere{"A", "B"};
// Two levels that read the same once case and decimal comma are set aside.
const QStringList kAmbigui{"Bu", "BU", "6.5", "6½"};

struct Case {
    const char* name;
    // nullptr stands for an empty scale.
    const QStringList* scale;
    const char* typed;
    const char* level; // nullptr: refused
};

// A half can be typed as ½, as ,5 or .5, or as 1/2 after a blank, but only where the scale has
// that level, so 7,5 finds no 7½. Case is ignored for letters, but only whole codes match, so B is
// refused. When two levels read the same (Bu and BU, 6.5 and 6½), a loose match is refused and
// only the exact code chooses.
const Case kCases[] = {
    {"ExactCode", &kDecimi, "6", "6"},
    {"ExactCodeWithBlanks", &kDecimi, " 6 ", "6"},
    {"HalfAsItIsShown", &kDecimi, "6½", "6½"},
    {"HalfWithComma", &kDecimi, "6,5", "6½"},
    {"HalfWithPoint", &kDecimi, "6.5", "6½"},
    {"HalfAsAFraction", &kDecimi, "6 1/2", "6½"},
    {"HalfAsAFractionWithMoreBlanks", &kDecimi, "6   1/2 ", "6½"},
    {"HalfSymbolAfterABlank", &kDecimi, "6 ½", "6½"},
    {"FractionWithoutBlankIsNotAHalf", &kDecimi, "61/2", nullptr},
    {"HalfOfALevelWithoutOne", &kDecimi, "7,5", nullptr},
    {"MinusLevel", &kDecimi, "7-", "7-"},
    {"NotALevel", &kDecimi, "11", nullptr},
    {"Blank", &kDecimi, "  ", nullptr},
    {"PlusLevel", &kProposte, "6+", "6+"},
    {"SlashLevel", &kProposte, "7/8", "7/8"},
    {"SlashLevelIsNotAHalf", &kProposte, "7 1/2", nullptr},
    {"LowerCase", &kTassonomie, "bu", "BU"},
    {"MixedCase", &kTassonomie, "oT", "OT"},
    {"LowerCaseLetter", &kLettere, "a", "A"},
    {"UpperCase", &kTassonomie, "BU", "BU"},
    {"PrefixIsNotALevel", &kTassonomie, "B", nullptr},
    {"TwoLevelsInEitherCaseAreAmbiguous", &kAmbigui, "bu", nullptr},
    {"ExactCodeWinsOverTheAmbiguity", &kAmbigui, "Bu", "Bu"},
    {"TwoHalvesAreAmbiguous", &kAmbigui, "6,5", nullptr},
    {"ExactHalfWinsOverTheAmbiguity", &kAmbigui, "6½", "6½"},
    {"EmptyScale", nullptr, "6", nullptr},
};

class LevelCodes : public ::testing::TestWithParam<Case> {};

TEST_P(LevelCodes, TypedTextStandsForOneLevelOrNone) {
    const Case& c = GetParam();
    const QStringList scale = c.scale ? *c.scale : QStringList();
    // An index into scale, or -1.
    const int i = board::MatchLevelCode(QString::fromUtf8(c.typed), scale);
    if (!c.level) {
        EXPECT_EQ(i, -1);
        return;
    }
    ASSERT_GE(i, 0);
    // Compared by text, so the check does not depend on where the level sits in the list.
    EXPECT_EQ(scale[i], QString::fromUtf8(c.level));
}

INSTANTIATE_TEST_SUITE_P(Board, LevelCodes, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
