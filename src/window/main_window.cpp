/*
 * Builds the station's main window and ties its controls to the injected TWindowServices. Work
 * from other threads (scale readings, service restarts, the online and download workers) reaches
 * widgets only through lambdas posted to mailbox_, which run on the window's thread and are
 * dropped once the destructor closes the mailbox. Starting the services clears the memo, writes
 * the start lines, shows the settings, asks for one verbose online check and starts the timer.
 * Online checks are serialised by onlineBusy_, with checkAgain_ and verbosePending_ recording
 * requests that arrive while one runs.
 */
#include "window/main_window.h"

#include "online/limits.h"
#include "support/program_state.h"
#include "support/settings.h"
#include "window/panels.h"
#include "window/setup_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <utility>

namespace ws {
namespace {

const QColor Lime(0x00, 0xFF, 0x00);

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

const char* YesOrFalse(bool value) {
    return value ? "Yes" : "False";
}

// Text up to the first comma; a list without a comma comes back whole, and an empty one comes back
// empty.
std::string FirstAddress(const std::string& addresses) {
    return addresses.substr(0, addresses.find(','));
}

// Month and day pass through unsigned because std::chrono::month and day convert explicitly to
// unsigned, not to int.
QDate ToQDate(TDate date) {
    return QDate(static_cast<int>(date.year()),
                 static_cast<int>(static_cast<unsigned>(date.month())),
                 static_cast<int>(static_cast<unsigned>(date.day())));
}

TDate FromQDate(const QDate& date) {
    return TDate{std::chrono::year(date.year()),
                 std::chrono::month(static_cast<unsigned>(date.month())),
                 std::chrono::day(static_cast<unsigned>(date.day()))};
}

// The weigh-in date is picked from the calendar only: no typing, no wheel.
class TCalendarOnly : public QObject {
  public:
    using QObject::QObject;

  protected:
    // Returning true swallows the wheel turn or key press, so the date changes only through the
    // calendar popup; all other events pass on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel || event->type() == QEvent::KeyPress) return true;
        return QObject::eventFilter(watched, event);
    }
};

// Read-only and never focused, so these boxes only display values and tab navigation skips them.
QLineEdit* ReadOnlyBox(const QString& text, const char* name, QWidget* parent) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QLabel* NamedLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

// Versions are compared as strings. A failed check leaves latestVersion_ empty and onlineConnected
// false, so it never shows the panel.
bool UpdatePanelWanted(bool onlineConnected, const std::string& latestVersion,
                       const std::string& versionControl) {
    return onlineConnected && latestVersion > versionControl;
}

// An unknown number gives an empty string, which ShowSettings takes as a reason to leave the Mode
// and ID boxes unchanged.
std::string ModeWord(int mode) {
    switch (mode) {
    case 0:
        return "Standalone";
    case 1:
        return "Testing";
    case 2:
        return "Master";
    case 3:
        return "Slave";
    default:
        return "";
    }
}

// CustomizeWindowHint without a close-button hint leaves the title bar with only a minimise
// button, so Button1 is the window's close control.
TForm1::TForm1(TWindowServices services, TSetupDialog* setup, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint),
      services_(std::move(services)), setup_(setup),
      mailbox_(std::make_shared<TMainThreadMailbox>(this)) {
    setObjectName("TForm1");
    setWindowTitle(StationTitle);
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(16);
    setFont(bold);
    BuildControls();
    // The size is fixed to the layout's preferred size once every control exists, then the window
    // is centred on the primary screen's free area when a screen is found.
    setFixedSize(sizeHint());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    {
        // Showing the date is not choosing it: the date keeps following the calendar.
        QSignalBlocker quiet(DateEdit1);
        DateEdit1->setDate(ToQDate(WeighInDate()));
    }
    Label1->setText(Q("Version - " + ProgramVersion()));
    // The listeners receive posters rather than the window, so whichever thread calls them, the
    // work runs on the window's thread through the mailbox.
    if (services_.ListenToScale) services_.ListenToScale(ScaleReadingPoster());
    if (services_.ListenToRestarts) services_.ListenToRestarts(RestartPoster());
    StartServices();
}

// Closing the mailbox first means a worker that finishes later posts into nothing, instead of
// touching a window being destroyed.
TForm1::~TForm1() {
    mailbox_->Close();
    Timer1->stop();
}

void TForm1::BuildControls() {
    Button2 = new QPushButton("Run Competition (No Internet Required)", this);
    Button2->setObjectName("Button2");
    Button2->setDefault(true);
    Button5 = new QPushButton("Test Receipt Printer", this);
    Button5->setObjectName("Button5");
    Panel1 = new TPanel("Not Connected to Tallyfin Net", this);
    Panel1->setObjectName("Panel1");
    Panel1->SetColours(Qt::red);
    Panel1->setMinimumHeight(40);

    Label2 = NamedLabel("Weigh In Date", "Label2", this);
    DateEdit1 = new QDateEdit(this);
    DateEdit1->setObjectName("DateEdit1");
    DateEdit1->setDisplayFormat("yyyy-MM-dd");
    DateEdit1->setCalendarPopup(true);
    DateEdit1->setFocusPolicy(Qt::NoFocus);
    // Parented to the date box, so the filter is deleted with it.
    DateEdit1->installEventFilter(new TCalendarOnly(DateEdit1));
    DateEdit1->setStyleSheet("QDateEdit { background: yellow; color: red; }");
    DateEdit1->setToolTip("Make sure this date is correct");

    Label3 = NamedLabel("Weight on Scale", "Label3", this);
    Edit1 = ReadOnlyBox("No Reading", "Edit1", this);
    Edit1->setAlignment(Qt::AlignRight);
    Label4 = NamedLabel("Mode", "Label4", this);
    Edit3 = ReadOnlyBox("Standard", "Edit3", this);
    Label5 = NamedLabel("Master ID", "Label5", this);
    Edit2 = ReadOnlyBox("", "Edit2", this);
    Label6 = NamedLabel("Multi Device Weigh in", "Label6", this);
    Edit4 = ReadOnlyBox("", "Edit4", this);
    Label7 = NamedLabel("Metric or Imperial", "Label7", this);
    Edit5 = ReadOnlyBox("", "Edit5", this);
    Label8 = NamedLabel("Weigh Station Software - Webserver", "Label8", this);
    Edit6 = ReadOnlyBox("", "Edit6", this);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->document()->setDefaultTextOption(QTextOption(Qt::AlignRight));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setMinimumHeight(200);
    QFont plain = Memo1->font();
    plain.setBold(false);
    plain.setPixelSize(12);
    Memo1->setFont(plain);

    Button4 = new QPushButton("Setup", this);
    Button4->setObjectName("Button4");
    Label1 = new THoverLabel("Version", this);
    Label1->setObjectName("Label1");
    Panel2 = new TPanel("Click to install the Latest Version", this);
    Panel2->setObjectName("Panel2");
    Panel2->SetColours(Qt::red, Qt::white);
    Panel2->setCursor(Qt::PointingHandCursor);
    Panel2->setToolTip("Click here to download the latest version of the Weigh Station Software");
    Panel2->setMinimumHeight(36);
    Panel2->hide();
    Button1 = new QPushButton("Close", this);
    Button1->setObjectName("Button1");
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // Period of the quiet online check. StartServices starts the timer, and closing or destroying
    // the window stops it.
    Timer1->setInterval(std::chrono::milliseconds(online_limits::OnlineCheckInterval));

    auto* grid = new QGridLayout;
    const std::pair<QWidget*, QWidget*> rows[] = {{Label2, DateEdit1}, {Label3, Edit1},
                                                  {Label4, Edit3},     {Label5, Edit2},
                                                  {Label6, Edit4},     {Label7, Edit5}};
    int row = 0;
    // Label in column 0 and value in column 1, one pair per row; the address label and box then
    // take full-width rows below them.
    for (auto [label, box] : rows) {
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row++, 1);
    }
    grid->addWidget(Label8, row++, 0, 1, 2);
    grid->addWidget(Edit6, row++, 0, 1, 2);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Button4);
    bottom->addWidget(Label1, 1, Qt::AlignCenter);
    bottom->addWidget(Button1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Button2);
    layout->addWidget(Button5);
    layout->addWidget(Panel1);
    layout->addLayout(grid);
    layout->addWidget(Memo1);
    layout->addWidget(Panel2);
    layout->addLayout(bottom);
    setMinimumWidth(560);

    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Label1, &THoverLabel::Clicked, this, &TForm1::Label1Click);
    connect(Panel1, &TPanel::DoubleClicked, this, &TForm1::Panel1DblClick);
    connect(Panel2, &TPanel::Clicked, this, &TForm1::Panel2Click);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    // Only dates the operator picks reach SetWeighInDateByHand; programmatic setDate calls sit
    // under a QSignalBlocker.
    connect(DateEdit1, &QDateEdit::dateChanged, this, &TForm1::DateEdit1Change);
}

void TForm1::AddLine(const std::string& line) {
    Memo1->appendPlainText(Q(line));
}

// Reads the memo back as lines, dropping empty ones, so ShowOnlineAnswer can put its own lines
// above them.
std::vector<std::string> TForm1::StatusLines() const {
    std::vector<std::string> lines;
    const QStringList all = Memo1->toPlainText().split('\n');
    for (const QString& line : all)
        if (!line.isEmpty()) lines.push_back(line.toStdString());
    return lines;
}

void TForm1::StartServices() {
    // Each start shows only its own lines; an unset StartServices gives none.
    Memo1->clear();
    std::vector<std::string> lines =
        services_.StartServices ? services_.StartServices() : std::vector<std::string>{};
    for (const auto& line : lines)
        AddLine(line);
    ShowSettings();
    CheckAfterStart();
    Timer1->start();
}

// The check asks the service the settings name, which may be the station's own: only once the
// settings are published and the services listen. Its lines still come first.
void TForm1::CheckAfterStart() {
    // Besides putting the answer's lines first, the flag makes CheckOnline queue a further check
    // if an older one is still running, instead of merging into it.
    answerLinesFirst_ = true;
    CheckOnline(true);
}

std::function<void(const std::vector<std::string>&)> TForm1::RestartPoster() {
    // The mailbox is captured by value, so the poster stays callable after the window is gone;
    // `this` is used only inside posted work, which a closed mailbox drops.
    return [mailbox = mailbox_, this](const std::vector<std::string>& lines) {
        mailbox->Post([this, lines] { ShowServicesRestarted(lines); });
    };
}

// Same steps as StartServices, except that the timer keeps running and the printer button is
// refreshed.
void TForm1::ShowServicesRestarted(const std::vector<std::string>& lines) {
    Memo1->clear();
    for (const auto& line : lines)
        AddLine(line);
    ShowSettings();
    EnableTestPrinter();
    // New settings may name another service, or start the station's own.
    CheckAfterStart();
}

// Steps after a start that show the settings now current.
void TForm1::ShowSettings() {
    auto s = Settings();
    // With the scale off, the box shows ScaleWeightText; with it on, readings arrive through
    // ScaleReadingPoster.
    if (!s->SCALEACTIVE) ShowScaleReading(ScaleWeightText());
    Edit4->setText(YesOrFalse(s->MANYDEVICES));
    Edit5->setText(s->UNITS != 0 ? "Imperial" : "Metric");
    // Only the first of the comma-separated local addresses is shown, with the configured port.
    Edit6->setText(Q("URL=http://" + FirstAddress(LocalAddresses()) + ":" + s->PORT + "/"));
    Label3->setEnabled(s->SCALEACTIVE);
    Edit1->setEnabled(s->SCALEACTIVE);
    std::string word = ModeWord(s->MODE);
    if (!word.empty()) {
        Edit3->setText(Q(word));
        bool master = s->Mode() == TStationMode::Master, slave = s->Mode() == TStationMode::Slave;
        // Master shows MASTERID, Slave shows SLAVEID, and any other known mode empties and
        // disables the ID box and its label.
        Edit2->setText(master ? Q(s->MASTERID) : slave ? Q(s->SLAVEID) : QString());
        Edit2->setEnabled(master || slave);
        Label5->setEnabled(master || slave);
    }
    Panel2->setVisible(UpdatePanelWanted(OnlineConnected(), latestVersion_, VersionControl()));
}

void TForm1::CheckOnline(bool verbose) {
    // Without a LatestVersion service no check runs, and both panels keep their state.
    if (!services_.LatestVersion) return;
    // exchange sets the busy flag and reports whether a check was already running; only a caller
    // that found it clear starts a worker.
    if (onlineBusy_.exchange(true)) {
        if (answerLinesFirst_) {
            // Asked by a start while an older check runs: that one may have asked before the
            // services listened, so another follows it.
            checkAgain_ = true;
        } else {
            // The running check reports for this one as well.
            verbosePending_ = verbosePending_ || verbose;
        }
        return;
    }
    // A fresh check starts with only this call's wish for output.
    verbosePending_ = verbose;
    // onlineBusy_ is cleared only inside the previous worker's posted answer, so by now that
    // worker has posted and this join waits at most for it to return.
    if (onlineWorker_.joinable()) onlineWorker_.join();
    // The worker only queries; the flags, the memo and the panels are touched only in the posted
    // lambda.
    onlineWorker_ = std::jthread([query = services_.LatestVersion, mailbox = mailbox_, this] {
        TOnlineAnswer answer = query();
        mailbox->Post([this, answer] {
            onlineBusy_ = false;
            // A start asked for another check while this one ran. This answer updates the panels
            // silently, and a verbose check follows. answerLinesFirst_ is still set, so its lines
            // go above the start lines.
            if (std::exchange(checkAgain_, false)) {
                ShowOnlineAnswer(answer, false);
                CheckOnline(true);
                return;
            }
            // verbosePending_ holds whether this call or any call merged into it wanted output.
            ShowOnlineAnswer(answer, verbosePending_);
        });
    });
}

void TForm1::ShowOnlineAnswer(const TOnlineAnswer& answer, bool verbose) {
    // A failed check clears latestVersion_, which keeps the update panel hidden.
    latestVersion_ = answer.Connected ? answer.Text : "";
    SetOnlineConnected(answer.Connected);
    std::vector<std::string> lines;
    if (answer.Connected) {
        // "Succesfully" (sic): the line operators know; keep it.
        lines = {"Succesfully connected to Tallyfin Net",
                 "Latest Scale Station Software version = " + answer.Text};
        Panel1->setText("Connected to Tallyfin Net");
        Panel1->SetColours(Lime);
    } else {
        lines = {"Failed to connect to Tallyfin Net Message returned = " + answer.Text};
        Panel1->setText("Not Connected to Tallyfin Net");
        Panel1->SetColours(Qt::red);
    }
    Panel2->setVisible(UpdatePanelWanted(OnlineConnected(), latestVersion_, VersionControl()));
    // Quiet checks, such as the timer's, only update the panels and the version.
    if (!verbose) return;
    // The first verbose answer after a start is placed above the start lines: the memo is emptied
    // and rewritten as answer lines followed by the old ones. Later answers are appended.
    if (std::exchange(answerLinesFirst_, false)) {
        std::vector<std::string> status = StatusLines();
        Memo1->clear();
        lines.insert(lines.end(), status.begin(), status.end());
    }
    for (const auto& line : lines)
        AddLine(line);
}

std::function<void(const std::string&)> TForm1::ScaleReadingPoster() {
    return [mailbox = mailbox_, this](const std::string& weightText) {
        mailbox->Post([this, weightText] { ShowScaleReading(weightText); });
    };
}

void TForm1::ShowScaleReading(const std::string& weightText) {
    Edit1->setText(Q(weightText));
}

// Opens the station's local page on the configured port and only minimises the window, so the
// services keep running.
void TForm1::Button2Click() {
    if (services_.OpenUrl)
        services_.OpenUrl("http://127.0.0.1:" + std::to_string(Settings()->PortNumber()) + "/");
    showMinimized();
}

// Services stop while the modal setup dialog runs and restart with whatever settings it left;
// without a dialog they simply restart.
void TForm1::Button4Click() {
    if (services_.StopServices) services_.StopServices();
    if (setup_) setup_->exec();
    StartServices();
    EnableTestPrinter();
}

void TForm1::Button5Click() {
    if (services_.TestReceipt) services_.TestReceipt();
}

void TForm1::Label1Click() {
    if (services_.OpenUrl) services_.OpenUrl(OnlineSiteUrl);
}

void TForm1::Panel1DblClick() {
    CheckOnline(true);
}

void TForm1::Timer1Timer() {
    CheckOnline(false);
}

void TForm1::DateEdit1Change() {
    SetWeighInDateByHand(FromQDate(DateEdit1->date()));
}

void TForm1::Panel2Click() {
    // A click while a download runs is ignored.
    if (downloadBusy_.exchange(true)) return;
    Panel2->SetColours(Qt::red, Qt::white);
    Panel2->setText("Busy downloading...");
    if (services_.StopServices) services_.StopServices();
    // Lets the busy text and colours paint before the worker starts.
    QApplication::processEvents();
    if (downloadWorker_.joinable()) downloadWorker_.join();
    downloadWorker_ = std::jthread([download = services_.DownloadLatest, mailbox = mailbox_, this] {
        std::string programFile;
        // Without a DownloadLatest service the result is a failure, reported like any other.
        TResult result = download ? download(programFile)
                                  : TResult::Failure(TErrorKind::Update, "no online client");
        mailbox->Post([this, result, programFile] {
            downloadBusy_ = false;
            ShowDownloadResult(result, programFile);
        });
    });
}

void TForm1::ShowDownloadResult(const TResult& downloaded, const std::string& programFile) {
    TResult result = downloaded;
    // Install runs on the window's thread and only after a successful download; its failure is
    // reported the same way.
    if (result && services_.InstallUpdate) result = services_.InstallUpdate(programFile);
    // On success the window closes, and closeEvent stops the timer and the services.
    if (result) {
        AddLine("Latest Version Downloaded successfully!");
        Panel2->hide();
        ResetUpdatePanel();
        close();
        return;
    }
    // The restart clears the lines first, so the reason is added after it.
    StartServices();
    AddLine("Failed to download the latest version. Reason = " + result.Message);
    ResetUpdatePanel();
}

void TForm1::ResetUpdatePanel() {
    Panel2->setText("Click to install the Latest Version");
    // Restores the panel's idle text and colours after a download attempt.
    Panel2->SetColours(QApplication::palette().color(QPalette::ToolTipBase), Qt::white);
    QApplication::processEvents();
}

void TForm1::EnableTestPrinter() {
    // Called when the window is shown and after each setup or restart, so the Test Receipt Printer
    // button follows the current printing setting.
    Button5->setEnabled(Settings()->PrintingOn());
}

void TForm1::showEvent(QShowEvent* event) {
    EnableTestPrinter();
    QWidget::showEvent(event);
}

// The setup page may have changed the weigh-in date meanwhile; the box shows the current one
// whenever the window comes to the front.
void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        QSignalBlocker quiet(DateEdit1);
        DateEdit1->setDate(ToQDate(WeighInDate()));
    }
    QWidget::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Stopped before the services so no periodic check starts during shutdown; the close itself is
    // always accepted.
    Timer1->stop();
    if (services_.StopServices) services_.StopServices();
    event->accept();
}

} // namespace ws
