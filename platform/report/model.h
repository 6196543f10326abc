#pragma once

#include "platform/report/expr.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace rpt {

enum class Align { Left, Center, Right };

struct TextStyle {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Align align = Align::Left;
    QColor color = Qt::black;

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// One thing drawn in a band. Coordinates are millimetres from the band's top left corner.
struct Item {
    enum class Kind { Text, Line, Rect, Image };
    Kind kind = Kind::Text;
    QString name;
    QRectF rect;          // Line: from topLeft to bottomRight
    TextTemplate text;    // Text
    TextStyle style;      // Text
    bool canGrow = false; // Text: grows downwards to show every line
    bool wordWrap = true; // Text
    bool border = false;  // Text, Rect: a frame around
    TextTemplate fill;    // Text, Rect: colour name or #rrggbb; empty for none
    QColor stroke = Qt::black;
    double strokeWidth = 0.2; // millimetres
    QString imageFile;        // Image: absolute path, resolved at load
    QImage image;             // Image: decoded once, at load
    int line = 0;
};

enum class BandKind {
    PageHeader,
    PageFooter,
    Title,   // report header, once at the start
    Summary, // report footer, once at the end
    Header,  // column header of a data section; may repeat on every page
    Footer,  // footer of a data section
    GroupHeader,
    GroupFooter,
    Data,        // one instance per row of a data set
    NoData,      // in place of the rows when the data set has none
    Child,       // a free band of the body
    CrossHeader, // made by cross tables
    CrossRow,
};

QString bandKindName(BandKind kind);

struct Band {
    BandKind kind = BandKind::Data;
    QString name;
    double height = 0;
    bool canSplit = false;          // may be cut between two pages at a line boundary
    bool startNewPage = false;      // starts on a new page
    bool newPageAfter = false;      // the next band starts on a new page
    bool repeat = false;            // headers: printed again at the top of every page
    bool keepWithNext = false;      // headers: never the last thing of a page
    bool onFirstPage = true;        // page header/footer
    bool restartPageNumber = false; // body bands: starts a page numbered 1 (a run of its own)
    std::unique_ptr<Node> printWhen;
    std::vector<Item> items;
    int line = 0;
};

struct DataSection;

struct Group {
    QString name;
    std::unique_ptr<Node> key;
    std::optional<Band> header;
    std::optional<Band> footer;
    int line = 0;
};

struct CrossTab {
    QString dataSet;
    std::unique_ptr<Node> where;
    std::unique_ptr<Node> rowKey, rowTitle, columnKey, columnTitle, value;
    TextTemplate corner;
    double rowHeaderWidth = 40;
    double columnWidth = 15;
    double rowHeight = 5;
    double headerHeight = 10;
    TextStyle style;
    int line = 0;
};

// A piece of the body: a free band, a data section or a cross table.
struct Section {
    enum class Kind { Band, Data, Cross };
    Kind kind = Kind::Band;
    QString name;
    std::optional<Band> band;          // Band
    std::unique_ptr<DataSection> data; // Data
    std::unique_ptr<CrossTab> cross;   // Cross
    int line = 0;
};

struct DataSection {
    QString dataSet;
    std::unique_ptr<Node> where; // rows for which it is false are skipped
    std::optional<Band> header;
    std::optional<Band> footer;
    std::optional<Band> noData;
    std::vector<Group> groups;
    Band band;
    std::vector<Section> details; // nested detail sections, any depth
};

// SUM/COUNT/AVG/MIN/MAX of one template: the rows of `section` feed it; it starts again
// with each run of the section, or with each group when it belongs to a group footer.
struct AggregateSlot {
    Node::Agg agg = Node::Agg::Sum;
    const Node* arg = nullptr; // null for COUNT
    const Section* section = nullptr;
    int group = -1;
};

struct PageSetup {
    double width = 210, height = 297; // millimetres
    double left = 15, right = 15, top = 12, bottom = 12;
};

struct Template {
    QString fileName;
    QString title;
    int version = 1;
    bool twoPass = false;
    PageSetup page;
    TextStyle font;
    QStringList dataSets; // as declared
    std::optional<Band> pageHeader;
    std::optional<Band> pageFooter;
    std::vector<Section> body;
    std::vector<AggregateSlot> aggregates;

    // Every use of a data set (field empty) and of a field, for the checks against the
    // data the host binds.
    struct Use {
        QString dataSet;
        QString field;
        int line = 0;
    };
    std::vector<Use> uses;

    double bodyWidth() const { return page.width - page.left - page.right; }
};

} // namespace rpt
