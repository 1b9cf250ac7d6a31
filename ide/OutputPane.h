// The Output pane: what the movies in the preview trace, one line each, and the player's errors
// in red. It keeps the last few thousand lines: a movie that traces every frame runs for hours.
#pragma once

#include <QPlainTextEdit>
#include <QStringList>

namespace velkaro::ide {

class TOutputPane : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit TOutputPane(QWidget* parent = nullptr);

    void AddLine(const QString& text, bool error);
    QStringList Lines() const;
};

} // namespace velkaro::ide
