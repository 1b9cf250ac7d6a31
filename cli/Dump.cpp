/*
 * Reads the one file named, turns away anything without a movie signature, and leaves the listing
 * and the checks to swf::DumpMovie. The listing goes to stdout and the faults to stderr, so the
 * listing can be piped on by itself. A fault does not hold the listing back: both are printed, and
 * only the exit status differs.
 */
#include "cli/Commands.h"

#include "compiler/Files.h"
#include "swf/Dump.h"

#include <iostream>

namespace velkaro::cli {

int DumpCommand(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::cerr << "velkaro: error: usage: velkaro dump FILE.swf\n";
        return 1;
    }
    const std::string& path = args.front();
    std::string file, why;
    if (!ReadWholeFile(path, file, why)) {
        std::cerr << "velkaro: error: Cannot open file " << path << "\n"
                  << "velkaro: note: " << path << ": " << why << "\n";
        return 1;
    }
    // A file that is not a movie at all gets one line, not a listing of what it is not.
    const std::string signature = file.substr(0, 3);
    if (signature != "FWS" && signature != "CWS") {
        std::cerr << "velkaro: error: " << path << " is not a Flash movie ("
                  << (file.size() < 3 ? "too short for a movie header" : "a movie starts with FWS or CWS")
                  << ")\n";
        return 1;
    }
    const swf::MovieReport report = swf::DumpMovie(file);
    // Flushed here so that the faults, on the other stream, come after the listing on a terminal.
    std::cout << report.listing << std::flush;
    for (const std::string& fault : report.faults)
        std::cerr << path << ": fault: " << fault << "\n";
    return report.faults.empty() ? 0 : 1;
}

} // namespace velkaro::cli
