/*
 * Checks the report pipeline end to end on hand-checkable figures. A report definition and its
 * data are laid out into pages by ReportLayout, dumped as text and parsed back into lines that
 * carry page, top and payload. The tests compare those lines with positions worked out from the
 * margins and band heights. Helpers in the anonymous namespace build one master dataset "Rows",
 * with optional linked details, and make the layout call, so each test only sets up its bands.
 * Further tests reach below the layout: line wrapping, data building with lookups, calculated
 * fields and date parsing, the font measurer's remembered and quick widths, the page store's
 * packed pages, kept styles and the output-mode mapping.
 */
#include "ReportTestSupport.h"
#include "TestMain.h"
#include "core/AppError.h"
#include "report/FixedWidthMeasurer.h"
#include "report/FontTextMeasurer.h"
#include "report/LineBreaker.h"
#include "report/PageStore.h"
#include "report/ReportData.h"
#include "report/ReportDevice.h"
#include "report/ReportLayout.h"
#include "report/ReportStyle.h"
#include "report/ReportTextDump.h"
#include "ui/DateBox.h"
#include <QRandomGenerator>

// The layout on hand-checkable figures: every character 2 mm wide, every line 5 mm high.
// Letter paper with 6.35 mm margins leaves a body 203.2 mm wide from 6.35 to 273.05 mm down.

Q_DECLARE_METATYPE(ReportFont)
Q_DECLARE_METATYPE(PlacedStyle)

namespace {
// A quarter inch on every side, so on a page with no title or header the body's first band starts
// here.
constexpr double Margin = 6.35;
// The body's bottom: letter height 279.4 mm less the bottom margin, 273.05 mm. A footer band sits
// right above it, so a 9 mm footer starts at 264.05.
constexpr double PageFoot = 279.4 - 6.35;

// One measurer shared by every layout test. Each character is 2 mm wide, so a 20 mm element holds
// exactly 10 characters and a 100 mm one holds 50.
const FixedWidthMeasurer measurer;

// A band with one 5 mm label, 120 mm (60 characters) wide, at its top left. A band taller than 5
// mm leaves blank space below the label.
ReportBand labelBand(double height, const QString& text)
{
    ReportBand band;
    band.height = height;
    band.elements = {ReportElement::label(QRectF(0, 0, 120, 5), text)};
    return band;
}

// A report over one dataset "Rows" with the given detail band.
ReportDefinition reportOver(const ReportBand& detail)
{
    ReportDefinition report;
    report.title = "Test";
    report.body.dataset = "Rows";
    report.body.detail = detail;
    return report;
}

// Lays the report out with the shared measurer and reads the text dump back into lines, so tests
// compare pages and tops instead of painted output. pageCount, when given, is handed on to
// parseDump.
QList<DumpLine> laidOut(const ReportDefinition& report, const ReportData& data,
                        int* pageCount = nullptr)
{
    const ReportDocument document = ReportLayout::layout(report, data, measurer, fixedContext());
    return parseDump(ReportTextDump::dump(document), pageCount);
}

// Builds the data with "Rows" as the master, plus any detail datasets and tables the caller adds.
ReportData rowsOf(const QStringList& fields, const QList<QVariantList>& rows,
                  QList<DatasetDefinition> more = {}, QHash<QString, DataTable> moreTables = {})
{
    DatasetDefinition definition;
    definition.name = "Rows";
    // Prepending puts the master ahead of the caller's detail definitions, which name "Rows" as
    // their master.
    more.prepend(definition);
    // QHash::insert replaces, so a "Rows" table passed in by the caller gives way to the one built
    // from fields and rows.
    moreTables.insert("Rows", makeTable(fields, rows));
    return ReportData::build(more, moreTables);
}

// A sub-report section: a title label, then one line per row with the field's value.
ReportSection listOf(const QString& dataset, const QString& heading, const QString& field)
{
    ReportSection section;
    section.dataset = dataset;
    // The heading and each row take 5 mm, so a list of n rows is 5 + 5n mm tall, and an empty list
    // is only its heading.
    section.title = labelBand(5, heading);
    section.detail.height = 5;
    section.detail.elements = {ReportElement::dataField(QRectF(10, 0, 100, 5), field)};
    return section;
}
} // namespace

// Qt Test case: each private slot is one test, and a slot ending in _data feeds rows to the slot
// of the same name without that suffix.
class tst_ReportLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Title 20 mm, page header 6 mm, the standard page footer 9 mm, and 30 detail bands of 20 mm
    // each, which need three pages.
    void titleOnFirstPageHeaderAndFooterOnEveryPage()
    {
        ReportBand detail;
        detail.height = 20;
        detail.elements = {ReportElement::dataField(QRectF(0, 0, 100, 5), "Name")};
        ReportDefinition report = reportOver(detail);
        report.body.title = labelBand(20, "Inventory Title");
        report.pageHeader = labelBand(6, "Column Heading");
        report.pageFooter = ReportStyle::pageFooterBand();
        QList<QVariantList> rows;
        for (int i = 1; i <= 30; ++i)
            rows.append({QStringLiteral("Row %1").arg(i, 2, 10, QLatin1Char('0'))});

        int pages = 0;
        const QList<DumpLine> lines = laidOut(report, rowsOf({"Name"}, rows), &pages);

        // Page 1 holds 11 bands under the title, the later pages 12 each.
        QCOMPARE(pages, 3);
        // The title prints once only, on page 1 at the body's top.
        const QList<DumpLine> titles = find(lines, "Inventory Title");
        QCOMPARE(titles.size(), 1);
        QCOMPARE(titles.first().page, 1);
        QCOMPARE(titles.first().top, Margin);
        // Body bottom 273.05 less the footer's 9 mm gives 264.05. The page-count text sits 3 mm
        // into the footer.
        const double footerTop = PageFoot - 9;
        for (int page = 1; page <= 3; ++page) {
            const QList<DumpLine> header = find(lines, "Column Heading");
            QCOMPARE(header.at(page - 1).page, page);
            // On page 1 the header comes under the 20 mm title; on later pages it comes at the
            // margin.
            QCOMPARE(header.at(page - 1).top, page == 1 ? Margin + 20 : Margin);
            const QList<DumpLine> footer = find(lines, QStringLiteral("Page %1 of 3").arg(page));
            QCOMPARE(footer.size(), 1);
            QCOMPARE(footer.first().page, page);
            QCOMPARE(footer.first().top, footerTop + 3);
            // The footer carries the printed date and time on every page.
            QVERIFY(textsOn(lines, page).contains("03/05/2024 2:30 PM"));
        }
        // Every row once, in order, and none below the footer's top.
        QStringList names;
        for (const DumpLine& line : lines) {
            if (line.payload.startsWith("Row ")) {
                names.append(line.payload);
                // A 5 mm row must end at or above the footer's top. The epsilon absorbs rounding
                // in the sums of margins and heights.
                QVERIFY2(line.top + 5 <= footerTop + 1e-6, qPrintable(line.payload));
            }
        }
        QCOMPARE(names.size(), 30);
        QCOMPARE(names.first(), "Row 01");
        QCOMPARE(names.last(), "Row 30");
        // Page 1 has 266.7 - 20 - 6 - 9 = 231.7 mm for rows, and 231.7 / 20 = 11.6, so Row 12
        // opens page 2 right under the 6 mm header.
        QCOMPARE(find(lines, "Row 12").first().page, 2);
        QCOMPARE(find(lines, "Row 12").first().top, Margin + 6);
    }

    // With no master rows the detail band never prints. The single page that remains holds no
    // items at all: no title and no footer either.
    void emptyMasterGivesOneBlankPage()
    {
        ReportDefinition report = reportOver(labelBand(10, "never"));
        report.body.title = labelBand(20, "Title");
        report.pageFooter = ReportStyle::pageFooterBand();
        const ReportDocument document =
            ReportLayout::layout(report, rowsOf({"Name"}, {}), measurer, fixedContext());
        QCOMPARE(document.pageCount(), 1);
        QVERIFY(document.page(0).items.isEmpty());
    }

    // Without a dataset the detail band prints exactly once, and the summary follows directly
    // below it.
    void detailOnceWithoutMasterDataset()
    {
        ReportDefinition report;
        report.body.detail = labelBand(10, "Once");
        report.body.summary = labelBand(5, "End");
        const QList<DumpLine> lines = laidOut(report, ReportData::build({}, {}));
        QCOMPARE(textsOn(lines), QStringList({"Once", "End"}));
        // End starts where the 10 mm detail band ends.
        QCOMPARE(find(lines, "End").first().top, Margin + 10);
    }

    // A memo that grows pushes the list chained to it down, and that list pushes the next;
    // an element outside the chain keeps its place.
    void growthShiftsChainedElements_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<int>("parts");
        QTest::addColumn<double>("partsTop");
        QTest::addColumn<double>("softwareTop");
        const QString oneLine = "short note";
        // Fifty x's exactly fill one 100 mm memo line of 50 characters, so threeLines wraps to
        // three lines. That is 15 mm, 10 mm more than the memo's 5.
        const QString threeLines = QString("x").repeated(50) + "\n" + "second\nthird";
        // Empty or one-line notes leave Parts at 10, and three lines push it to 20. Software sits
        // at 25 plus Parts' growth: a list is 5 + 5n mm against its 10. Four parts (25 mm) add 15
        // to reach 40. No parts (5 mm) take 5 away: 25 + 10 - 5 = 30.
        QTest::newRow("no notes, one part") << QString() << 1 << 10.0 << 25.0;
        QTest::newRow("one line, one part") << oneLine << 1 << 10.0 << 25.0;
        QTest::newRow("three lines, one part") << threeLines << 1 << 20.0 << 35.0;
        QTest::newRow("one line, four parts") << oneLine << 4 << 10.0 << 40.0;
        QTest::newRow("three lines, no parts") << threeLines << 0 << 20.0 << 30.0;
    }

    void growthShiftsChainedElements()
    {
        QFETCH(QString, notes);
        QFETCH(int, parts);
        QFETCH(double, partsTop);
        QFETCH(double, softwareTop);

        // A 40 mm band. The memo is at 0, Parts at 10 chained to the memo, Software at 25 chained
        // to Parts, and Fixed at 25 in no chain.
        ReportBand detail;
        detail.height = 40;
        detail.elements = {
            ReportElement::memo(QRectF(0, 0, 100, 5), "Notes", true).named("memNotes"),
            ReportElement::child(QRectF(0, 10, 120, 10), listOf("Parts", "Parts", "Description"))
                .named("subParts")
                .shiftedBy("memNotes"),
            ReportElement::child(QRectF(0, 25, 120, 10), listOf("Soft", "Software", "Product"))
                .shiftedBy("subParts"),
            ReportElement::label(QRectF(130, 25, 60, 5), "Fixed"),
        };
        // Every part belongs to machine 7. Machine 8 gets none, so its Parts list is only a
        // heading.
        QList<QVariantList> partRows;
        for (int i = 0; i < parts; ++i)
            partRows.append({7, QStringLiteral("Part %1").arg(i + 1)});
        // Both lists are details of Rows, linked by MachineID to the master's ID.
        QList<DatasetDefinition> details(2);
        details[0].name = "Parts";
        details[1].name = "Soft";
        for (DatasetDefinition& definition : details) {
            definition.master = "Rows";
            definition.linkField = "MachineID";
            definition.masterField = "ID";
        }
        // Machine 7 carries the notes under test and machine 8 empty notes. Each machine has one
        // software row.
        const ReportData data =
            rowsOf({"ID", "Notes"}, {{7, notes}, {8, QString()}}, details,
                   {{"Parts", makeTable({"MachineID", "Description"}, partRows)},
                    {"Soft", makeTable({"MachineID", "Product"}, {{7, "Editor"}, {8, "Other"}})}});

        const QList<DumpLine> lines = laidOut(reportOver(detail), data);
        const double top = Margin;
        QCOMPARE(find(lines, "Parts").first().top, top + partsTop);
        QCOMPARE(find(lines, "Software").first().top, top + softwareTop);
        QCOMPARE(find(lines, "Fixed").first().top, top + 25);
        // The band grew with its content: the second machine starts below all of it.
        const double firstEnd = std::max(40.0, softwareTop + 10 + 5);
        // Machine 8's memo is empty, so its Parts heading stays 10 mm into its band.
        QCOMPARE(find(lines, "Parts").at(1).top, top + firstEnd + 10);
        // Each list holds only its own machine's rows.
        QCOMPARE(find(lines, "Editor").size(), 1);
        // Machine 8's Parts list is empty and only 5 mm tall, so its Software heading moves up
        // from 25 to 20, and its row Other prints 5 mm below that.
        QCOMPARE(find(lines, "Other").first().top, top + firstEnd + 25);
        // Each part row lies 5 mm below the one before, and the first lies right under the
        // heading.
        for (int i = 0; i < parts; ++i)
            QCOMPARE(find(lines, QStringLiteral("Part %1").arg(i + 1)).first().top,
                     top + partsTop + 5 * (i + 1));
    }

    // A memo longer than a page continues on the next page at a line boundary: every line
    // once, in order, none across the footer.
    void memoLongerThanPageSplitsAtLines()
    {
        ReportBand detail;
        detail.height = 10;
        detail.elements = {
            ReportElement::label(QRectF(0, 0, 30, 5), "Notes"),
            ReportElement::memo(QRectF(35, 0, 100, 5), "Notes", true),
            ReportElement::label(QRectF(0, 8, 30, 5), "After").shiftedBy("memo"),
        };
        // The name is set on the field directly, so that After can chain to the memo by this name.
        detail.elements[1].name = "memo";
        ReportDefinition report = reportOver(detail);
        report.pageHeader = labelBand(6, "Header");
        report.pageFooter = ReportStyle::pageFooterBand();
        QStringList text;
        // 130 zero-padded lines: 50, 50 and 30 over three pages.
        for (int i = 1; i <= 130; ++i)
            text.append(QStringLiteral("Line %1").arg(i, 3, 10, QLatin1Char('0')));

        int pages = 0;
        const QList<DumpLine> lines =
            laidOut(report, rowsOf({"Notes"}, {{text.join('\n')}}), &pages);

        // The body runs from under the 6 mm header down to the footer's top at 264.05.
        const double bodyTop = Margin + 6;
        const double footerTop = PageFoot - 9;
        const int perPage = int((footerTop - bodyTop) / 5); // 50 lines
        QCOMPARE(pages, 3);
        QStringList printed;
        for (const DumpLine& line : lines) {
            if (!line.payload.startsWith("Line "))
                continue;
            printed.append(line.payload);
            QVERIFY(line.top >= bodyTop - 1e-6);
            QVERIFY2(line.top + 5 <= footerTop + 1e-6, qPrintable(line.payload));
        }
        // Comparing the whole list shows that no line is lost, repeated or reordered across the
        // breaks.
        QCOMPARE(printed, text);
        const DumpLine firstOnPage2 =
            find(lines, QStringLiteral("Line %1").arg(perPage + 1, 3, 10, QLatin1Char('0')))
                .first();
        QCOMPARE(firstOnPage2.page, 2);
        QCOMPARE(firstOnPage2.top, bodyTop);
        // The Notes label does not come back with the memo's continuation.
        QCOMPARE(find(lines, "Notes").size(), 1);
        // The element chained below the memo follows its last line.
        const DumpLine after = find(lines, "After").first();
        QCOMPARE(after.page, 3);
        // Page 3 holds 130 - 100 = 30 lines, 150 mm. After keeps its 3 mm gap below the memo's
        // bottom (its 8 against the memo's 0 + 5).
        QCOMPARE(after.top, bodyTop + (130 - 2 * perPage) * 5 + 3);
    }

    // A list broken across pages breaks between rows, and its heading never stays behind
    // without its first row.
    void subReportBreaksBetweenRowsAndKeepsHeadingWithFirstRow()
    {
        // A 258 mm shape fills page 1 down to where the list starts. With no header or footer the
        // body is 266.7 mm tall.
        ReportBand detail;
        detail.height = 260;
        detail.elements = {
            ReportElement::shape(QRectF(0, 0, 200, 258)),
            ReportElement::child(QRectF(0, 258, 120, 10), listOf("Parts", "Parts", "Description")),
        };
        QList<QVariantList> partRows;
        // Seventy parts, all linked to the single machine with ID 1.
        for (int i = 1; i <= 70; ++i)
            partRows.append({1, QStringLiteral("Part %1").arg(i, 2, 10, QLatin1Char('0'))});
        DatasetDefinition parts;
        parts.name = "Parts";
        parts.master = "Rows";
        parts.linkField = "MachineID";
        parts.masterField = "ID";
        int pages = 0;
        const QList<DumpLine> lines =
            laidOut(reportOver(detail),
                    rowsOf({"ID"}, {{1}}, {parts},
                           {{"Parts", makeTable({"MachineID", "Description"}, partRows)}}),
                    &pages);

        // At 258 the heading alone would fit (it ends at 263), but its first row would end at 268,
        // past 266.7. So the heading moves to the top of page 2.
        QCOMPARE(pages, 3);
        const DumpLine heading = find(lines, "Parts").first();
        QCOMPARE(heading.page, 2);
        QCOMPARE(heading.top, Margin);
        QCOMPARE(find(lines, "Part 01").first().page, 2);
        QStringList printed;
        for (const DumpLine& line : lines) {
            if (line.payload.startsWith("Part ")) {
                printed.append(line.payload);
                // No header or footer here, so rows may run down to the body's bottom.
                QVERIFY(line.top + 5 <= PageFoot + 1e-6);
            }
        }
        QCOMPARE(printed.size(), 70);
        QCOMPARE(printed.last(), "Part 70");
        // Page 2 takes 53 five-millimetre lines (266.7 / 5 = 53.3): the heading and Parts 01 to
        // 52. So Part 53 is the first row on page 3.
        QCOMPARE(find(lines, "Part 53").first().page, 3);
        QCOMPARE(find(lines, "Part 53").first().top, Margin + 5); // under the repeated heading
    }

    // A list's heading is printed again, once, under the page header of every page its rows
    // continue on, but not on a page that only holds what follows its last row.
    void listHeadingRepeatsOnEachPageItContinuesOn_data()
    {
        QTest::addColumn<int>("parts");
        QTest::addColumn<QList<int>>("headingPages");
        QTest::addColumn<int>("endPage"); // of the list's summary
        // Page 1 holds the machine line, the heading and 47 rows; later pages the heading and
        // 49 rows.
        QTest::newRow("fits one page") << 40 << QList<int>{1} << 1;
        // Page 1 has 251.7 mm between header and footer. The list starts 15 mm in, leaving 236.7 /
        // 5 = 47 rows; later pages fit (251.7 - 5) / 5 = 49. So 106 rows spill ten onto page 3.
        QTest::newRow("three pages") << 47 + 49 + 10 << QList<int>{1, 2, 3} << 3;
        // Exactly 47 rows fill page 1, so only the summary moves on, and page 2 gets no heading.
        QTest::newRow("rows fill page 1, summary on page 2") << 47 << QList<int>{1} << 2;
    }

    void listHeadingRepeatsOnEachPageItContinuesOn()
    {
        QFETCH(int, parts);
        QFETCH(QList<int>, headingPages);
        QFETCH(int, endPage);

        // The list's 5 mm summary follows its last row and shows on which page the list ends.
        ReportSection list = listOf("Parts", "Parts", "Description");
        list.summary = labelBand(5, "End of parts");
        ReportBand detail;
        // Machine label at 0 and the list at 10, within a 20 mm band.
        detail.height = 20;
        detail.elements = {
            ReportElement::label(QRectF(0, 0, 100, 5), "Machine"),
            ReportElement::child(QRectF(0, 10, 120, 10), list),
        };
        ReportDefinition report = reportOver(detail);
        report.pageHeader = labelBand(6, "Header");
        report.pageFooter = ReportStyle::pageFooterBand();
        QList<QVariantList> partRows;
        for (int i = 1; i <= parts; ++i)
            partRows.append({1, QStringLiteral("Part %1").arg(i, 3, 10, QLatin1Char('0'))});
        DatasetDefinition partSet;
        partSet.name = "Parts";
        partSet.master = "Rows";
        partSet.linkField = "MachineID";
        partSet.masterField = "ID";
        const QList<DumpLine> lines =
            laidOut(report, rowsOf({"ID"}, {{1}}, {partSet},
                                   {{"Parts", makeTable({"MachineID", "Description"}, partRows)}}));

        // Collects the page of every printed heading. Page 1's heading sits inside the band, so
        // only the continuation headings have their position checked.
        QList<int> pages;
        for (const DumpLine& heading : find(lines, "Parts")) {
            pages.append(heading.page);
            if (heading.page == 1)
                continue;
            // Right under the page header, right above the first continued row.
            QCOMPARE(heading.top, Margin + 6);
            const QStringList texts = textsOn(lines, heading.page);
            // textsOn gives a page's texts in layout order, so the heading must directly follow
            // the page header and directly precede a row.
            QCOMPARE(texts.at(texts.indexOf("Header") + 1), "Parts");
            QVERIFY2(texts.at(texts.indexOf("Parts") + 1).startsWith("Part "),
                     qPrintable(texts.join(", ")));
        }
        QCOMPARE(pages, headingPages);
        QCOMPARE(find(lines, "End of parts").first().page, endPage);
        // Every row once, in order, none over the footer.
        QStringList printed;
        for (const DumpLine& line : lines) {
            if (line.payload.startsWith("Part ")) {
                printed.append(line.payload);
                // PageFoot - 9 is the footer's top.
                QVERIFY2(line.top + 5 <= PageFoot - 9 + 1e-6, qPrintable(line.payload));
            }
        }
        QCOMPARE(printed.size(), parts);
        QCOMPARE(printed.last(), QStringLiteral("Part %1").arg(parts, 3, 10, QLatin1Char('0')));
    }

    void memoAndFieldsKeepToTheirSpace()
    {
        ReportBand detail;
        detail.height = 20;
        // Name is a 20 mm field (10 characters). Notes is a memo 20 by 10 mm that does not
        // stretch, so it holds two lines. A label sits at 12, and a check box reads the field
        // Done.
        detail.elements = {
            ReportElement::dataField(QRectF(0, 0, 20, 5), "Name"),
            ReportElement::memo(QRectF(30, 0, 20, 10), "Notes", false),
            ReportElement::label(QRectF(0, 12, 60, 5), "Below"),
            ReportElement::checkBox(QRectF(100, 0, 4, 4), "Done"),
        };
        // The names are a too-wide name, one with a line break, and one with CRLF and lone CR
        // breaks. Done takes 1, "False" and 0.
        const QList<DumpLine> lines = laidOut(
            reportOver(detail), rowsOf({"Name", "Notes", "Done"},
                                       {{"Workstation 12", "one two three four five six seven", 1},
                                        {"Line\nbreak", QString(), "False"},
                                        {"a\r\nb\rc", QString(), 0}}));

        // A field wider than its element (10 characters) wraps, losing nothing, and its line
        // breaks print as blanks; a memo that does not stretch keeps the lines that fit its
        // height.
        QCOMPARE(textsOn(lines), QStringList({"Workstatio", "one two", "n 12", "three four",
                                              "Below", "Line break", "Below", "a b c", "Below"}));
        // The wrapped name's second line is 5 mm under its first, still inside the band.
        QCOMPARE(find(lines, "n 12").first().top, Margin + 5);
        QCOMPARE(find(lines, "Below").first().top, Margin + 12);
        // The contents stay within 20 mm, so the band does not grow, and the next row's label is
        // exactly 20 mm further down.
        QCOMPARE(find(lines, "Below").at(1).top, Margin + 20 + 12);
        QStringList boxes;
        for (const DumpLine& line : lines) {
            if (line.kind == "check")
                boxes.append(line.payload);
        }
        // The value 1 checks the box; the text False and the value 0 leave it clear.
        QCOMPARE(boxes, QStringList({"[x]", "[ ]", "[ ]"}));
    }

    // A column's values lay out alike however often they repeat: a value wider than its
    // element wraps every time, one that fits stays one line every time.
    void repeatedValuesLayOutAlike()
    {
        // One 20 mm field, 10 characters wide, per 5 mm row.
        ReportBand detail;
        detail.height = 5;
        detail.elements = {ReportElement::dataField(QRectF(0, 0, 20, 5), "Name")};
        const QList<DumpLine> lines =
            laidOut(reportOver(detail), rowsOf({"Name"}, {{"short"},
                                                          {"Workstation 12"},
                                                          {"short"},
                                                          {"Workstation 12"},
                                                          {"Workstation 12"},
                                                          {"shorter"},
                                                          {"short"}}));
        // Workstation 12 is 14 characters, so it wraps into two lines in all three of its rows,
        // while short and shorter fit.
        QCOMPARE(textsOn(lines), QStringList({"short", "Workstatio", "n 12", "short", "Workstatio",
                                              "n 12", "Workstatio", "n 12", "shorter", "short"}));
    }

    void wrap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines"); // at 10 characters a line
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("fits") << "one two" << QStringList({"one two"});
        QTest::newRow("exactly the width") << "0123456789" << QStringList({"0123456789"});
        // alpha beta is exactly 10 characters; adding the blank and gamma would pass that.
        QTest::newRow("breaks at the last blank that fits")
            << "alpha beta gamma delta" << QStringList({"alpha beta", "gamma", "delta"});
        // There is no blank within the first 10 characters, so the word is cut at 10. uvwxyz end
        // is exactly 10 and stays whole.
        QTest::newRow("long word broken between characters")
            << "abcdefghijklmnopqrstuvwxyz end"
            << QStringList({"abcdefghij", "klmnopqrst", "uvwxyz end"});
        // CRLF counts as one break, so the blank line between first and third survives, while the
        // two trailing breaks add nothing.
        QTest::newRow("line breaks kept, blank lines too, trailing ones dropped")
            << "first\r\n\nthird\n\n"
            << QStringList({"first", "", "third"});
        // abc defghij is 11 characters, so the line breaks after abc. The four blanks after
        // defghij begin the next line and are dropped.
        QTest::newRow("blanks at a continuation's start dropped")
            << "abc defghij    klm" << QStringList({"abc", "defghij", "klm"});
        // Blanks at the very start of the text are kept, unlike those after a wrap.
        QTest::newRow("indent of a paragraph kept") << "  in" << QStringList({"  in"});
    }

    void wrap()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        // 20 mm at 2 mm per character gives the 10-character lines of the data rows.
        QCOMPARE(LineBreaker::wrap(text, 20, ReportFont(), measurer), lines);
    }

    void descriptionFaultsRaise_data()
    {
        QTest::addColumn<QString>("shiftTarget");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        // Element a shifts by the target, and b always shifts by a. Naming b therefore makes the
        // two shift by each other. An empty target leaves a unchained, so only the missing field
        // is at fault.
        QTest::newRow("unknown shift target") << "nowhere"
                                              << "Name"
                                              << "A report element shifts relative to \"nowhere\"";
        QTest::newRow("shift circle") << "b"
                                      << "Name"
                                      << "in a circle";
        QTest::newRow("unknown field") << QString() << "Missing"
                                       << "has no field \"Missing\"";
    }

    void descriptionFaultsRaise()
    {
        QFETCH(QString, shiftTarget);
        QFETCH(QString, field);
        QFETCH(QString, message);
        ReportBand detail;
        detail.height = 10;
        detail.elements = {
            ReportElement::dataField(QRectF(0, 0, 50, 5), field).named("a").shiftedBy(shiftTarget),
            ReportElement::label(QRectF(0, 5, 50, 5), "x").named("b").shiftedBy("a"),
        };
        // Layout must throw AppError; if it returns normally, the test reaches QFAIL.
        try {
            laidOut(reportOver(detail), rowsOf({"Name"}, {{"n"}}));
            QFAIL("no error raised");
        } catch (const AppError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }

    void lookupsAndCalculatedFieldsReadTheirRows()
    {
        DatasetDefinition rows;
        rows.name = "Rows";
        rows.dateFields = {"Bought"};
        // Vendor is looked up from VendorID in the Vendors table's ID column, taking its
        // Organisation.
        rows.lookups = {{"Vendor", "VendorID", "Vendors", "ID", "Organisation"}};
        // Calculated fields read other fields of the same row, the looked-up Vendor included, so
        // Alpha gives Alpha from Bolt.
        rows.calculated = {{"Label", [](const RecordView& row) {
                                return row.text("Name") + " from " + row.text("Vendor");
                            }}};
        DatasetDefinition parts;
        parts.name = "Parts";
        parts.master = "Rows";
        parts.linkField = "MachineID";
        parts.masterField = "ID";
        // Reaches the master row through master(), so each part names its machine.
        parts.calculated = {{"Where", [](const RecordView& row) {
                                 return row.text("Description") + " installed on " +
                                        row.master()->text("Name");
                             }}};
        // The filter drops the Hidden part from Beta's parts.
        parts.filter = [](const RecordView& row) { return row.text("Description") != "Hidden"; };
        const ReportData data = ReportData::build(
            {rows, parts},
            {{"Vendors", makeTable({"ID", "Organisation"}, {{3, "Acme"}, {4, "Bolt"}})},
             {"Rows",
              makeTable({"ID", "Name", "VendorID", "Bought"}, {{1, "Alpha", 4, "2023-12-01"},
                                                               {2, "Beta", -1, QString()},
                                                               {3, "Gamma", 9, "not a date"}})},
             {"Parts", makeTable({"MachineID", "Description"},
                                 {{2, "Disk"}, {1, "Fan"}, {2, "Hidden"}, {2, "Card"}})}});

        const DataTable& machines = data.table("Rows");
        const int vendor = machines.column("Vendor");
        // Alpha's VendorID 4 matches Bolt's ID.
        QCOMPARE(machines.row(0).at(vendor).toString(), "Bolt");
        QVERIFY(machines.row(1).at(vendor).isNull()); // -1: no vendor
        QVERIFY(machines.row(2).at(vendor).isNull()); // no such vendor
        QCOMPARE(machines.row(0).at(machines.column("Label")).toString(), "Alpha from Bolt");
        // Bought is a date field, so its text reads back as a QDate.
        QCOMPARE(machines.row(0).at(machines.column("Bought")).toDate(), QDate(2023, 12, 1));
        QVERIFY(machines.row(2).at(machines.column("Bought")).isNull());

        const DataTable& fitted = data.table("Parts");
        QStringList underBeta;
        // The second argument is a master row index, not an ID. Index 1 is Beta (ID 2), whose
        // parts are Disk, Hidden and Card; the filter removes Hidden, and table order is kept.
        for (int row : data.rows("Parts", 1))
            underBeta.append(fitted.row(row).at(fitted.column("Where")).toString());
        QCOMPARE(underBeta, QStringList({"Disk installed on Beta", "Card installed on Beta"}));
        // Index 2 is Gamma (ID 3), which has no parts.
        QVERIFY(data.rows("Parts", 2).isEmpty());
    }

    // Dates stored as text read as their days, whatever separates the parts and whatever
    // follows the day; a text that names no day reads as null.
    void storedDatesReadAsDays_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QDate>("day");
        QTest::newRow("plain") << QVariant("2023-12-01") << QDate(2023, 12, 1);
        QTest::newRow("other separators") << QVariant("2023/12/01") << QDate(2023, 12, 1);
        QTest::newRow("with a time") << QVariant("2023-12-01T08:30:00") << QDate(2023, 12, 1);
        QTest::newRow("no such day") << QVariant("2023-02-30") << QDate();
        QTest::newRow("leap day") << QVariant("2024-02-29") << QDate(2024, 2, 29);
        QTest::newRow("leap day, 400th year") << QVariant("2000-02-29") << QDate(2000, 2, 29);
        QTest::newRow("no leap day") << QVariant("2023-02-29") << QDate();
        QTest::newRow("no leap day, 100th year") << QVariant("1900-02-29") << QDate();
        QTest::newRow("month's last day") << QVariant("2023-04-30") << QDate(2023, 4, 30);
        QTest::newRow("month's day too many") << QVariant("2023-04-31") << QDate();
        QTest::newRow("month 0") << QVariant("2023-00-10") << QDate();
        QTest::newRow("month 13") << QVariant("2023-13-01") << QDate();
        QTest::newRow("day 0") << QVariant("2023-12-00") << QDate();
        QTest::newRow("first day of the era") << QVariant("0001-01-01") << QDate(1, 1, 1);
        QTest::newRow("last of year 9999") << QVariant("9999-12-31") << QDate(9999, 12, 31);
        // QDate has no year 0, so this text names no day.
        QTest::newRow("year 0") << QVariant("0000-01-01") << QDate();
        // Each part must have its full width; a one-digit month is refused.
        QTest::newRow("short month") << QVariant("2023-1-01") << QDate();
        QTest::newRow("signed") << QVariant("+023-12-01") << QDate();
        QTest::newRow("empty") << QVariant("") << QDate();
        QTest::newRow("null") << QVariant() << QDate();
    }

    void storedDatesReadAsDays()
    {
        QFETCH(QVariant, stored);
        QFETCH(QDate, day);
        DatasetDefinition rows;
        rows.name = "Rows";
        rows.dateFields = {"Bought"};
        // One row holding the stored value, read back through the date field Bought.
        const ReportData data = ReportData::build({rows}, {{"Rows", makeTable({"Bought"}, {{stored}})}});
        const QVariant read = data.table("Rows").row(0).at(0);
        // A valid expectation is compared as a QVariant date, so the read value must hold a QDate,
        // not text.
        if (day.isValid())
            QCOMPARE(read, QVariant(day));
        else
            QVERIFY(read.isNull());
    }

    // A date field prints the day as the date boxes show it, in the order and with the
    // separator of the locale, whatever the day.
    void datesPrintAsTheDateBoxesShowThem_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("United States") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("Germany") << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("Japan") << QLocale(QLocale::Japanese, QLocale::Japan);
        QTest::newRow("Egypt") << QLocale(QLocale::Arabic, QLocale::Egypt);
        QTest::newRow("Hungary") << QLocale(QLocale::Hungarian, QLocale::Hungary);
        QTest::newRow("C") << QLocale::c();
    }

    void datesPrintAsTheDateBoxesShowThem()
    {
        QFETCH(QLocale, locale);
        // Leap days and the days around them, centuries that are leap years and those that are
        // not, the calendar's ends, and years the date boxes' digits cannot hold.
        const QList<QDate> days = {
            QDate(2024, 2, 29),  QDate(2010, 1, 1),  QDate(1999, 12, 31), QDate(1970, 1, 1),
            QDate(2000, 2, 29),  QDate(2000, 3, 1),  QDate(1900, 2, 28),  QDate(1900, 3, 1),
            QDate(2100, 3, 1),   QDate(1600, 2, 29), QDate(1582, 10, 4),  QDate(1582, 10, 15),
            QDate(987, 6, 5),    QDate(4, 2, 29),    QDate(1, 3, 1),      QDate(1, 1, 1),
            QDate(9999, 12, 31), QDate(10000, 1, 2), QDate(-44, 3, 15),   QDate(2024, 2, 29)};
        QList<QVariantList> rows;
        QStringList expected;
        for (const QDate& day : days) {
            rows.append({day});
            // The expected text uses the date boxes' own format for the locale, so the report must
            // agree with them for every day, years past four digits and before year 1 included.
            expected.append(day.toString(DateBox::standardFormat(locale)));
        }
        ReportBand detail;
        detail.height = 5;
        detail.elements = {ReportElement::dataField(QRectF(0, 0, 100, 5), "Bought")};
        // Only the locale differs from the context the other layout tests use.
        LayoutContext context = fixedContext();
        context.locale = locale;
        const ReportDocument document =
            ReportLayout::layout(reportOver(detail), rowsOf({"Bought"}, rows), measurer, context);
        // Texts come in row order, so each day lines up with its printed text.
        QCOMPARE(textsOn(parseDump(ReportTextDump::dump(document))), expected);
    }

    // Text is measured (and painted, with the same font) shaped: Arabic letters join, so a word
    // is not as wide as its letters set apart.
    void arabicIsShaped()
    {
        const FontTextMeasurer fonts;
        const QString word = QStringLiteral("\u0633\u0644\u0627\u0645"); // salaam
        double apart = 0;
        // Each letter is measured alone, where it takes its isolated form.
        for (const QChar letter : word)
            apart += fonts.width(QString(letter), ReportFont());
        // A gap above 0.05 mm shows the word was measured shaped, not as the sum of its letters.
        QVERIFY(qAbs(fonts.width(word, ReportFont()) - apart) > 0.05);
    }

    // Widths are remembered per font: the same text in another font is measured afresh, and a
    // remembered width is the one a fresh measurer gives.
    void rememberedWidthsKeepTheirFont()
    {
        const FontTextMeasurer fonts;
        const QString text = QStringLiteral("Network card installed on Reception");
        const ReportFont plain;
        const ReportFont bold = plain.withBold();
        const ReportFont large = plain.sized(14);
        const double first = fonts.width(text, plain);
        // Bold and 14-point text are wider, so a width remembered by text alone would be wrong
        // here.
        QVERIFY(fonts.width(text, bold) > first);
        QVERIFY(fonts.width(text, large) > first);
        // Asking again for the plain width must give exactly the first answer.
        QCOMPARE(fonts.width(text, plain), first);
        // A fresh measurer has nothing remembered, so its answer is the reference for the
        // remembered bold width.
        QCOMPARE(fonts.width(text, bold), FontTextMeasurer().width(text, bold));
    }

    // The quick answer without shaping never lets through a line wider than its width: kerning
    // pairs, every Latin-1 character, other fonts; text shaping may change is left to width().
    void surelyFitsNeverOverstates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ReportFont>("font");
        QString latin1;
        // Printable Latin-1 from 0xA0 to 0xFF, then printable ASCII from 0x20 to 0x7E.
        for (char16_t code = 0xA0; code <= 0xFF; ++code)
            latin1.append(QChar(code));
        for (char16_t code = 0x20; code < 0x7F; ++code)
            latin1.append(QChar(code));
        const ReportFont plain = ReportFont().sized(9.5);
        QTest::newRow("kerning pairs") << "AVATAR To LTV WAVY Yo, r. P." << plain;
        QTest::newRow("bold italic") << "AVATAR To LTV WAVY Yo" << plain.withBold().withItalic();
        QTest::newRow("every Latin-1 character") << latin1 << plain;
        QTest::newRow("large underlined")
            << "Office 2019 installed on AV-PC" << plain.sized(20).withUnderline();
        QTest::newRow("one character") << "W" << plain;
        // Rounding adds up over a long line of every kind of neighbour.
        QRandomGenerator random(7);
        QString mixed;
        for (int i = 0; i < 400; ++i)
            mixed.append(latin1.at(random.bounded(int(latin1.size()))));
        QTest::newRow("long mixed line") << mixed << plain;
        QTest::newRow("long mixed line, bold") << mixed << plain.withBold();
    }

    void surelyFitsNeverOverstates()
    {
        QFETCH(QString, text);
        QFETCH(ReportFont, font);
        const FontTextMeasurer fonts;
        const double exact = fonts.width(text, font);
        // Just under the exact width the quick answer must refuse: it may be cautious, never
        // generous.
        QVERIFY(!fonts.surelyFits(text, exact - 1e-3, font));
        // With 50% room it must accept, so the check cannot pass by always refusing.
        QVERIFY(fonts.surelyFits(text, exact * 1.5, font));
        // Shaping may join or reorder: no quick answer.
        QVERIFY(!fonts.surelyFits(QStringLiteral("\u0633\u0644\u0627\u0645"), 1000, font));
        // Nor for line breaks and tabs, which a line never holds.
        for (const QString& broken : {QStringLiteral("a\nb"), QStringLiteral("a\tb"),
                                      QStringLiteral("a\r\nb"), QStringLiteral("a\rb")})
            QVERIFY(!fonts.surelyFits(broken, 1000, font));
    }

    // A value is one line as it stands exactly when wrapping it gives it back whole, with the
    // real fonts, whose quick answer decides most values.
    void oneLineAsWrapped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::newRow("short") << "PC-0042" << 60.0;
        QTest::newRow("too wide") << "Workstation in the east wing, second floor" << 20.0;
        // Blanks at either end, breaks, tabs, blanks only and Arabic are the cases where wrapping
        // may not give the text back whole.
        QTest::newRow("trailing blank") << "PC-0042 " << 60.0;
        QTest::newRow("trailing no-break space") << "PC-0042\u00A0" << 60.0;
        QTest::newRow("leading blank") << " PC-0042" << 60.0;
        QTest::newRow("line break") << "PC\n0042" << 60.0;
        QTest::newRow("carriage return") << "PC\r0042" << 60.0;
        QTest::newRow("tab") << "PC\t0042" << 60.0;
        QTest::newRow("blanks only") << "   " << 60.0;
        QTest::newRow("empty") << "" << 60.0;
        QTest::newRow("Arabic") << "\u0633\u0644\u0627\u0645" << 60.0;
    }

    void oneLineAsWrapped()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        const FontTextMeasurer fonts;
        const ReportFont font;
        QStringList lines;
        // wrapJoined fills lines, and the text is one line exactly when that list holds only the
        // text itself.
        LineBreaker::wrapJoined(text, width, font, fonts, lines);
        QCOMPARE(LineBreaker::isOneLine(text, width, font, fonts), lines == QStringList{text});
    }

    // Finished pages are kept packed: every item comes back as it was laid out, whatever its
    // kind, style or text (Latin-1, wider characters, none), compressed or not yet.
    void storedPagesReadBackWhole()
    {
        const ReportFont plain = ReportFont().sized(9.5);
        // Each text item sits at x 6.35, 40.125 wide and 4.5 high, with its own top.
        const auto text = [](const QString& value, const ReportFont& font, double top) {
            PlacedItem item;
            item.text = value;
            PlacedStyle style;
            style.font = font;
            item.style = PlacedStyle::of(style);
            item.rect = QRectF(6.35, top, 40.125, 4.5);
            return item;
        };
        ReportPage first;
        // Latin-1 with an accented letter, characters beyond Latin-1, and an empty text in bold.
        first.items = {text("Zoë's PC-0042", plain, 10), text("سلام ☃", plain, 15),
                       text(QString(), plain.withBold(), 20)};
        PlacedItem rule;
        // Rule, frame and check box share the rect and the colour; the frame adds a fill, and the
        // box is checked.
        rule.kind = PlacedItem::Kind::Rule;
        rule.rect = QRectF(0, 30, 203.2, 1);
        PlacedStyle ruled;
        ruled.color = QColor(10, 20, 30);
        ruled.lineWidth = 0.8;
        rule.style = PlacedStyle::of(ruled);
        PlacedItem frame = rule;
        frame.kind = PlacedItem::Kind::Frame;
        PlacedStyle filled = ruled;
        filled.fill = QColor(Qt::lightGray);
        frame.style = PlacedStyle::of(filled);
        PlacedItem box = rule;
        box.kind = PlacedItem::Kind::CheckBox;
        box.checked = true;
        PlacedItem pages = text(QString(), ReportFont().sized(8), 270);
        // The page-number item has no text of its own; its variable and its right-aligned 8-point
        // style must come back.
        pages.variable = SystemVariable::PageNumberOfCount;
        PlacedStyle right;
        right.font = ReportFont().sized(8);
        right.align = ReportAlign::Right;
        pages.style = PlacedStyle::of(right);
        first.items += {rule, frame, box, pages};
        ReportPage second;
        second.items = {text("only", plain.withItalic().withUnderline(), 50)};
        // More distinct lengths than a byte can number.
        ReportPage crowded;
        // 300 items with tops 0.125 mm apart.
        for (int i = 0; i < 300; ++i)
            crowded.items.append(text(QString::number(i), plain, 10 + i * 0.125));

        PageStore store;
        store.append(first);
        store.append(second);
        store.append(crowded);
        // Enough pages behind them that the first ones are surely compressed by now; the last
        // may still be waiting, and reads back all the same.
        const int last = int(PageStore::MaxWaitingPages) + 10;
        // Filler pages from index 3 to last, all copies of second.
        for (int i = 3; i <= last; ++i)
            store.append(second);
        // Three pages plus last - 2 fillers gives last + 1 pages.
        QCOMPARE(store.count(), last + 1);
        // Page 0 is read twice, so a read must not change what the next read gets. The last page
        // may still be waiting uncompressed.
        for (const auto& [index, expected] : {std::pair{0, first},
                                              {1, second},
                                              {2, crowded},
                                              {0, first},
                                              {21, second},
                                              {last, second}}) {
            const ReportPage read = store.page(index);
            QCOMPARE(read.items.size(), expected.items.size());
            for (qsizetype i = 0; i < read.items.size(); ++i) {
                const PlacedItem& got = read.items.at(i);
                const PlacedItem& want = expected.items.at(i);
                QCOMPARE(got.kind, want.kind);
                QCOMPARE(got.rect, want.rect);
                QCOMPARE(got.text, want.text);
                // Styles are compared as the values PlacedStyle::of returns for them.
                QCOMPARE(got.style, want.style);
                QCOMPARE(got.checked, want.checked);
                QCOMPARE(got.variable, want.variable);
            }
        }
    }

    // Items share kept styles: equal styles are one, and a style differing in any part, even
    // only in how a length or colour is stored, is another.
    void keptStylesAreExact_data()
    {
        QTest::addColumn<PlacedStyle>("changed");
        const PlacedStyle plain;
        // Copies the default style and applies one change, so each row differs from the default in
        // one part only.
        const auto with = [&plain](const auto& change) {
            PlacedStyle style = plain;
            change(style);
            return style;
        };
        QTest::newRow("family") << with([](PlacedStyle& s) { s.font.family = "DejaVu Serif"; });
        QTest::newRow("size") << with([](PlacedStyle& s) { s.font = s.font.sized(10.5); });
        QTest::newRow("bold") << with([](PlacedStyle& s) { s.font = s.font.withBold(); });
        QTest::newRow("italic") << with([](PlacedStyle& s) { s.font = s.font.withItalic(); });
        QTest::newRow("underline") << with([](PlacedStyle& s) { s.font = s.font.withUnderline(); });
        QTest::newRow("align") << with([](PlacedStyle& s) { s.align = ReportAlign::Center; });
        QTest::newRow("colour") << with([](PlacedStyle& s) { s.color = QColor(0, 0, 1); });
        // The same black held in HSV form must make a different kept style.
        QTest::newRow("colour's form")
            << with([](PlacedStyle& s) { s.color = QColor(Qt::black).toHsv(); });
        QTest::newRow("fill") << with([](PlacedStyle& s) { s.fill = QColor(Qt::white); });
        QTest::newRow("line width") << with([](PlacedStyle& s) { s.lineWidth = 0.5; });
        // -0.0 equals 0.0 as a double but is stored differently.
        QTest::newRow("-0 line width") << with([](PlacedStyle& s) { s.lineWidth = -0.0; });
    }

    void keptStylesAreExact()
    {
        QFETCH(PlacedStyle, changed);
        // A style with a positive zero line width, to hold against the -0 row.
        PlacedStyle zero;
        zero.lineWidth = 0.0;
        // A copy made apart from the kept one, its family's text in a buffer of its own.
        PlacedStyle copy = changed;
        copy.font.family = QString(changed.font.family.constData(), changed.font.family.size());
        // Equal content must give the same kept style, even though the copy's family lives in a
        // separate buffer.
        QCOMPARE(PlacedStyle::of(copy), PlacedStyle::of(changed));
        // The default style must come back as the standard kept style.
        QCOMPARE(PlacedStyle::of(PlacedStyle()), PlacedStyle::standard());
        QVERIFY(PlacedStyle::of(changed) != PlacedStyle::standard());
        // -0.0 == 0 is true, so the -0 row enters here, and its kept style must still differ from
        // the one for plain 0.
        if (changed.lineWidth == 0)
            QVERIFY(PlacedStyle::of(changed) != PlacedStyle::of(zero));
        // The kept style must carry every part of the changed one, the colour's spec included.
        const PlacedStyle& kept = *PlacedStyle::of(changed);
        QCOMPARE(kept.font, changed.font);
        QCOMPARE(kept.align, changed.align);
        QCOMPARE(kept.color, changed.color);
        QCOMPARE(kept.color.spec(), changed.color.spec());
        QCOMPARE(kept.fill, changed.fill);
        QCOMPARE(kept.lineWidth, changed.lineWidth);
    }

    void outputModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("device");
        QTest::newRow("0 printer") << 0 << "Printer";
        QTest::newRow("1 screen") << 1 << "Screen";
        QTest::newRow("2 keeps the screen") << 2 << "Screen";
        // Every mode above 1, up to 255, keeps the screen.
        QTest::newRow("255 keeps the screen") << 255 << "Screen";
    }

    void outputModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, device);
        // Maps the mode to a device, then the device to its name.
        QCOMPARE(ReportDevices::name(ReportDevices::fromMode(mode)), device);
    }
};

CORVANTIS_TEST_MAIN(tst_ReportLayout)
#include "tst_ReportLayout.moc"
