// The Output pane: what the movies in the preview trace, one line each, and the player's errors
// in red. It keeps the last few thousand lines: a movie that traces every frame runs for hours.
// A line that starts with a place of the source (FILE:LINE:COL:, as the warnings of run-time
// checks do) is a link: a click on it goes to the place.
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

  signals:
    void GoTo(const QString& file, int line, int column);

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace velkaro::ide
