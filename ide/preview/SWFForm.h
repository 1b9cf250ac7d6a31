// The preview: a pane titled "Preview" that plays the movie in Ruffle. Docked beside the editor it
// shows the whole stage scaled to fit its area, the movie's aspect ratio kept: at 100 % when the
// stage fits, smaller when it does not, larger only when asked ("Scale up"), with the stage size,
// the frame rate and the zoom under it. Floating, it is a tool window captioned "Preview" whose
// client area is exactly the stage. Closing it only hides it; the next movie shows it again.
#pragma once

#include <QByteArray>
#include <QDockWidget>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QLabel;
class QToolButton;

namespace velkaro::ide {

class RuffleView;
class TStageView;

class TSWFForm : public QDockWidget {
    Q_OBJECT
  public:
    explicit TSWFForm(QWidget* parent = nullptr);
    ~TSWFForm() override;

    // Plays the movie in a new player; the one showing stays until the new movie has loaded,
    // and stays for good when it fails. Floating, the window's client area becomes the stage.
    // A file that cannot be read or is no movie is ignored (false). While a movie is loading,
    // the next waits until it has loaded (or failed), and only the newest of those waiting is
    // played then: players are not started faster than movies load (as Auto refresh would while
    // one types), none is overtaken while its movie is still fetched.
    bool LoadMovie(const QString& path);

    // Whether movies may reach other servers than the preview's own (off: only the files beside
    // the movie); kept for a player view made later.
    void SetAllowNetwork(bool allow);

    // The player view, made with its page on first use (or by Prepare, to have it ready).
    RuffleView* FFlash();
    void Prepare() { FFlash(); }

    QSize Frame() const;     // the stage of the last movie, in pixels
    QSize StageArea() const; // the room the pane has for it
    double Zoom() const;     // its scale as shown, 1 for 100 %
    QString Info() const;    // "800 × 600, 32 fps, 75 %"
    // Whether a stage smaller than the area is scaled up to fill it.
    bool ScaleUp() const;
    void SetScaleUp(bool on);

  signals:
    void Trace(const QString& line);
    void PlayerError(const QString& text);

  private:
    void Floated(bool floating);
    void FitToStage();
    void ShowInfo();
    struct Movie {
        QByteArray Bytes;
        QSize Frame;
        QString Folder, Name;
    };
    void Play(const Movie& movie);
    void Settled(int id);

    TStageView* stage_;
    QWidget* infoBar_;
    QLabel* info_;
    QToolButton* scaleUp_;
    double rate_ = 0;
    bool connected_ = false; // the player's signals reach the pane's
    bool allowNetwork_ = false;
    int loading_ = 0;           // the load not yet loaded or failed, if any
    Movie loadingMovie_;        // its movie
    std::optional<Movie> next_; // the newest movie asked for while it loads
};

// The area the stage is shown in: the player at the stage's size times the zoom, in the middle.
class TStageView : public QWidget {
    Q_OBJECT
  public:
    explicit TStageView(QWidget* parent = nullptr);

    RuffleView* Player();
    void SetFrame(QSize frame);
    QSize Frame() const { return frame_; }
    double Zoom() const { return zoom_; }
    bool ScaleUp() const { return scaleUp_; }
    void SetScaleUp(bool on);
    QSize sizeHint() const override { return frame_; }

  signals:
    void ZoomChanged();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Fit();

    RuffleView* player_ = nullptr;
    QSize frame_{800, 600};
    double zoom_ = 1;
    bool scaleUp_ = false;
};

// The zoom that shows a stage whole in an area: the smaller of the two ratios, at most 1 unless
// scaling up; never below the smallest zoom the web view draws (a quarter).
double FitZoom(QSize frame, QSize area, bool scaleUp);

// Where the preview first appears when floated, given the main window's frame and the screen's
// free area: beside the main window, on its right or else on its left, when the screen has room
// there; otherwise in the screen's top right corner, which leaves in view the left part of the
// editor, where the code is, its menus, and the error and status bars at its bottom.
QPoint PreviewPosition(const QRect& mainFrame, QSize preview, const QRect& screen);

// The stage size declared by a movie file's bytes; none when they are not a movie.
std::optional<QSize> MovieFrameSize(const QByteArray& movie);

} // namespace velkaro::ide
