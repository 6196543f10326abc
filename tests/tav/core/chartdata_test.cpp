// The charts' data and the name a chart is exported under.
#include "tav/core/chartdata.h"

#include <gtest/gtest.h>

using namespace tav;

namespace {

// Sets only sex, the two averages and the outcome; every other field keeps its default.
GeneralRow row(const char* sex, std::optional<double> vot, std::optional<double> vtp, const char* outcome = "") {
    GeneralRow r;
    r.sSexLDesc = QString::fromUtf8(sex);
    r.fMediaVot = vot;
    r.fMediaVtp = vtp;
    r.sEsito = QString::fromUtf8(outcome);
    return r;
}

SubjectRow subject(const char* name, std::optional<double> vot, bool nc = false) {
    SubjectRow r;
    r.sMatLDesc = QString::fromUtf8(name);
    r.fMediaVot = vot;
    r.NC = nc;
    return r;
}

} // namespace

TEST(ChartData, MeansOfBoysAndGirls) {
    // Boys' assigned mean is (6 + 8) / 2 = 7. Their proposed mean is 7, because the second boy has
    // no proposed value and is left out. The row with blank sex counts for neither group.
    const SexMeans m = sexMeans({row("M", 6, 7), row("M", 8, std::nullopt), row("F", 9, 8.5), row("", 1, 1)});
    EXPECT_DOUBLE_EQ(m.boysVot, 7);
    EXPECT_DOUBLE_EQ(m.boysVtp, 7);
    EXPECT_DOUBLE_EQ(m.girlsVot, 9);
    EXPECT_DOUBLE_EQ(m.girlsVtp, 8.5);
    // With no girls, their means come out as 0.
    const SexMeans none = sexMeans({row("M", 6, 6)});
    EXPECT_DOUBLE_EQ(none.girlsVot, 0);
    EXPECT_DOUBLE_EQ(none.girlsVtp, 0);
}

TEST(ChartData, OutcomeSlices) {
    using Slices = QList<QPair<QString, int>>;
    // A blank outcome becomes the slice "Non presente". Each slice carries its count: one NON
    // AMMESSO, two AMMESSO and one blank.
    EXPECT_EQ(outcomeSlices({row("M", 6, 6, "NON AMMESSO"), row("M", 6, 6, "AMMESSO"), row("F", 6, 6, "AMMESSO"),
                             row("F", 6, 6, "")}),
              Slices({{"Non presente", 1}, {"AMMESSO", 2}, {"NON AMMESSO", 1}}));
    // When every outcome is blank, there are no slices at all.
    EXPECT_TRUE(outcomeSlices({row("M", 6, 6), row("F", 6, 6)}).isEmpty());
    EXPECT_TRUE(outcomeSlices({}).isEmpty());
}

TEST(ChartData, SubjectMeansLeaveOutReligionConductAndUnclassified) {
    using Means = QList<QPair<QString, double>>;
    // Left out are the unclassified Storia row with 2, Religione and CONDOTTA in any letter case,
    // and the unclassified Latino row without a value. The rest are averaged per subject and
    // listed from the highest mean down.
    const Means got =
        subjectMeans({subject("Storia", 6), subject("Storia", 7.25), subject("Storia", 2, true),
                      subject("Religione", 10), subject("CONDOTTA", 10), subject("Arte", 8), subject("Fisica", 6.625),
                      subject("Latino", std::nullopt, true), subject("Chimica", 6.63)});
    // Storia (6 + 7,25) / 2 = 6,625 rounds to the even 6,62, as Fisica; equal values in
    // descending order of name.
    EXPECT_EQ(got, Means({{"Arte", 8}, {"Chimica", 6.63}, {"Storia", 6.62}, {"Fisica", 6.62}}));
}

TEST(ChartData, ExportName) {
    struct Case {
        QString line1, line2, name;
    };
    // Each name is line1, "--", line2. Slashes and backslashes become "-". Control characters are
    // dropped. An empty line2 gives no name at all. ".." is kept. The result is cut to 120
    // characters.
    const Case cases[] = {
        {"Grafico del quadro generale", "Materie / Media", "Grafico del quadro generale--Materie - Media"},
        {"Grafico", "a\\b/c", "Grafico--a-b-c"},
        {"Grafico", "Tab\tand\nnew\x01line", "Grafico--Tabandnewline"},
        {"Grafico", "", ""},
        {"", "..", "--.."},
        {QString(200, QLatin1Char('x')), "y", QString(120, QLatin1Char('x'))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chartExportName(c.line1, c.line2), c.name) << c.line2.toStdString();
}
