#include "cli/Commands.h"

#include <iostream>

namespace velkaro::cli {

int DumpCommand(const std::vector<std::string>&) {
    std::cerr << "velkaro: error: dump is not built yet\n";
    return 1;
}

} // namespace velkaro::cli
