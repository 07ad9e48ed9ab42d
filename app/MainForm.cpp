#include "app/MainForm.h"

#include "app/NativeWindowEvents.h"
#include "app/OperatorStatus.h"
#include "app/PanelReference.h"
#include "app/StatusTexts.h"
#include "app/UsbAdapterWatcher.h"
#include "config/SettingsDialog.h"
#include "data/CurrencyNamesValues.h"
#include "data/DeviceModel.h"
#include "data/UnsentRates.h"
#include "data/DisplayEditFilter.h"
#include "data/RateSource.h"
#include "data/IniFileWriter.h"
#include "data/SettingsStorage.h"
#include "editors/MaskDelegate.h"
#include "editors/RatesTableView.h"
#include "editors/UnsentRateMarks.h"
#include "log/Log.h"
#include "log/LogModel.h"
#include "log/LoggingCategories.h"
#include "office/BranchFollower.h"
#include "office/OfficeSettings.h"
#include "office/RatesMessage.h"
#include "operations/BoardWatch.h"
#include "operations/LineOperations.h"
#include "operations/ModeScheduler.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"
#include "iconpainter/IconPainter.h"
#include "iconpainter/PaintedIconEngine.h"
#include "ui_MainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QThread>
#include <QTimer>

namespace {

const char *const MainIniFile = "main.ini";
const char *const OperatorLogoFile = "logo.png";

// How long the entries of a successful transmission stay readable before its
// log window goes away.
constexpr unsigned long SuccessLingerMs = 500;

} // namespace

MainForm::MainForm(QWidget *parent) : QMainWindow(parent), ui(std::make_unique<Ui::MainForm>())
{
    ui->setupUi(this);
    setIcons();
    // A rate still in its editor is written first: a shortcut or mnemonic
    // sends without the focus ever leaving the cell.
    connect(ui->pbSend, &QPushButton::clicked, ui->tableView, &RatesTableView::commitEdit);
    connect(ui->pbSend, &QPushButton::clicked, this, &MainForm::sendData);
    // Enter alone confirms the cell being typed; with Ctrl it sends.
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *sendShortcut = new QShortcut(keys, this);
        connect(sendShortcut, &QShortcut::activated, ui->pbSend, &QPushButton::click);
    }
    // The tool tip promises the toolkit's about box; the program's own is
    // the action beside it.
    connect(ui->actionAboutQt, &QAction::triggered, qApp, &QApplication::aboutQt);
    connect(ui->actionAbout, &QAction::triggered, this, &MainForm::showAbout);
    latinSendKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_S), this);
    connect(latinSendKey, &QShortcut::activated, ui->pbSend, &QPushButton::click);
    updateSendKeys();
    connect(ui->actionSettings, &QAction::triggered, this, &MainForm::callSettingsDialog);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    // The window holds the actions too, so that their shortcuts work whether
    // or not the tool bar is shown; the tool bar offers no menu to hide it.
    addActions(ui->toolBar->actions());
    ui->toolBar->toggleViewAction()->setEnabled(false);
    // One size smaller than the style's own, so that the program's About
    // fits beside the others in the window's fixed width.
    ui->toolBar->setIconSize(QSize(22, 22));

    settings = SettingsStorage::instance();
    operations = LineOperations::instance();
    // Any operation on the line, whoever started it, holds off the window's own.
    connect(operations, &LineOperations::lineFreeChanged, this, &MainForm::updateLineControls);
    DataSender::instance()->setErrorReporter([](const QString &title, const QString &text) {
        QMessageBox::critical(nullptr, title, text, QMessageBox::Ok);
    });
    setPortChoiceHint();

    restoreSettings();
    // The panel holds the folder's lock: what the boards took is noted at once.
    operations->setSentRatesKept(true);
    setupRatesTable();
    setupStatus();
    // What the boards took, kept across restarts: a rate refused at the
    // guard's question stays marked as not sent.
    setSentRates(settings->sentRates.lastSent());
    connect(operations, &LineOperations::ratesSent, this,
            [this] { setSentRates(settings->sentRates.lastSent()); });
    connect(settings->currencyModel, &QAbstractItemModel::dataChanged, this, &MainForm::autoResize);
    setupReference();

    LogModel::instance()->addItem(LogKind::Info, tr("Programm Started"));

    // Told once, as soon as the window is up to carry the box.
    const QStringList loadProblems = settings->loadProblems();
    if (!loadProblems.isEmpty()) {
        QTimer::singleShot(0, this, [this, loadProblems] {
            QMessageBox::critical(this, tr("Error"), loadProblems.join(QStringLiteral("\n\n")),
                                  QMessageBox::Ok);
        });
    }

    modeScheduler = new ModeScheduler(this);
    modeScheduler->setLineBusy([this] { return !operations->isLineFree(); });
    connect(modeScheduler, &ModeScheduler::switchDue, this, [this](DayPeriod period) {
        if (period == DayPeriod::Day)
            sendMode(ModeByte::ModeDay, tr("Automatic switch to day mode."));
        else
            sendMode(ModeByte::ModeNight, tr("Automatic switch to night mode."));
    });
    // A switch held back by an operation runs once the line is free; queued,
    // so that it starts after the operation has returned, not inside it.
    connect(
        operations, &LineOperations::lineFreeChanged, modeScheduler,
        [this](bool free) {
            if (free)
                modeScheduler->check();
        },
        Qt::QueuedConnection);
    scheduleFromSettings();

    followHeadOffice();
    watchBoards();

    usbWatcher = new UsbAdapterWatcher(this);
    connect(usbWatcher, &UsbAdapterWatcher::adapterChanged, this, &MainForm::usbArrived);
    NativeWindowEvents::registerForDeviceChanges(this);
}

MainForm::~MainForm() = default;

void MainForm::setIcons()
{
    // Painted at the size and screen scale each button asks for; the dialogs
    // the window opens show its window icon too.
    setWindowIcon(PaintedIconEngine::icon(QStringLiteral("icon")));
    ui->pbSend->setIcon(PaintedIconEngine::icon(QStringLiteral("send")));
    ui->actionTurnOff->setIcon(PaintedIconEngine::icon(QStringLiteral("exit")));
    ui->actionDayMode->setIcon(PaintedIconEngine::icon(QStringLiteral("day")));
    ui->actionSetNight->setIcon(PaintedIconEngine::icon(QStringLiteral("night")));
    ui->actionSettings->setIcon(PaintedIconEngine::icon(QStringLiteral("gear")));
    ui->actionLogWindow->setIcon(PaintedIconEngine::icon(QStringLiteral("info")));
    ui->actionAboutQt->setIcon(PaintedIconEngine::icon(QStringLiteral("zorvat")));
    ui->actionAbout->setIcon(PaintedIconEngine::icon(QStringLiteral("icon")));
}

void MainForm::setupRatesTable()
{
    // The built-in logo of the resources is for ordinary screens; a denser
    // one gets it drawn with its own pixels rather than stretched.
    if (devicePixelRatioF() > 1.0) {
        ui->logo->setPixmap(QPixmap::fromImage(
            IconPainter::paintForScreen(QStringLiteral("icons/logo.png"), devicePixelRatioF())));
    }
    if (QFile::exists(QLatin1String(OperatorLogoFile))) {
        const QPixmap logo{QString::fromLatin1(OperatorLogoFile)};
        if (logo.isNull())
            qCWarning(lcApp) << "cannot read" << OperatorLogoFile << "- keeping the built-in logo";
        else
            ui->logo->setPixmap(logo);
    }

    auto *delegate = new MaskDelegate(this);
    QTableView *table = ui->tableView;
    table->setItemDelegateForColumn(0, delegate);
    table->setItemDelegateForColumn(1, delegate);

    ratesFilter = std::make_unique<DisplayEditFilter>();
    ratesFilter->setSourceModel(settings->currencyModel);
    connect(ratesFilter.get(), &QAbstractItemModel::dataChanged, this, &MainForm::autoResize);

    QFont tableFont = font();
    tableFont.setPointSize(12);
    table->setFont(tableFont);
    table->setFrameShape(QFrame::NoFrame);
    table->setFrameShadow(QFrame::Plain);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setAutoScroll(false);
    // Typing, a double click or F2 open the current cell too, since it may
    // already be current when the operator comes back to it.
    table->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::AnyKeyPressed |
                           QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setWordWrap(false);
    table->setCornerButtonEnabled(true);
    table->horizontalHeader()->setHighlightSections(false);
    table->verticalHeader()->setHighlightSections(false);

    rateMarks = new UnsentRateMarks(settings->currencyModel, this);
    rateMarks->setSourceModel(ratesFilter.get());
    table->setModel(rateMarks);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Automatic scrolling stays off (a click must not drag the table), but
    // the cell being typed into is always in sight, however Tab got there.
    connect(table->selectionModel(), &QItemSelectionModel::currentChanged, table,
            [table](const QModelIndex &current) {
                if (current.isValid())
                    table->scrollTo(current);
            });
    autoResize();
}

void MainForm::autoResize()
{
    QTableView *table = ui->tableView;
    const int rows = table->model()->rowCount();
    // With no currency there is no row 0 to measure; the header still needs
    // the height of one row.
    const int rowHeight =
        rows > 0 ? table->rowHeight(0) : table->verticalHeader()->defaultSectionSize();
    const int wanted = qMax(0, rowHeight * (rows + 1) - 3);
    table->setFixedHeight(wanted);
    // The layouts learn of the new table height only from a posted request;
    // settle them now, or the window would be clamped to the old height and a
    // shrinking table would leave it too tall.
    ui->gridLayout->activate();
    layout()->activate();
    // However many currencies there are, the window stays on the screen with
    // Send in sight; the table scrolls instead.
    if (const QScreen *shownOn = screen()) {
        const int rest = layout()->totalMinimumSize().height() - wanted;
        // Before the window is shown its frame is not known; a title bar's worth.
        const int frame = isVisible() ? frameGeometry().height() - height() : 40;
        const int room = shownOn->availableGeometry().height() - frame - rest;
        if (wanted > room && room > rowHeight) {
            table->setFixedHeight(room);
            ui->gridLayout->activate();
            layout()->activate();
        }
    }
    resize(minimumSize());
    keepOnScreen();
}

void MainForm::keepOnScreen()
{
    // A position stored on a larger screen, or before the list grew, would
    // leave Send below the screen's edge.
    const QScreen *shownOn = screen();
    if (!shownOn)
        return;
    const QRect room = shownOn->availableGeometry();
    const int frameExtra = isVisible() ? frameGeometry().height() - height() : 40;
    const int frameWidth = isVisible() ? frameGeometry().width() - width() : 0;
    const QSize outer(width() + frameWidth, height() + frameExtra);
    QPoint at = pos();
    at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() + 1 - outer.width())));
    at.setY(qBound(room.top(), at.y(), qMax(room.top(), room.bottom() + 1 - outer.height())));
    if (at != pos())
        move(at);
}

void MainForm::restoreSettings()
{
    QSettings file(QLatin1String(MainIniFile), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("MainWindow"));
    move(file.value(QStringLiteral("pos"), QPoint(200, 200)).toPoint());
    keepOnScreen();
}

void MainForm::closeEvent(QCloseEvent *event)
{
    QString problem;
    bool saved = writeIniFile(
        QLatin1String(MainIniFile), IniStart::FromExisting,
        [this](IniDocument &file) { file.setValue(QStringLiteral("MainWindow/pos"), pos()); },
        problem);
    if (!settings->saveStaticSettings()) {
        saved = false;
        problem = settings->saveProblem();
    }
    if (!saved) {
        qCWarning(lcSettings) << "writing" << MainIniFile << "failed:" << problem;
        QMessageBox::critical(this, tr("Error"),
                              tr("The settings could not be written to %1 (%2). The port, the "
                                 "transmission settings and the rates of this session are lost.")
                                  .arg(QLatin1String(MainIniFile), problem),
                              QMessageBox::Ok);
    }
    QMainWindow::closeEvent(event);
}

bool MainForm::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    return NativeWindowEvents::handle(usbWatcher, eventType, message, result) ||
           QMainWindow::nativeEvent(eventType, message, result);
}

void MainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        updateSendKeys();
        setPortChoiceHint();
    }
}

Log *MainForm::openLogWindow()
{
    // One log window: a second request brings it forward instead of piling
    // another copy exactly over it.
    if (!logWindow) {
        logWindow = new Log(this);
        placeBesideWindow(logWindow);
    }
    logWindow->followNewEntries();
    logWindow->show();
    logWindow->raise();
    logWindow->activateWindow();
    return logWindow;
}

void MainForm::placeBesideWindow(QWidget *dialog) const
{
    // Beside the main window rather than over it, so that the rates stay in
    // sight; on the left when there is no room on the right.
    const QRect frame = frameGeometry();
    const QScreen *shownOn = screen();
    const QRect room = shownOn ? shownOn->availableGeometry() : QRect();
    constexpr int Gap = 8;
    QPoint at(frame.right() + Gap, frame.top());
    if (room.isValid() && at.x() + dialog->width() > room.right())
        at.setX(qMax(room.left(), frame.left() - Gap - dialog->width()));
    if (room.isValid())
        at.setY(qBound(room.top(), at.y(), qMax(room.top(), room.bottom() - dialog->height())));
    dialog->move(at);
}

void MainForm::finishTransmission(Log *log, bool ok, int firstEntry)
{
    if (!ok) {
        if (log && firstEntry >= 0)
            log->showFirstProblemFrom(firstEntry);
        return;
    }
    // Deliberately no event processing: the operator gets half a second to see
    // that every board answered, then the window disappears by itself.
    QThread::msleep(SuccessLingerMs);
    delete log;
}

bool MainForm::beginOperation(const char *request)
{
    return operations->claim(request);
}

void MainForm::endOperation()
{
    operations->release();
}

void MainForm::followHeadOffice()
{
    const OfficeSettings office = OfficeSettings::load(QLatin1String(MainIniFile));
    if (!office.isConfigured())
        return;
    follower = new BranchFollower(office, this);
    follower->setQuestion([this](const RatesMessage &message) { return askToApply(message); });
    // A send of the head office's rates looks like the operator's own: its
    // log window closes after a clean run and stays open otherwise.
    connect(follower, &BranchFollower::aboutToApply, this, &MainForm::discardTypedRate);
    connect(follower, &BranchFollower::ratesApplied, this, [this] {
        officeEntry = LogModel::instance()->rowCount();
        officeLog = openLogWindow();
    });
    connect(follower, &BranchFollower::sent, this,
            [this](qint64, bool clean) { finishTransmission(officeLog, clean, officeEntry); });
    QString problem;
    if (!follower->start(problem)) {
        LogModel::instance()->addItem(LogKind::Error,
                                      tr("The head office is not followed: %1").arg(problem));
        delete follower;
        follower = nullptr;
    }
}

void MainForm::watchBoards()
{
    boardWatch = new BoardWatch(this);
    boardWatch->setIntervalSeconds(settings->watchIntervalSeconds);
    if (follower)
        connect(boardWatch, &BoardWatch::silentBoardsChanged, follower,
                [this] { follower->setSilentBoards(boardWatch->silentBoards()); });
}

// A rate being typed when the head office's rates come would, once its
// editor closed, be written over them: the table would then show a rate the
// boards do not. The head office wins, and the operator hears what was lost.
void MainForm::discardTypedRate(qint64 version)
{
    QTableView *table = ui->tableView;
    // The rates table has no index widgets of its own: one at the current
    // cell is its open editor.
    const QModelIndex cell = table->currentIndex();
    QWidget *editor = table->indexWidget(cell);
    QAbstractItemDelegate *delegate = table->itemDelegateForIndex(cell);
    if (!editor || !delegate)
        return;
    const auto *line = qobject_cast<QLineEdit *>(editor);
    const QString typed = line ? line->text() : QString();
    // Closed as Escape would close it: nothing is written back.
    emit delegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    LogModel::instance()->addItem(
        LogKind::Info, tr("What was being typed in the rates table (\"%1\") was discarded: the "
                          "head office's rates version %2 came meanwhile.")
                           .arg(typed)
                           .arg(version));
}

bool MainForm::askToApply(const RatesMessage &message)
{
    QStringList lines;
    for (const OfficeRate &rate : message.rates)
        lines << tr("%1: buy %2, sell %3").arg(rate.currency, rate.buy, rate.sell);
    const QString text =
        tr("The head office sent rates version %1 of %2:\n\n%3\n\nSend them to the boards now?")
            .arg(message.version)
            .arg(QLocale().toString(message.time.toLocalTime(), QLocale::ShortFormat),
                 lines.join(QLatin1Char('\n')));
    return QMessageBox::question(this, tr("Head office rates"), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void MainForm::scheduleFromSettings()
{
    DayNightSchedule schedule;
    schedule.enabled = settings->timerEnabled;
    schedule.day = QTime(settings->dayHours, settings->dayMinutes);
    schedule.night = QTime(settings->nightHours, settings->nightMinutes);
    modeScheduler->setSchedule(schedule);
}

void MainForm::updateLineControls()
{
    const bool idle = operations->isLineFree();
    ui->pbSend->setEnabled(idle);
    ui->actionDayMode->setEnabled(idle);
    ui->actionSetNight->setEnabled(idle);
    ui->actionTurnOff->setEnabled(idle);
    // The settings' tools all need the line, and a dialog opened inside an
    // operation's log entry would find every one of them refused.
    ui->actionSettings->setEnabled(idle);
}

bool MainForm::confirmRateJumps()
{
    const QList<GuardedRate> typed = guardedRates(*settings->currencyModel);
    const QList<RateJump> jumps =
        rateJumps(settings->sentRates.reference(), typed, settings->rateGuardPercent);
    if (!jumps.isEmpty()) {
        QStringList lines;
        for (const RateJump &jump : jumps)
            lines << (jump.sell ? tr("%1 sell: %2 -> %3") : tr("%1 buy: %2 -> %3"))
                         .arg(jump.currency, jump.before, jump.after);
        const QMessageBox::StandardButton answer = QMessageBox::question(
            this, tr("Check the rates"),
            tr("These rates differ from the ones last sent by more than %1 %:\n\n%2\n\nSend "
               "them anyway?")
                .arg(settings->rateGuardPercent)
                .arg(lines.join(u'\n')),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            LogModel::instance()->addItem(LogKind::Info,
                                          tr("Nothing was sent: the rates are kept for a check."));
            return false;
        }
    }
    return true;
}

void MainForm::sendData()
{
    // Rates sent as they came (from the head office, the reference, an
    // import) keep their source; anything the operator changed is theirs.
    const QList<GuardedRate> typed = guardedRates(*settings->currencyModel);
    if (ratesDiffer(typed, settings->rateSource.rates))
        settings->rateSource = {tr("typed in the panel"), systemUserName(), typed};
    if (!confirmRateJumps())
        return;
    if (!beginOperation("Send"))
        return;
    const int firstEntry = LogModel::instance()->rowCount();
    QPointer<Log> log = openLogWindow();
    QCoreApplication::processEvents();
    const SendOutcome outcome = operations->sendRates();
    status->showSend(transmissionReport(TransmissionReport::Kind::Rates, outcome,
                                        QDateTime::currentDateTime(), settings->port));
    // A cut rate keeps the window open like a failure: the operator has to
    // read it before customers do.
    finishTransmission(log, outcome.clean(), firstEntry);
    endOperation();
}

void MainForm::sendMode(quint8 mode, const QString &note)
{
    if (!beginOperation("mode change"))
        return;
    const int firstEntry = LogModel::instance()->rowCount();
    QPointer<Log> log = openLogWindow();
    if (!note.isEmpty())
        LogModel::instance()->addItem(LogKind::Info, note);
    const SendOutcome outcome = operations->switchMode(mode);
    TransmissionReport report = transmissionReport(TransmissionReport::Kind::Mode, outcome,
                                                   QDateTime::currentDateTime(), settings->port);
    report.mode = mode;
    status->showMode(report);
    finishTransmission(log, outcome.ok, firstEntry);
    endOperation();
}

void MainForm::on_actionDayMode_triggered()
{
    sendMode(ModeByte::ModeDay);
}

void MainForm::on_actionSetNight_triggered()
{
    sendMode(ModeByte::ModeNight);
}

void MainForm::on_actionTurnOff_triggered()
{
    // A request that finds the line taken is refused without a question,
    // like every other; the question would only block the running operation.
    if (operations->isLineFree() && !confirmTurnOff())
        return;
    sendMode(ModeByte::ModeOff);
}

bool MainForm::confirmTurnOff()
{
    // Off blanks every board in front of the customers at one key; a slip of
    // Ctrl+U for Ctrl+Y must not do it.
    return QMessageBox::question(this, tr("Turn the boards off"),
                                 tr("Turn every enabled board off? They show nothing until day "
                                    "or night mode is set again."),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void MainForm::on_actionLogWindow_triggered()
{
    openLogWindow();
}

void MainForm::callSettingsDialog()
{
    runSettingsDialog(false);
}

void MainForm::openBoardList()
{
    runSettingsDialog(true);
}

void MainForm::runSettingsDialog(bool boardList)
{
    if (!operations->isLineFree()) {
        LogModel::instance()->addItem(
            LogKind::Error, tr("Settings were not opened: another operation is using the line."));
        return;
    }
    QPointer<SettingsDialog> dialog = new SettingsDialog(this);
    connect(this, &MainForm::usbArrived, dialog.data(), &SettingsDialog::EnumComm);
    if (boardList)
        dialog->showBoardList();
    if (follower)
        follower->holdBack(true);
    boardWatch->holdBack(true);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The window may have been torn down while the dialog ran.
    if (!dialog)
        return;
    if (follower)
        follower->holdBack(false);
    boardWatch->holdBack(false);
    if (accepted) {
        settings->dayHours = dialog->dayHours();
        settings->dayMinutes = dialog->dayMinutes();
        settings->nightHours = dialog->nightHours();
        settings->nightMinutes = dialog->nightMinutes();
        settings->dayBrightness = dialog->dayBrightness();
        settings->nightBrightness = dialog->nightBrightness();
        settings->timerEnabled = dialog->timerEnabled();
        settings->maxTries = dialog->maxTries();
        scheduleFromSettings();
    }
    delete dialog;
    if (accepted && !settings->saveMainSettings()) {
        qCWarning(lcSettings) << "saving the settings after the settings dialog failed";
        QMessageBox::critical(this, tr("Error"),
                              tr("The settings could not be written to %1 and the folder %2 "
                                 "(%3); every file is as it was. They stay in effect until the "
                                 "program ends.")
                                  .arg(QLatin1String(MainIniFile), QStringLiteral("devices"),
                                       settings->saveProblem()));
    }
}

void MainForm::setupStatus()
{
    status = new OperatorStatus(ui->centralwidget);
    ui->gridLayout->addWidget(status, 7, 0, 1, 2);
    connect(status, &OperatorStatus::restoreRequested, this, &MainForm::restoreSentRates);
    connect(status, &OperatorStatus::settingsRequested, this, &MainForm::openBoardList);
    // Queued: the status learns its height inside a resize of the window.
    connect(status, &OperatorStatus::heightChanged, this, &MainForm::autoResize,
            Qt::QueuedConnection);
    connect(rateMarks, &UnsentRateMarks::unsentCountChanged, status,
            &OperatorStatus::setUnsentCount);
    DeviceModel *boards = settings->deviceModel;
    connect(boards, &QAbstractItemModel::rowsInserted, this, &MainForm::updateBoardPresence);
    connect(boards, &QAbstractItemModel::rowsRemoved, this, &MainForm::updateBoardPresence);
    connect(boards, &QAbstractItemModel::modelReset, this, &MainForm::updateBoardPresence);
    updateBoardPresence();
}

void MainForm::updateBoardPresence()
{
    status->setNoBoards(settings->deviceModel->rowCount() == 0);
    // The status lines take room from the table on a small screen.
    autoResize();
}

void MainForm::setSentRates(const QList<GuardedRate> &rates)
{
    sentRates = rates;
    rateMarks->setSentRates(sentRates);
}

void MainForm::restoreSentRates()
{
    // A rate still in its editor would be written over the restored one.
    ui->tableView->commitEdit();
    CurrencyNamesValues *currencies = settings->currencyModel;
    const QList<GuardedRate> back =
        sentCounterparts(sentRates, guardedRates(*currencies));
    for (int row = 0; row < back.size() && row < currencies->rowCount(); ++row) {
        currencies->setData(currencies->index(row, CurrencyNamesValues::ColBuy), back.at(row).buy);
        currencies->setData(currencies->index(row, CurrencyNamesValues::ColSell),
                            back.at(row).sell);
    }
    LogModel::instance()->addItem(LogKind::Info,
                                  tr("The rates table shows the rates last sent again."));
}

void MainForm::setupReference()
{
    reference = new PanelReference(
        settings,
        [this](const QList<GuardedRate> &rates) {
            return rateJumps(settings->sentRates.reference(), rates, settings->rateGuardPercent);
        },
        this);
    // Only an office that set up a reference gets the action, so that the
    // tool bar of every other one keeps its width.
    if (!reference->isConfigured())
        return;
    auto *take = new QAction(tr("Rates from reference"), this);
    take->setObjectName(QStringLiteral("actionReference"));
    take->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    take->setToolTip(tr("Fetch the reference and put its rates into the table (Ctrl+R)"));
    ui->toolBar->addAction(take);
    addAction(take);
    connect(take, &QAction::triggered, reference, &PanelReference::takeByHand);
    connect(operations, &LineOperations::lineFreeChanged, take, &QAction::setEnabled);
    connect(reference, &PanelReference::outcome, status, &OperatorStatus::setReferenceNote);
    connect(reference, &PanelReference::sendWanted, this, [this] {
        status->setReferenceNote(QString());
        sendData();
    });
}

void MainForm::setPortChoiceHint()
{
    // The link's advice after a port error names where this window's
    // operator chooses the port.
    DataSender::instance()->link()->setPortChoiceHint(tr("choose its port in Settings, Ctrl+S"));
}

void MainForm::updateSendKeys()
{
    // Two shortcuts on one key would cancel each other out.
    const bool ownMnemonic =
        QKeySequence::mnemonic(ui->pbSend->text()) == QKeySequence(Qt::ALT | Qt::Key_S);
    latinSendKey->setEnabled(!ownMnemonic);
}

void MainForm::showAbout()
{
    QMessageBox::about(
        this, tr("About Exchange Rates"),
        tr("<p><b>Exchange Rates</b> %1</p>"
           "<p>Sends the buy and sell rates to the LED boards of the exchange office and "
           "switches them between day mode, night mode and off.</p>"
           "<p>Help: the manual page (<tt>man rateboard</tt>). The log window (Ctrl+L) shows "
           "what every operation did. The working folder is %2.</p>")
            .arg(QStringLiteral(RATEBOARD_VERSION),
                 QDir::currentPath().toHtmlEscaped()));
}
