/*
 * Opens the program's windows one by one in two languages and two font sizes and looks for text
 * that was given too little room. Each row of the table sets translator and font first, then
 * builds its window, waits until it is laid out, and walks the visible widgets, comparing the
 * needed size with the actual one. Boards, currencies and a log entry are put into the shared
 * models once, before the first row. Translators and font apply to the whole application, so they
 * are undone after each row.
 */
#include "app/HeadOfficeWindow.h"
#include "app/MainForm.h"
#include "config/SettingsDialog.h"
#include "data/ConfigLock.h"
#include "data/CurrencyNamesValues.h"
#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/SettingsStorage.h"
#include "editors/CurrencyNamesDialog.h"
#include "editors/DialogDetails.h"
#include "log/Log.h"
#include "log/LogModel.h"
#include "office/BranchesTableModel.h"
#include "office/PublicationHistory.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QTranslator>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Takes its text by value because remove() works in place. It serves the messages only; the widths
// are measured on the original text, with the mnemonic flag taking care of the ampersand.
QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Everything in `window` whose text needs more room than it was given, one
// line each; the window is shown first, so that the layouts have done their
// work.
QStringList clippedTexts(QWidget *window)
{
    QStringList clipped;
    // Text that fits exactly passes; one pixel more is reported, with both numbers for the
    // message.
    const auto report = [&clipped](const QWidget *widget, const QString &text, int needed,
                                   int given) {
        if (needed > given)
            clipped << QStringLiteral("%1 \"%2\": needs %3, has %4")
                           .arg(widget->objectName(), text)
                           .arg(needed)
                           .arg(given);
    };
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // Leaves out hidden widgets, among them the pages of tabs that are not in front. That is
        // why the settings dialog has a row of its own for the boards.
        if (!widget->isVisibleTo(window))
            continue;
        // A layout squeezed below its minimum pushes widgets past the edge of
        // the window, where they are cut off whatever their own size.
        const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
        // The whole rectangle must lie inside, whatever the kind of widget; the checks of its text
        // still follow.
        if (!window->rect().contains(inWindow))
            clipped << QStringLiteral("%1 (%2) reaches past the window's edge")
                           .arg(widget->objectName(),
                                QString::fromLatin1(widget->metaObject()->className()));
        const QFontMetrics metrics = widget->fontMetrics();
        QStyle *style = widget->style();
        // The order of the casts matters: a check box is also an abstract button, and in that
        // branch the room for its indicator would not be counted.
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (label->text().isEmpty() || !label->pixmap().isNull())
                continue;
            // Wrapped text can grow downwards only, so its height at the present width counts. In
            // the other case the frame is added to both sides and cancels out, leaving text and
            // margin against the contents.
            if (label->wordWrap())
                report(label, label->text(), label->heightForWidth(label->width()),
                       label->height());
            else
                report(label, label->text(),
                       metrics.size(Qt::TextShowMnemonic, label->text()).width() +
                           2 * label->margin() + 2 * label->frameWidth(),
                       label->contentsRect().width() + 2 * label->frameWidth());
        } else if (auto *box = qobject_cast<QCheckBox *>(widget)) {
            report(box, box->text(),
                   metrics.size(Qt::TextShowMnemonic, box->text()).width() +
                       style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                       style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box),
                   box->width());
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            // A tool button that shows its icon alone has its text as a tip.
            const auto *tool = qobject_cast<QToolButton *>(button);
            // A tool button set to show its icon alone is still measured if it has no icon, for
            // then the text is what it shows.
            if (button->text().isEmpty() ||
                (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly &&
                 !tool->icon().isNull()))
                continue;
            const QSize text = metrics.size(Qt::TextShowMnemonic, button->text());
            // An icon 16 wide counts as 20 with its gap, and the check of the width adds 4 more,
            // so such a button needs 24 on top of its text.
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            // The text and icon themselves, with a pixel or two of the bevel.
            report(button, plain(button->text()), text.width() + icon + 4, button->width());
            // A larger font can still fit in width while a fixed height cuts it.
            report(button, plain(button->text()), text.height(), button->height());
        } else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                report(tabs, plain(tabs->tabText(i)),
                       metrics.size(Qt::TextShowMnemonic, tabs->tabText(i)).width(),
                       tabs->tabRect(i).width());
        } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
            report(group, group->title(), metrics.horizontalAdvance(group->title()),
                   group->width());
        } else if (auto *header = qobject_cast<QHeaderView *>(widget)) {
            // Row headings are passed over, and without a model there is no text to ask for.
            if (header->orientation() != Qt::Horizontal || !header->model())
                continue;
            const int margin = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int section = 0; section < header->count(); ++section) {
                if (header->isSectionHidden(section))
                    continue;
                const QString text =
                    header->model()->headerData(section, Qt::Horizontal).toString();
                // Two things are checked for each column: its own width, then where it ends. A
                // column that starts at 300 and is 120 wide ends at 420, so in a viewport of 400
                // it is reported even if its heading fits.
                report(header, text, metrics.horizontalAdvance(text) + margin,
                       header->sectionSize(section));
                // A column cut off at the view's edge, behind a scroll bar.
                report(header, text,
                       header->sectionViewportPosition(section) + header->sectionSize(section),
                       header->viewport()->width());
            }
        } else if (auto *view = qobject_cast<QTableView *>(widget)) {
            // The view's own model, so sorting and filtering are already applied to the rows.
            const QAbstractItemModel *model = view->model();
            if (!model)
                continue;
            // The style's margin plus one pixel on either side of the text; a margin of 2 gives 2
            // * (2 + 1) = 6.
            const int margin =
                2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
            // Rows scrolled out of sight count too, since they share the width of the column.
            for (int row = 0; row < model->rowCount(); ++row) {
                for (int column = 0; column < model->columnCount(); ++column) {
                    if (view->isColumnHidden(column))
                        continue;
                    const QString text = model->index(row, column).data().toString();
                    if (text.isEmpty())
                        continue;
                    report(view, text, view->fontMetrics().horizontalAdvance(text) + margin,
                           view->columnWidth(column));
                }
            }
        }
    }
    return clipped;
}

void addBoard(const QString &name, int address, int type, int status)
{
    DeviceController controller(SettingsStorage::instance()->deviceModel);
    const QModelIndex row = controller.addDevice(true, address, name, type, status, QString());
    // A negative status stands for a board that has not answered, so no answered status is stored
    // for it.
    if (status >= 0)
        controller.setAnsweredStatus(row, status);
}

// A branch report as the broker gives it, heard at a quarter past two.
BranchReport branchReport(const QString &branch, qint64 published, qint64 applied,
                          const QList<BoardStatus> &boards, int online)
{
    // Negative arguments mean that this part was never heard: -1 as published or applied clears
    // the matching flag. For online, -1 is unknown, 0 is offline and 1 is online.
    BranchReport report;
    report.branch = branch;
    report.heardAt = QDateTime(QDate(2026, 12, 16), QTime(14, 15));
    report.hasRates = published >= 0;
    report.publishedVersion = published;
    report.hasStatus = applied >= 0;
    report.appliedVersion = applied;
    report.appliedTime = QDateTime(QDate(2026, 12, 16), QTime(8, 55, 3));
    report.boards = boards;
    report.hasOnline = online >= 0;
    report.online = online > 0;
    return report;
}

// Every state the branches' table shows, with the longest texts: the broker
// away, so that each row carries its age too, and a publication in the
// history.
void fillHeadOffice(HeadOfficeWindow &window)
{
    // Under the table's sorting and filter.
    auto *model = window.findChild<BranchesTableModel *>();
    // A failure here ends this helper alone, so the caller has to ask whether the test has failed.
    QVERIFY(model);
    // One board that took the rates and two that did not, to make a long text for the row.
    const QList<BoardStatus> failed{{QStringLiteral("Hall_left"), 1, true},
                                    {QStringLiteral("Window_display"), 3, false},
                                    {QStringLiteral("Old_board"), 5, false}};
    // Five branches in different states: kyiv is up to date, lviv one version behind with failed
    // boards, odesa offline without a status, kharkiv sent to but not heard from, and
    // dnipro-central gets nothing at all.
    model->setBranches({"kyiv", "lviv", "odesa", "kharkiv", "dnipro-central"});
    // Five minutes after the time the reports were heard, so the ages shown are the same on each
    // run.
    model->setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(14, 20)); });
    model->setReport(branchReport(QStringLiteral("kyiv"), 13, 13, {}, 1));
    model->setReport(branchReport(QStringLiteral("lviv"), 13, 12, failed, 1));
    model->setReport(branchReport(QStringLiteral("odesa"), 13, -1, {}, 0));
    model->markSent(QStringLiteral("kharkiv"), 14);
    model->setLinkUp(false);
}

} // namespace

// Every window and dialog in English and Russian, with the toolkit's font and
// one half larger: no label, button, tab, heading or cell may need more room
// than its layout gives it. The suite runs once more at twice the scale.
class TestTextFits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsFit_data();
    void windowsFit();
    void cleanup();

private:
    QFont originalFont;
    // An installed translator is used by the application but not owned by it, so both live here
    // until cleanup() has removed them.
    std::unique_ptr<QTranslator> program;
    std::unique_ptr<QTranslator> toolkit;
};

void TestTextFits::initTestCase()
{
    // Taken before any row changes the font. Scaling the current font instead would add up: 1.5
    // twice makes 2.25.
    originalFont = QApplication::font();
    SettingsStorage *settings = SettingsStorage::instance();
    CurrencyNamesValues *names = settings->currencyModel;
    // Clears names that are already there, so the tables have exactly these four currencies.
    names->removeRows(0, names->rowCount());
    for (const char *name : {"USD", "EUR", "GBP", "CHF"})
        names->addName(QString::fromLatin1(name));
    settings->deviceModel->clear();
    // Four boards of different types and states, the last of them without an answered status, to
    // bring varied texts into the boards' table.
    addBoard(QStringLiteral("Hall_left"), 1, 1, 1);
    addBoard(QStringLiteral("Window_display"), 3, 2, 0);
    addBoard(QStringLiteral("Clock"), 4, 3, 3);
    addBoard(QStringLiteral("Old_board"), 5, 0, -1);
    // A long entry, so that the log window is not measured empty.
    LogModel::instance()->addItem(
        LogKind::Error,
        QStringLiteral("Warning: Hall_left will show USD buy 12345 as \"2345\"; the "
                       "typed \"12345\" does not fit its field."));
}

void TestTextFits::windowsFit_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<qreal>("fontScale");
    QTest::addColumn<QString>("window");
    // 2 languages, 2 sizes and 7 windows make 28 rows.
    for (const char *language : {"en", "ru"}) {
        for (const qreal scale : {1.0, 1.5}) {
            // windowsFit() compares these names literally. One it does not know ends in its last
            // branch and opens the currencies dialog, so a new window needs a branch there as
            // well.
            for (const char *window : {"main", "settings timer", "settings boards", "details",
                                       "log", "currencies", "head office"})
                QTest::addRow("%s, font x%.1f, %s", language, scale, window)
                    << QString::fromLatin1(language) << scale << QString::fromLatin1(window);
        }
    }
}

void TestTextFits::cleanup()
{
    // Runs after a failed row too, so the next one starts clean. Each translator is taken out of
    // the application before it is destroyed; for a toolkit translator that was never installed,
    // the removal does nothing.
    if (program)
        QCoreApplication::removeTranslator(program.get());
    if (toolkit)
        QCoreApplication::removeTranslator(toolkit.get());
    program.reset();
    toolkit.reset();
    QApplication::setFont(originalFont);
}

void TestTextFits::windowsFit()
{
    QFETCH(QString, language);
    QFETCH(qreal, fontScale);
    QFETCH(QString, window);
    // Installed before any window is built, so that the texts are translated from the start.
    // English is the language of the sources and needs no translator.
    if (language == QLatin1String("ru")) {
        program = std::make_unique<QTranslator>();
        QVERIFY(program->load(QStringLiteral(RATEBOARD_QM_DIR "/velmo_ru.qm")));
        QCoreApplication::installTranslator(program.get());
        toolkit = std::make_unique<QTranslator>();
        // The program's own translation must load, while that of the toolkit is optional: without
        // it, the toolkit's texts stay as they are.
        if (toolkit->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(toolkit.get());
    }
    QFont font = originalFont;
    // A font of 10 points becomes 15 at the scale of 1.5.
    font.setPointSizeF(font.pointSizeF() * fontScale);
    QApplication::setFont(font);

    SettingsStorage *settings = SettingsStorage::instance();
    MainForm main;
    // Declared after the main window and so destroyed before it. The settings dialog is a child of
    // that window, which would otherwise delete it first and leave this pointer to delete it
    // again.
    std::unique_ptr<QWidget> shown;
    const ConfigLock headLock(QDir::currentPath());
    if (window == QLatin1String("head office")) {
        PublicationHistory history;
        // The history reaches the window through its file: it is saved before the window is built
        // and removed right after, so that it does not linger for other rows.
        history.add({QDateTime(QDate(2026, 12, 16), QTime(8, 55)),
                     {{"kyiv", 13}, {"lviv", 13}, {"odesa", 12}},
                     {{"USD", "41,25", "41,80"}, {"EUR", "44,90", "45,60"}},
                     {{"kyiv", QDateTime(QDate(2026, 12, 16), QTime(8, 55, 40))}}});
        QString problem;
        QVERIFY2(history.save(QString::fromLatin1(PublicationHistory::FileName), problem),
                 qPrintable(problem));
        auto head = std::make_unique<HeadOfficeWindow>(headLock);
        QFile::remove(QString::fromLatin1(PublicationHistory::FileName));
        fillHeadOffice(*head);
        // Picks up a failed check inside fillHeadOffice(), which could not end this function by
        // itself.
        if (QTest::currentTestFailed())
            return;
        // Makes sure that the entry was really loaded, since an empty list would fit in any case.
        QCOMPARE(head->findChild<QTreeWidget *>(QStringLiteral("historyList"))->topLevelItemCount(),
                 1);
        shown = std::move(head);
    } else if (window == QLatin1String("main")) {
        main.show();
    } else if (window.startsWith(QLatin1String("settings"))) {
        auto *dialog = new SettingsDialog(&main, PortSources());
        // Brings the second tab to the front, because pages behind it are not measured.
        if (window.endsWith(QLatin1String("boards")))
            dialog->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(1);
        shown.reset(dialog);
    } else if (window == QLatin1String("details")) {
        // Opens the details of the first board, Hall_left.
        shown = std::make_unique<DialogDetails>(settings->currencyModel, settings->deviceModel,
                                                settings->deviceModel->index(0, 0));
    } else if (window == QLatin1String("log")) {
        shown = std::make_unique<Log>();
    } else {
        shown = std::make_unique<CurrencyNamesDialog>(settings->currencyModel);
    }
    // Nothing was stored for the row "main", so there the main window itself is measured.
    QWidget *checked = shown ? shown.get() : static_cast<QWidget *>(&main);
    checked->show();
    QVERIFY(QTest::qWaitForWindowExposed(checked));
    // Lets pending layout events run, so that the sizes read next are final.
    QCoreApplication::processEvents();

    const QStringList clipped = clippedTexts(checked);
    // Shows all the places found at once, one per line, instead of stopping at the first.
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestTextFits)
#include "tst_textfits.moc"
