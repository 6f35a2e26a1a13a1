// Shows the main window and the setup dialog on a real (virtual) X display, takes each one's
// picture from the screen and checks it: the expected size and more than a blank area. The
// pictures are written to the directory named by the first argument.
#include "support/program_state.h"
#include "support/settings.h"
#include "window/main_window.h"
#include "window/setup_dialog.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTest>

#include <iostream>

namespace {

// The least number of distinct colours, sampled on every second row and column, a shot must show
// to count as drawn rather than blank.
constexpr int MinimumColours = 8;

// Returns true only when the grab matches the frame size, is at least 300 by 300 and has enough
// colours. The image is saved and its numbers printed even when a check fails. The window is
// hidden on every path except the one where it was never exposed.
bool ShotIsGood(QWidget& window, const QString& file) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 5000)) {
        std::cerr << file.toStdString() << ": the window was never shown\n";
        return false;
    }
    // A short wait after exposure lets pending painting reach the screen before the grab.
    QTest::qWait(300);
    // The frame geometry includes the window frame, so the grab takes that rectangle from the
    // whole screen (window id 0).
    QRect area = window.frameGeometry();
    QImage shot =
        window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    QSet<QRgb> colours;
    // Every second pixel each way quarters the work: a 600x400 shot gives 300x200 = 60000 samples.
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            colours.insert(shot.pixel(x, y));
    bool sized = shot.size() == area.size() && shot.width() >= 300 && shot.height() >= 300;
    bool drawn = colours.size() >= MinimumColours;
    shot.save(file);
    std::cout << file.toStdString() << ": " << shot.width() << "x" << shot.height() << ", "
              << colours.size() << " colours\n";
    if (!sized) std::cerr << file.toStdString() << ": not the window's size\n";
    if (!drawn) std::cerr << file.toStdString() << ": blank\n";
    window.hide();
    return sized && drawn;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // With no argument the pictures go to the current directory; mkpath also creates missing
    // parents.
    QString directory = argc > 1 ? argv[1] : ".";
    QDir().mkpath(directory);

    ws::TSettings settings;
    settings.MASTERID = "123-456-789";
    settings.PRINTER = "Receipts";
    ws::PublishSettings(settings);
    ws::SetLocalAddresses("192.168.1.5");

    // Fixed printer and port lists mean the dialog needs no real printers or serial ports.
    ws::TSetupDialog setup({[] { return std::vector<std::string>{"Receipts"}; },
                            [] { return std::vector<std::string>{"/dev/ttyUSB0"}; }});
    ws::TWindowServices services;
    // Returns fixed status lines without starting anything; only the last is computed, from
    // VersionControl().
    services.StartServices = [] {
        return std::vector<std::string>{"KFS Webserver Succesfully started!",
                                        "Local Webserver URL=http://192.168.1.5:1080/",
                                        "Autoscroll=False",
                                        "Local Webserver Port=1080",
                                        "Printer=Receipts",
                                        "Scale Active=False",
                                        "Scale Port=",
                                        "Allow multi Device Weigh in=False",
                                        "Tag Filter=",
                                        "KFS Version Control=" + ws::VersionControl()};
    };
    // The form holds the dialog's address; setup is declared first, so it is destroyed after form.
    ws::TForm1 form(services, &setup);

    bool good = ShotIsGood(form, directory + "/main-window.png");
    // good stays on the right of && so the dialog is shot even after the main window failed;
    // either failure gives exit code 1.
    good = ShotIsGood(setup, directory + "/setup-dialog.png") && good;
    return good ? 0 : 1;
}
