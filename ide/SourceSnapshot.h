// What one compile reads from the editor: the text of every open tab as it was at one moment,
// each in the bytes of its file's encoding. It is made on the user-interface thread and read by
// the compile, which may run on another thread: it shares nothing with the editor.
#pragma once

#include "compiler/Compile.h"
#include "compiler/OpenSources.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace velkaro::ide {

class TSourceSnapshot : public OpenSources {
  public:
    struct Source {
        QString Canonical; // the file's key (TSourceFiles::IndexOf)
        std::string Text;  // UTF-8, as the editor shows it
        SourceEncoding Encoding = SourceEncoding::Utf8;
        bool Current = false; // the tab being edited: the compiler reads it as lines
    };

    void Add(Source source) { sources_.push_back(std::move(source)); }

    // The current tab's lines, in its file's bytes, without their line breaks.
    std::vector<std::string> CurrentLines() const;

    // A provider over the open tab whose file is fileName, or none: the current tab's lines,
    // another tab's text. A name that is not an absolute path is no tab's.
    std::unique_ptr<TSourceProvider> FindSource(const std::string& fileName) const override;

  private:
    std::vector<Source> sources_;
};

} // namespace velkaro::ide
