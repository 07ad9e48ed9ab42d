#include "app/MainForm.h"

#include "app/UsbAdapterWatcher.h"
#include "config/SettingsDialog.h"
#include "data/CurrencyNamesValues.h"
#include "data/DisplayEditFilter.h"
#include "data/IniFileWriter.h"
#include "data/RateSource.h"
#include "data/SettingsStorage.h"
#include "editors/MaskDelegate.h"
#include "editors/RatesTableView.h"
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

#include <algorithm>

// dbt.h uses the types windows.h declares and does not include it itself,
// hence the blocks of their own, which the include sorting keeps in order.
#ifdef Q_OS_WIN
#include <windows.h>

#include <dbt.h>
#endif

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
    // The tool tip promises the toolkit's about box; the window itself adds
    // nothing to it.
    connect(ui->actionAboutQt, &QAction::triggered, qApp, &QApplication::aboutQt);
    connect(ui->actionSettings, &QAction::triggered, this, &MainForm::callSettingsDialog);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    // The window holds the actions too, so that their shortcuts work whether
    // or not the tool bar is shown; the tool bar offers no menu to hide it.
    addActions(ui->toolBar->actions());
    ui->toolBar->toggleViewAction()->setEnabled(false);

    settings = SettingsStorage::instance();
    operations = LineOperations::instance();
    // Any operation on the line, whoever started it, holds off the window's own.
    connect(operations, &LineOperations::lineFreeChanged, this, &MainForm::updateLineControls);
    DataSender::instance()->setErrorReporter([](const QString &title, const QString &text) {
        QMessageBox::critical(nullptr, title, text, QMessageBox::Ok);
    });

    restoreSettings();
    ratesAsTheyCame = guardedRates(*settings->currencyModel);
    // The panel holds the folder's lock: what the boards took is noted at once.
    operations->setSentRatesKept(true);
    setupRatesTable();
    connect(settings->currencyModel, &QAbstractItemModel::dataChanged, this, &MainForm::autoResize);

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
    registerForUsbNotifications();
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

    table->setModel(ratesFilter.get());
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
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
}

void MainForm::restoreSettings()
{
    QSettings file(QLatin1String(MainIniFile), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("MainWindow"));
    move(file.value(QStringLiteral("pos"), QPoint(200, 200)).toPoint());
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
#ifdef Q_OS_WIN
    if (eventType == "windows_generic_MSG") {
        const auto *msg = static_cast<const MSG *>(message);
        std::optional<quint32> broadcastDeviceType;
        if (msg->message == WM_DEVICECHANGE && msg->lParam != 0)
            broadcastDeviceType =
                reinterpret_cast<const DEV_BROADCAST_HDR *>(msg->lParam)->dbch_devicetype;
        if (usbWatcher->handleNativeMessage(msg->message, msg->wParam, broadcastDeviceType)) {
            *result = 0;
            return true;
        }
    }
#endif
    return QMainWindow::nativeEvent(eventType, message, result);
}

void MainForm::registerForUsbNotifications()
{
#ifdef Q_OS_WIN
    // The USB device interface class; the result is not checked because the
    // settings dialog's refresh button still works without notifications.
    static const GUID usbDeviceInterface = {
        0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
    DEV_BROADCAST_DEVICEINTERFACE filter = {};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = usbDeviceInterface;
    RegisterDeviceNotification(reinterpret_cast<HANDLE>(winId()), &filter,
                               DEVICE_NOTIFY_WINDOW_HANDLE);
#endif
}

void MainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

Log *MainForm::openLogWindow()
{
    // One log window: a second request brings it forward instead of piling
    // another copy exactly over it.
    if (!logWindow) {
        logWindow = new Log(this);
        placeBesideWindow(logWindow);
    }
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

void MainForm::finishTransmission(Log *log, bool ok)
{
    if (!ok)
        return;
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
        ratesAsTheyCame = guardedRates(*settings->currencyModel);
        officeLog = openLogWindow();
    });
    connect(follower, &BranchFollower::sent, this,
            [this](qint64, bool clean) { finishTransmission(officeLog, clean); });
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
    const QList<GuardedRate> typed = guardedRates(*settings->currencyModel);
    const bool retyped = typed.size() != ratesAsTheyCame.size() ||
                         !std::equal(typed.cbegin(), typed.cend(), ratesAsTheyCame.cbegin(),
                                     [](const GuardedRate &a, const GuardedRate &b) {
                                         return a.name == b.name && a.buy == b.buy &&
                                                a.sell == b.sell;
                                     });
    // Rates sent as they came (from the head office, the reference, an
    // import) keep their source; anything the operator changed is theirs.
    if (retyped)
        settings->rateSource = {tr("typed in the panel"), systemUserName()};
    if (!confirmRateJumps())
        return;
    ratesAsTheyCame = typed;
    if (!beginOperation("Send"))
        return;
    QPointer<Log> log = openLogWindow();
    QCoreApplication::processEvents();
    // A cut rate keeps the window open like a failure: the operator has to
    // read it before customers do.
    finishTransmission(log, operations->sendRates().clean());
    endOperation();
}

void MainForm::sendMode(quint8 mode, const QString &note)
{
    if (!beginOperation("mode change"))
        return;
    QPointer<Log> log = openLogWindow();
    if (!note.isEmpty())
        LogModel::instance()->addItem(LogKind::Info, note);
    finishTransmission(log, operations->switchMode(mode));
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
    sendMode(ModeByte::ModeOff);
}

void MainForm::on_actionLogWindow_triggered()
{
    openLogWindow();
}

void MainForm::callSettingsDialog()
{
    if (!operations->isLineFree()) {
        LogModel::instance()->addItem(
            LogKind::Error, tr("Settings were not opened: another operation is using the line."));
        return;
    }
    QPointer<SettingsDialog> dialog = new SettingsDialog(this);
    connect(this, &MainForm::usbArrived, dialog.data(), &SettingsDialog::EnumComm);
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
