#include "app/HeadOfficeWindow.h"

#include "app/CursorBlinkTimeout.h"
#include "data/ConfigLock.h"
#include "data/CurrencyNamesValues.h"
#include "data/DisplayEditFilter.h"
#include "data/RateRules.h"
#include "data/SettingsStorage.h"
#include "editors/MaskDelegate.h"
#include "editors/RatesTableView.h"
#include "iconpainter/PaintedIconEngine.h"
#include "log/LogModel.h"
#include "log/LoggingCategories.h"
#include "office/BranchWatch.h"
#include "office/BranchesFilterModel.h"
#include "office/BranchesTableModel.h"
#include "office/HeadOffice.h"
#include "office/MqttClient.h"
#include "office/OfficeReport.h"
#include "office/OfficeSettings.h"
#include "reference/ReferenceSchedule.h"
#include "reference/ReferenceUpdate.h"
#include "ui_HeadOfficeWindow.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int HistoryIndexRole = Qt::UserRole;

enum HistoryColumn
{
    HistoryTime = 0,
    HistoryVersion = 1,
    HistoryBranches = 2,
    HistoryConfirmed = 3,
    HistoryRates = 4
};

QString historyPath()
{
    return QString::fromLatin1(PublicationHistory::FileName);
}

// "13", or "12–14" when the branches got different versions.
QString versionsText(const QMap<QString, qint64> &versions)
{
    if (versions.isEmpty())
        return QStringLiteral("-");
    const auto [low, high] = std::minmax_element(versions.cbegin(), versions.cend());
    if (*low == *high)
        return QString::number(*low);
    return QStringLiteral("%1–%2").arg(*low).arg(*high);
}

bool sameRates(const QList<GuardedRate> &a, const QList<GuardedRate> &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const GuardedRate &x, const GuardedRate &y) {
                          return x.name == y.name && x.buy == y.buy && x.sell == y.sell;
                      });
}

// The feed's day for the operator; a CSV names none.
QString referenceDay(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate)
                          : HeadOfficeWindow::tr("a file without a date");
}

} // namespace

HeadOfficeWindow::HeadOfficeWindow(const ConfigLock &folderLock, QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::HeadOfficeWindow>()), folderLock(folderLock)
{
    ui->setupUi(this);
    setWindowIcon(PaintedIconEngine::icon(QStringLiteral("icon")));
    settings = SettingsStorage::instance();

    setupRatesTable();
    setupBranchesTable();

    // A rate still in its editor is written first: Alt+P or Ctrl+Enter
    // publish without the focus ever leaving the cell.
    connect(ui->pbPublish, &QPushButton::clicked, ui->ratesTable, &RatesTableView::commitEdit);
    connect(ui->pbPublish, &QPushButton::clicked, this, &HeadOfficeWindow::publish);
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, ui->pbPublish, &QPushButton::click);
    }

    connect(ui->historyList, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { loadPublication(item); });
    loadHistory();

    // The ages move on only while the broker is away; connected, nothing
    // runs until a message comes.
    ageRefresh.setInterval(AgeRefreshMs);
    connect(&ageRefresh, &QTimer::timeout, branchesModel, &BranchesTableModel::refreshAges);
    confirmationsFlush.setSingleShot(true);
    confirmationsFlush.setInterval(ConfirmationsFlushMs);
    connect(&confirmationsFlush, &QTimer::timeout, this, &HeadOfficeWindow::saveConfirmations);

    // Told once, as soon as the window is up to carry the box.
    const QStringList loadProblems = settings->loadProblems();
    if (!loadProblems.isEmpty()) {
        QTimer::singleShot(0, this, [this, loadProblems] {
            QMessageBox::critical(this, tr("Error"), loadProblems.join(QStringLiteral("\n\n")),
                                  QMessageBox::Ok);
        });
    }

    // The window watches a chain all day; while nobody types, nothing of it
    // should run, the cursor of the open rate cell included.
    new CursorBlinkTimeout(CursorBlinkTimeout::DefaultTimeoutMs, this);

    watchBranches();
    ui->pbPublish->setEnabled(watch != nullptr);
    setupReference();
    fitToScreen();
}

HeadOfficeWindow::~HeadOfficeWindow()
{
    // Confirmations still being gathered are kept, not lost with the window.
    if (confirmationsFlush.isActive())
        saveConfirmations();
}

void HeadOfficeWindow::setupRatesTable()
{
    auto *delegate = new MaskDelegate(this);
    RatesTableView *table = ui->ratesTable;
    table->setItemDelegateForColumn(DisplayEditFilter::ColBuy, delegate);
    table->setItemDelegateForColumn(DisplayEditFilter::ColSell, delegate);
    ratesFilter = std::make_unique<DisplayEditFilter>();
    ratesFilter->setSourceModel(settings->currencyModel);

    // The panel's typing: a cell opens when it becomes current, on a key, a
    // double click or F2.
    table->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::AnyKeyPressed |
                           QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setWordWrap(false);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->horizontalHeader()->setHighlightSections(false);
    table->verticalHeader()->setHighlightSections(false);
    table->setModel(ratesFilter.get());
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Room for a five-digit rate with its comma in each column beside the
    // currency names.
    const int rateWidth = table->fontMetrics().horizontalAdvance(QStringLiteral("00000,0")) +
                          2 * table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    const int headerWidth = std::max({rateWidth,
                                      table->fontMetrics().horizontalAdvance(
                                          ratesFilter->headerData(0, Qt::Horizontal).toString()) +
                                          16,
                                      table->fontMetrics().horizontalAdvance(
                                          ratesFilter->headerData(1, Qt::Horizontal).toString()) +
                                          16});
    table->setMinimumWidth(table->verticalHeader()->sizeHint().width() + 2 * headerWidth +
                           table->verticalScrollBar()->sizeHint().width() +
                           2 * table->frameWidth());
    keepRatesInView();
}

void HeadOfficeWindow::keepRatesInView()
{
    // The text below Publish grows with what it reports (the changes of a
    // reference, the complaints of branches); the rates stay in view above
    // it, up to a list that would fill the screen anyway.
    constexpr int RowsKeptInView = 8;
    RatesTableView *table = ui->ratesTable;
    const int rows = std::min(ratesFilter->rowCount(), RowsKeptInView);
    table->setMinimumHeight(table->horizontalHeader()->sizeHint().height() +
                            rows * table->verticalHeader()->defaultSectionSize() +
                            2 * table->frameWidth());
}

void HeadOfficeWindow::setupBranchesTable()
{
    branchesModel = new BranchesTableModel(this);
    branchesView = new BranchesFilterModel(this);
    branchesView->setSourceModel(branchesModel);
    QTableView *table = ui->branchesTable;
    table->setModel(branchesView);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setHighlightSections(false);
    // The branch list's order until the operator picks a column; a third
    // click on it brings that order back.
    table->horizontalHeader()->setSortIndicatorClearable(true);
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table->setSortingEnabled(true);
    connect(ui->cbStateFilter, &QComboBox::currentIndexChanged, this, [this](int choice) {
        branchesView->setStateFilter(BranchesFilterModel::StateFilter(choice));
    });
    connect(ui->leNameFilter, &QLineEdit::textChanged, branchesView,
            &BranchesFilterModel::setNameFilter);
    for (const auto signal :
         {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(branchesView, signal, this, &HeadOfficeWindow::showBranchCount);
        connect(branchesView, signal, this, &HeadOfficeWindow::fitBranchesTable);
    }
    connect(branchesView, &QAbstractItemModel::modelReset, this,
            &HeadOfficeWindow::showBranchCount);
    connect(branchesView, &QAbstractItemModel::layoutChanged, this,
            &HeadOfficeWindow::showBranchCount);
    // No stretched last column: on a narrow screen it would be squeezed and
    // cut the failed boards off instead of letting the table scroll to them.
    connect(branchesModel, &QAbstractItemModel::dataChanged, this,
            &HeadOfficeWindow::fitBranchesTable);
    connect(branchesModel, &QAbstractItemModel::modelReset, this,
            &HeadOfficeWindow::fitBranchesTable);
    // The columns fit the rows in view, and again as others come into view
    // (a scroll, a sort, a filter): fitting all of a thousand rows after
    // every batch of messages kept the window too busy to take the broker's
    // acknowledgements of a publication.
    table->horizontalHeader()->setResizeContentsPrecision(0);
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &HeadOfficeWindow::fitBranchesTable);
    connect(branchesView, &QAbstractItemModel::layoutChanged, this,
            &HeadOfficeWindow::fitBranchesTable);
    fitBranchesTable();
}

void HeadOfficeWindow::showBranchCount()
{
    const int shown = branchesView->rowCount();
    const int all = branchesModel->rowCount();
    ui->lbShownBranches->setText(shown == all ? QString()
                                              : tr("%1 of %2 shown").arg(shown).arg(all));
}

void HeadOfficeWindow::fitBranchesTable()
{
    // Every column as wide as its widest text in view, and the table wide
    // enough for all of them: a state cut off at the edge would hide what
    // matters most.
    QTableView *table = ui->branchesTable;
    table->resizeColumnsToContents();
    int wanted = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < branchesModel->columnCount(); ++column)
        wanted += table->horizontalHeader()->sectionSize(column);
    // Except where the screen is narrower than the window would then be:
    // there the table scrolls sideways, and the window, Publish and the
    // status line stay on the screen. The rest of the window is measured
    // with the table at its least, so that the window never grows past the
    // screen on the way.
    table->setMinimumWidth(0);
    settleLayouts(table);
    const int least = table->minimumSizeHint().width();
    int room = wanted;
    if (const QScreen *shownOn = screen()) {
        int frame = frameGeometry().width() - width();
        if (frame <= 0)
            frame = FrameAllowance;
        room = shownOn->availableGeometry().width() - frame - (minimumSizeHint().width() - least);
    }
    table->setMinimumWidth(std::max(least, std::min(wanted, room)));
    settleLayouts(table);
}

void HeadOfficeWindow::settleLayouts(QWidget *changed)
{
    // The layouts learn of a new minimum only from posted requests, one
    // level at a time; the window's minimum is read right away.
    for (QWidget *widget = changed->parentWidget(); widget; widget = widget->parentWidget()) {
        if (widget->layout())
            widget->layout()->activate();
        if (widget == this)
            break;
    }
}

void HeadOfficeWindow::fitToScreen()
{
    // Before the window is shown, while its size is still its own to set: a
    // window manager may keep a shown window at the size it was mapped with.
    const QScreen *shownOn = screen();
    if (!shownOn)
        return;
    const QSize room =
        shownOn->availableGeometry().size() - QSize(FrameAllowance, FrameAllowance);
    resize(sizeHint().boundedTo(room).expandedTo(minimumSizeHint()));
}

void HeadOfficeWindow::watchBranches()
{
    const OfficeSettings office = OfficeSettings::load();
    if (office.branches.isEmpty()) {
        setStatusLine(tr("main.ini names no branch list: set branches to the file of branch "
                         "names in its group [Office]."));
        return;
    }
    const BranchListFile list = readBranchListFile(office.branches);
    if (!list.problem.isEmpty()) {
        setStatusLine(tr("The branch list cannot be used: %1").arg(list.problem));
        return;
    }
    branchesModel->setBranches(list.branches);

    MqttEndpoint endpoint;
    QStringList problems;
    if (!HeadOffice::readEndpoint(endpoint, problems)) {
        setStatusLine(problems.join(u'\n'));
        return;
    }
    watch = new BranchWatch(endpoint, list.branches, this);
    connect(watch, &BranchWatch::branchesChanged, this, &HeadOfficeWindow::branchesChanged);
    connect(watch, &BranchWatch::linkChanged, this, &HeadOfficeWindow::linkChanged);
    QString problem;
    if (!watch->start(problem)) {
        setStatusLine(tr("The broker cannot be reached: %1").arg(problem));
        delete watch;
        watch = nullptr;
        return;
    }
    setStatusLine(tr("Connecting to the broker %1 …").arg(urlForDisplay(office.broker)));
    ageRefresh.start();
}

void HeadOfficeWindow::branchesChanged(const QStringList &branches)
{
    // One change of the model for the whole batch: the table, its sorting
    // and its filter are worked out once, not once per message.
    QList<BranchReport> reports;
    reports.reserve(branches.size());
    for (const QString &branch : branches)
        reports.append(watch->report(branch));
    branchesModel->setReports(reports);
    for (const BranchReport &report : std::as_const(reports))
        noteConfirmation(report);
}

void HeadOfficeWindow::noteConfirmation(const BranchReport &report)
{
    if (!report.hasStatus || !report.statusProblem.isEmpty() ||
        !history.confirm(report.branch, report.appliedVersion, report.tookEffect))
        return;
    // The statuses of a chain come in a burst after a publication: the file
    // is written and the list drawn once for all that came meanwhile.
    if (!confirmationsFlush.isActive())
        confirmationsFlush.start();
}

void HeadOfficeWindow::saveConfirmations()
{
    QString problem;
    if (!history.save(historyPath(), problem)) {
        setStatusLine(tr("The confirmations of the branches were not kept in the last "
                         "publications: %1")
                          .arg(problem));
        LogModel::instance()->addItem(LogKind::Error, ui->statusLine->text());
    }
    showHistory();
}

void HeadOfficeWindow::linkChanged(bool connected, const QString &reason)
{
    branchesModel->setLinkUp(connected);
    // The journal keeps when the table could not be trusted.
    // The ages keep running with the link up too: a publication without an
    // answer turns from "sent" into "no answer yet" with its age.
    if (connected) {
        setStatusLine(tr("Connected to the broker: the table shows what the branches report."));
        LogModel::instance()->addItem(LogKind::Info, ui->statusLine->text());
        return;
    }
    // The library's reasons are sentences of their own.
    QString why = reason.trimmed();
    while (why.endsWith(u'.'))
        why.chop(1);
    setStatusLine(tr("The broker cannot be used: %1. Trying again; a row shows how old its "
                     "state is, or \"no word yet\" for a branch not heard from.")
                      .arg(why));
    LogModel::instance()->addItem(LogKind::Error, ui->statusLine->text());
}

void HeadOfficeWindow::setStatusLine(const QString &text)
{
    ui->statusLine->setText(text);
    qCInfo(lcApp) << "head office:" << text;
}

bool HeadOfficeWindow::confirmRateJumps(const QList<GuardedRate> &typed)
{
    // What `rateboard-cli publish` guards against: the last price main.ini
    // holds for each rate, not the placeholder a currency without one shows.
    const QList<RateJump> jumps =
        rateJumps(settings->sentRates.reference(), typed, settings->rateGuardPercent);
    if (jumps.isEmpty())
        return true;
    QStringList lines;
    for (const RateJump &jump : jumps)
        lines << (jump.sell ? tr("%1 sell: %2 -> %3") : tr("%1 buy: %2 -> %3"))
                     .arg(jump.currency, jump.before, jump.after);
    return QMessageBox::question(
               this, tr("Check the rates"),
               tr("These rates differ from the ones last published by more than %1 %:\n\n%2\n\n"
                  "Publish them anyway?")
                   .arg(settings->rateGuardPercent)
                   .arg(lines.join(u'\n')),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void HeadOfficeWindow::publish()
{
    if (publishing || !watch)
        return;
    ui->ratesTable->commitEdit();
    const QStringList branches = branchesModel->checkedBranches();
    if (branches.isEmpty()) {
        ui->publishResult->setText(tr("No branch is checked: nothing was published."));
        return;
    }
    // A branch refuses the whole message for one rate it cannot read or one
    // currency named twice; better said here than found in its log.
    const QList<GuardedRate> typed = guardedRates(*settings->currencyModel);
    QSet<QString> seen;
    for (const GuardedRate &rate : typed) {
        if (seen.contains(rate.name)) {
            ui->publishResult->setText(
                tr("The currency list names %1 twice, which a branch refuses: nothing was "
                   "published.")
                    .arg(rate.name));
            return;
        }
        seen.insert(rate.name);
        for (const QString &side : {rate.buy, rate.sell}) {
            const QString problem = rateTextProblem(side);
            if (!problem.isEmpty()) {
                ui->publishResult->setText(
                    tr("%1 \"%2\": %3; nothing was published.").arg(rate.name, side, problem));
                return;
            }
        }
    }
    if (!confirmRateJumps(typed)) {
        ui->publishResult->setText(tr("Nothing was published: the rates are kept for a check."));
        return;
    }

    QList<OfficeRate> rates;
    for (const GuardedRate &rate : typed)
        rates.append({rate.name, storedRateText(rate.buy), storedRateText(rate.sell)});

    publishing = true;
    ui->pbPublish->setEnabled(false);
    ui->ratesTable->setEnabled(false);
    ui->historyList->setEnabled(false);
    ui->publishResult->setText(tr("Publishing to %n branch(es) …", nullptr, int(branches.size())));

    QStringList complaints;
    HeadOffice office([](const QString &) {},
                      [&complaints](const QString &text) { complaints << text; });
    office.useHeldLock(folderLock);
    const OfficeResult result = office.publish(branches, rates);

    publishing = false;
    ui->pbPublish->setEnabled(true);
    ui->ratesTable->setEnabled(true);
    ui->historyList->setEnabled(true);
    if (result != OfficeResult::Done) {
        ui->publishResult->setText(
            tr("The rates were not published: %1").arg(complaints.join(QStringLiteral("; "))));
    } else {
        Publication publication;
        publication.time = QDateTime::currentDateTime();
        publication.versions = office.publishedVersions();
        publication.rates = rates;
        branchesModel->markSent(publication.versions);
        settings->sentRates.stored(typed);
        QString text = tr("Published to %n branch(es).", nullptr, int(branches.size()));
        if (!complaints.isEmpty())
            text += u' ' + complaints.join(QStringLiteral("; "));
        ui->publishResult->setText(text);
        // The next publication, here or by `rateboard-cli publish`, is
        // guarded against these rates.
        if (!settings->saveStaticSettings()) {
            qCWarning(lcSettings) << "storing the published rates in main.ini failed";
            QMessageBox::critical(this, tr("Error"),
                                  tr("The rates were published, but could not be stored in "
                                     "main.ini (%1): the rate guard of the next publication "
                                     "compares against the rates stored before.")
                                      .arg(settings->saveProblem()));
        }
        recordPublication(publication);
    }
    publicationEnded(result == OfficeResult::Done);
    if (closeWhenPublished)
        close();
}

void HeadOfficeWindow::setupReference()
{
    tableAsPublished = guardedRates(*settings->currencyModel);
    const ReferenceSettings &reference = settings->reference;
    // A head office without a reference has no use for the button.
    ui->pbReference->setVisible(reference.isConfigured());
    if (!reference.isConfigured())
        return;
    referenceUpdate = new ReferenceUpdate(reference, settings->currencyModel, this);
    connect(referenceUpdate, &ReferenceUpdate::ready, this, &HeadOfficeWindow::referenceReady);
    connect(referenceUpdate, &ReferenceUpdate::failed, this, &HeadOfficeWindow::referenceFailed);
    connect(ui->pbReference, &QPushButton::clicked, this, [this] { fetchReference(false); });
    referenceSchedule = new ReferenceSchedule(this);
    referenceSchedule->setObjectName(QStringLiteral("referenceSchedule"));
    connect(referenceSchedule, &ReferenceSchedule::due, this, [this] { fetchReference(true); });
    referenceSchedule->setTimes(reference.times);
}

void HeadOfficeWindow::fetchReference(bool scheduled)
{
    // One fetch at a time; its answer serves whoever asked meanwhile.
    if (!referenceUpdate || referenceUpdate->isRunning())
        return;
    referenceScheduled = scheduled;
    ui->pbReference->setEnabled(false);
    const QString text = tr("Fetching the reference …");
    if (scheduled)
        setStatusLine(text);
    else
        ui->publishResult->setText(text);
    referenceUpdate->start();
}

void HeadOfficeWindow::referenceFailed(const QString &problem)
{
    ui->pbReference->setEnabled(true);
    if (referenceScheduled) {
        sayOfReference(LogKind::Error, tr("The reference due now was not taken: %1").arg(problem));
        return;
    }
    ui->publishResult->setText(problem);
    LogModel::instance()->addItem(LogKind::Error, problem);
}

void HeadOfficeWindow::referenceReady(const ReferenceRates &rates, const QDate &date)
{
    ui->pbReference->setEnabled(true);
    // The publication under way read the rates table when it began and
    // stores it when it ends: the reference goes in after it.
    if (publishing) {
        pendingReference = std::make_pair(rates, date);
        return;
    }
    if (referenceScheduled)
        publishReferenceByItself(rates, date);
    else
        takeReference(rates, date);
}

void HeadOfficeWindow::takeReference(const ReferenceRates &rates, const QDate &date)
{
    ui->ratesTable->commitEdit();
    applyReferenceRates(rates, *settings->currencyModel);
    const QStringList changes = referenceChangeLines(rates);
    ui->publishResult->setText(
        tr("The reference of %1 is in the rates table; Publish sends it:").arg(referenceDay(date)) +
        u' ' + changes.join(QStringLiteral("; ")));
    LogModel::instance()->addItem(LogKind::Info,
                                  tr("The reference of %1 was taken into the rates table: %2")
                                      .arg(referenceDay(date), changes.join(QStringLiteral("; "))));
}

void HeadOfficeWindow::publishReferenceByItself(const ReferenceRates &rates, const QDate &date)
{
    const QString day = referenceDay(date);
    const QStringList changes = referenceChangeLines(rates);
    if (rates.changeCount() == 0) {
        sayOfReference(LogKind::Info,
                       tr("The reference of %1 changes no rate; nothing was published.").arg(day));
        return;
    }
    // Whatever the operator typed and has not published stays theirs to
    // publish; the schedule would send it unseen along with the reference.
    ui->ratesTable->commitEdit();
    CurrencyNamesValues *currencies = settings->currencyModel;
    if (!sameRates(guardedRates(*currencies), tableAsPublished)) {
        sayOfReference(LogKind::Error,
                       tr("The reference of %1 was not published: the rates table holds rates "
                          "that were not published. Publish them, or take the reference with "
                          "Rates from reference.")
                           .arg(day));
        return;
    }
    applyReferenceRates(rates, *currencies);
    const QList<RateJump> jumps =
        rateJumps(settings->sentRates.reference(), guardedRates(*currencies),
                  settings->rateGuardPercent);
    if (!jumps.isEmpty()) {
        QStringList moves;
        for (const RateJump &jump : jumps)
            moves << (jump.sell ? tr("%1 sell: %2 -> %3") : tr("%1 buy: %2 -> %3"))
                         .arg(jump.currency, jump.before, jump.after);
        ui->publishResult->setText(changes.join(QStringLiteral("; ")));
        sayOfReference(LogKind::Error,
                       tr("The reference of %1 was not published: %2 moves more than %3 % from "
                          "the rates published last. Its rates are in the rates table for a "
                          "check; Publish sends them.")
                           .arg(day, moves.join(QStringLiteral(", ")))
                           .arg(settings->rateGuardPercent));
        return;
    }
    if (!watch) {
        sayOfReference(LogKind::Error,
                       tr("The reference of %1 is in the rates table but was not published: "
                          "there is no broker to publish to.")
                           .arg(day));
        return;
    }
    lastPublicationDone = false;
    publish();
    if (lastPublicationDone)
        sayOfReference(LogKind::Info, tr("The reference of %1 was published by itself: %2")
                                          .arg(day, changes.join(QStringLiteral("; "))));
    else
        sayOfReference(LogKind::Error, tr("The reference of %1 is in the rates table but was "
                                          "not published: %2")
                                           .arg(day, ui->publishResult->text()));
}

void HeadOfficeWindow::sayOfReference(int kind, const QString &text)
{
    setStatusLine(text);
    LogModel::instance()->addItem(kind, text);
}

void HeadOfficeWindow::publicationEnded(bool done)
{
    lastPublicationDone = done;
    if (done)
        tableAsPublished = guardedRates(*settings->currencyModel);
    if (!pendingReference)
        return;
    // After this publication has returned, not inside it.
    QTimer::singleShot(0, this, [this] {
        if (!pendingReference || publishing)
            return;
        const auto [rates, date] = *pendingReference;
        pendingReference.reset();
        referenceReady(rates, date);
    });
}

void HeadOfficeWindow::loadHistory()
{
    QString problem;
    history = PublicationHistory::load(historyPath(), problem);
    if (!problem.isEmpty()) {
        QTimer::singleShot(0, this, [this, problem] {
            QMessageBox::critical(this, tr("Error"),
                                  tr("The last publications cannot be shown: %1").arg(problem),
                                  QMessageBox::Ok);
        });
    }
    showHistory();
}

void HeadOfficeWindow::showHistory()
{
    QTreeWidget *list = ui->historyList;
    list->clear();
    // The newest first: it is the one most often looked for.
    for (qsizetype i = history.entries.size() - 1; i >= 0; --i) {
        const Publication &publication = history.entries.at(i);
        QStringList rates;
        QStringList rateLines;
        for (const OfficeRate &rate : publication.rates) {
            rates << tr("%1 %2 / %3").arg(rate.currency, rate.buy, rate.sell);
            rateLines << tr("%1: buy %2, sell %3").arg(rate.currency, rate.buy, rate.sell);
        }
        auto *item = new QTreeWidgetItem(list);
        item->setText(HistoryTime,
                      QLocale().toString(publication.time.toLocalTime(), QLocale::ShortFormat));
        item->setText(HistoryVersion, versionsText(publication.versions));
        item->setText(HistoryBranches, publication.versions.keys().join(QStringLiteral(", ")));
        item->setText(HistoryConfirmed, confirmationsText(publication));
        item->setToolTip(HistoryConfirmed, confirmationsDetail(publication));
        item->setText(HistoryRates, rates.join(QStringLiteral("; ")));
        item->setToolTip(HistoryRates, rateLines.join(u'\n'));
        item->setData(HistoryTime, HistoryIndexRole, qlonglong(i));
    }
    for (int column : {HistoryTime, HistoryVersion, HistoryBranches, HistoryConfirmed})
        list->resizeColumnToContents(column);
}

void HeadOfficeWindow::recordPublication(const Publication &publication)
{
    history.add(publication);
    // A branch quick enough may have confirmed it while the publication was
    // still waiting for the broker.
    if (watch) {
        for (auto it = publication.versions.cbegin(); it != publication.versions.cend(); ++it)
            noteConfirmation(watch->report(it.key()));
    }
    QString problem;
    if (!history.save(historyPath(), problem))
        QMessageBox::critical(
            this, tr("Error"),
            tr("The publication was not added to the last publications: %1").arg(problem));
    showHistory();
}

void HeadOfficeWindow::loadPublication(QTreeWidgetItem *item)
{
    if (publishing || !item)
        return;
    const qlonglong index = item->data(HistoryTime, HistoryIndexRole).toLongLong();
    if (index < 0 || index >= history.entries.size())
        return;
    const Publication &publication = history.entries.at(index);
    ui->ratesTable->commitEdit();
    CurrencyNamesValues *currencies = settings->currencyModel;
    QStringList missing;
    for (const OfficeRate &rate : publication.rates) {
        bool found = false;
        for (int row = 0; row < currencies->rowCount(); ++row) {
            if (currencies->nameAt(row) != rate.currency)
                continue;
            currencies->setData(currencies->index(row, CurrencyNamesValues::ColBuy), rate.buy);
            currencies->setData(currencies->index(row, CurrencyNamesValues::ColSell), rate.sell);
            found = true;
        }
        if (!found)
            missing << rate.currency;
    }
    QString text =
        tr("The rates published %1 are in the rates table; Publish sends them.")
            .arg(QLocale().toString(publication.time.toLocalTime(), QLocale::ShortFormat));
    if (!missing.isEmpty())
        text += u' ' + tr("Not in the currency list any more, so left out: %1.")
                           .arg(missing.join(QStringLiteral(", ")));
    ui->publishResult->setText(text);
}

void HeadOfficeWindow::closeEvent(QCloseEvent *event)
{
    // The publication runs inside this window's event loop; it ends within
    // the broker's wait, and the window closes then.
    if (publishing) {
        closeWhenPublished = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void HeadOfficeWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        showHistory();
    }
}
