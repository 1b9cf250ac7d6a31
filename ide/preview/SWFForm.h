// The preview window: a tool window whose client area is the movie's stage, playing the movie in
// Ruffle. Closing it only hides it; the next movie shows it again.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

namespace velkaro::ide {

class RuffleView;

class TSWFForm : public QWidget {
    Q_OBJECT
  public:
    explicit TSWFForm(QWidget* parent = nullptr);

    // Sizes the window's client area to the movie's stage and plays the movie in a new player;
    // the one showing stays until the new movie has loaded, and stays for good when it fails.
    // A file that cannot be read or is no movie is ignored (false).
    bool LoadMovie(const QString& path);

    // The player view, made with its page on first use (or by Prepare, to have it ready).
    RuffleView* FFlash();
    void Prepare() { FFlash(); }

  signals:
    void Trace(const QString& line);
    void PlayerError(const QString& text);

  private:
    RuffleView* flash_ = nullptr;
};

// Where the preview first appears, given the main window's frame and the screen's free area:
// beside the main window, on its right or else on its left, when the screen has room there;
// otherwise in the screen's top right corner, which leaves in view the left part of the editor,
// where the code is, its menus, and the error and status bars at its bottom.
QPoint PreviewPosition(const QRect& mainFrame, QSize preview, const QRect& screen);

// The stage size declared by a movie file's bytes; none when they are not a movie.
std::optional<QSize> MovieFrameSize(const QByteArray& movie);

} // namespace velkaro::ide
