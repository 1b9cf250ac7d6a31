// How the compiler reaches the editor's open tabs: a unit found there is compiled from the
// tab's text instead of the file on disk.
#pragma once

#include "compiler/Compile.h"

#include <memory>
#include <string>

namespace velkaro {

class OpenSources {
  public:
    virtual ~OpenSources() = default;
    // A provider over the open tab whose file is fileName, or none.
    virtual std::unique_ptr<TSourceProvider> FindSource(const std::string& fileName) const = 0;
};

} // namespace velkaro
