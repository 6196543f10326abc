#pragma once

#include "platform/report/expr.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace rpt {

enum class Align { Left, Center, Right, Justify };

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
    double strokeWidth = 0.2;        // millimetres
    QString imageFile;               // Image: absolute path, resolved at load
    QImage image;                    // Image: decoded once, at load
    std::unique_ptr<Node> printWhen; // the item is left out when false
    bool stretch = false;            // Text, Rect: reaches the bottom of the band as it grew
    bool shrink = false;             // Text: an empty text takes no room; what is below moves up
    TextTemplate color;              // Text: font colour from an expression; empty for the style's
    std::unique_ptr<Node> bold;      // Text: bold from an expression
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
    GridHeader, // made by grids
    GridRow,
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
    bool keepTogether = false; // the group's header, rows and footer on one page when they fit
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

// One column of a grid: a fixed one before or after the walked columns, or the template
// of the walked columns. Texts are evaluated for each row (and column).
struct GridColumn {
    double width = 15;
    TextTemplate title;
    TextTemplate text;
    TextTemplate fill;  // colour name or #rrggbb; empty for none
    TextTemplate color; // font colour; empty for the style's
    std::unique_ptr<Node> bold;
    TextStyle style;
    int line = 0;
};

// Rows from one data set, columns from another in its own order: fixed leading columns
// (repeated on every slice of columns), the walked columns, optionally under a spanning
// title per group, and trailing columns after the last walked one. Columns that do not fit
// across the page go on following pages.
struct Grid {
    QString rowSet;
    QString columnSet;
    std::unique_ptr<Node> group;      // key of a group of consecutive columns
    std::unique_ptr<Node> groupTitle; // title spanning the group's columns
    std::vector<GridColumn> lead, trail;
    GridColumn column;
    double rowHeight = 5;
    double headerHeight = 10;
    double groupHeight = 5;
    // The column set is walked again along every row, so that the host's row-move hook
    // restricts its linked detail sets to the row and the column of each cell; it stays on
    // the last column while the trailing columns of the row are read.
    bool walkColumns = false;
    int line = 0;
};

// A piece of the body: a free band, a data section, a cross table or a grid.
struct Section {
    enum class Kind { Band, Data, Cross, Grid };
    Kind kind = Kind::Band;
    QString name;
    std::optional<Band> band;          // Band
    std::unique_ptr<DataSection> data; // Data
    std::unique_ptr<CrossTab> cross;   // Cross
    std::unique_ptr<Grid> grid;        // Grid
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
    // Data sets bound to a qualified name of the host's ("module.name"): name (lower case) →
    // source. A name without a source is looked up as it is.
    QHash<QString, QString> sources;
    QString sourceOf(const QString& name) const { return sources.value(name.toLower(), name); }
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
