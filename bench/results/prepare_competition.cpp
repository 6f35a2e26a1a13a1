// Writes a bench competition into a station's competitions directory and prints its path.
//   results_bench_competition <directory>/ <teams>
#include "bench_competition.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <directory>/ <teams>\n", argv[0]);
        return 2;
    }
    std::string error;
    std::string file = ws::bench::MakeBenchCompetition(argv[1], std::atoi(argv[2]), error);
    if (file.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", file.c_str());
    return 0;
}
