// The stand-in online service as a program, for the browser test: serves one tournament
// ("tournament_4711.zip") over HTTPS, prints "port=" and "ca=" lines, writes every uploaded
// archive into <dir>/uploads and prints the number of slave weigh-ins it stored. Runs until
// SIGTERM or SIGINT.
#include "testkit/standin_service.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

namespace {

// Written by the signal handler and read by the main loop. volatile sig_atomic_t is the type a
// handler may set so that the loop still sees the change.
volatile std::sig_atomic_t stopping = 0;

// Only sets the flag; the loop ends at its next pass, up to 50 ms later, and main returns 0.
void Stop(int) {
    stopping = 1;
}

// File name to contents for the archive served as "tournament_4711.zip"; every name carries the
// "tournament" prefix.
std::map<std::string, std::string> Tournament() {
    const std::string p = "tournament";
    return {{p + "_tournament.txt",
             "Name=Online Derby\nCountry=South Africa\nProvince=Free State\nVenue=Gariep\n"
             "CompStart=06:00\nCompEnd=15:00\nTourID=4711\nMinTeamMembers=1\n"
             "MaxTeamMembers=2\n"},
            {p + "_rules.txt", "<p>Fish fair</p>"},
            {p + "_organisors.txt", "Club"},
            {p + "_categories.txt", "Open\n"},
            {p + "_divisions.txt", "ZA\n"},
            {p + "_gprules.txt", "downloadtags=1\nfishweight=1\nexpression=numfish + weight\n"},
            {p + "_teams.txt", "501,4711,Hooked,Open,ZA,11,0\n502,4711,Sinkers,Open,ZA,22,0\n"},
            {p + "_anglers.txt", "1,Ann,501,91,\n2,Bob,502,92,\n"},
            {p + "_species.txt", "Bass,1,9\nCarp,2,10\n"}};
}

} // namespace

int main(int argc, char** argv) {
    // The output directory is required; without it the program exits with 2.
    if (argc < 2) {
        std::cerr << "usage: online_standin <directory>" << std::endl;
        return 2;
    }
    std::string dir = argv[1];
    // Made before the service starts, so the first upload already has somewhere to go.
    std::filesystem::create_directories(dir + "/uploads");
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    ws::testkit::StandinService service(dir);
    auto content = service.Get();
    // Get returns the service's content, which is changed here and handed back through Set to
    // publish the archive.
    content.Archives["tournament_4711.zip"] = ws::testkit::ZipBytes(Tournament());
    service.Set(content);
    // std::endl flushes, so a parent reading the redirected output sees both lines as soon as the
    // service listens.
    std::cout << "ca=" << service.CaFile() << "\nport=" << service.Port() << std::endl;
    std::size_t written = 0, weighIns = 0;
    while (!stopping) {
        // Printed only when the count changes, so a reader sees one line for each new total.
        if (std::size_t stored = service.SlaveWeighIns().size(); stored != weighIns) {
            weighIns = stored;
            std::cout << "slaveweighins=" << weighIns << std::endl;
        }
        auto uploads = service.Uploads();
        // written counts the uploads saved so far, so each pass saves only the new ones; this
        // relies on Uploads() only ever growing.
        for (; written < uploads.size(); ++written) {
            // Only the last path component is kept, so each upload is written directly in the
            // uploads directory.
            std::string name = std::filesystem::path(uploads[written].FileName).filename();
            std::ofstream(dir + "/uploads/" + name, std::ios::binary) << uploads[written].Bytes;
            std::cout << "uploaded=" << name << std::endl;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}
