// A web view that plays movies in Ruffle: one page, loaded once from its own loopback server,
// and a new Ruffle player in that page for every movie. The player showing is replaced only once
// the new movie has loaded; a movie that fails to load leaves it in place.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

class QWebEngineProfile;
class QWebEngineView;

namespace velkaro::ide {

class NetworkGuard;
class PreviewServer;
class RufflePage;

class RuffleView : public QWidget {
    Q_OBJECT
  public:
    // requireGesture: whether the page's audio waits for a user gesture (it does not in the
    // preview and the player: a movie's sound is part of what it shows).
    explicit RuffleView(QWidget* parent = nullptr, bool requireGesture = false);
    ~RuffleView() override;

    // Plays the movie bytes in a new player sized `frame`, the movie reading the files of
    // `folder` (the one it came from) beside it; answers the load's id (counting from 1), or 0
    // when the page cannot be served (no Ruffle found, no socket).
    int Play(const QByteArray& movie, QSize frame, const QString& folder = QString(),
             const QString& name = QStringLiteral("movie.swf"));

    // Whether movies may reach other servers than the page's own. Off at first: every other
    // request of the page is refused before it leaves it. Changing it loads the page anew; the
    // movie showing goes.
    void SetAllowNetwork(bool allow);
    bool AllowNetwork() const { return allowNetwork_; }

    // The renderer every later player is asked for instead of the page's choice (which, where
    // WebGL runs in software, is Ruffle's canvas renderer, quick to start for every movie):
    // "auto" for Ruffle's own order, or "wgpu-webgl", "webgl", "canvas"; empty for the page's.
    void SetRenderer(const QString& renderer) { rendererAsked_ = renderer; }

    bool Ready() const { return ready_; }
    int ShownId() const { return shownId_; }
    // The Ruffle renderer the showing player draws with: "wgpu-webgl", "webgl" or "canvas".
    QString Renderer() const { return renderer_; }
    QString Problem() const { return problem_; } // why nothing can play, when Play answers 0
    QWebEngineView* View() const { return view_; }

  signals:
    void PageReady();
    void Loaded(int id, QSize frame);
    void LoadFailed(int id, const QString& text);
    void Trace(const QString& line);
    void PlayerError(const QString& text);

  private:
    friend class RufflePage;
    void Message(const QString& json);
    void Start(int id, const QUrl& url, QSize frame);

    QWebEngineProfile* profile_ = nullptr;
    NetworkGuard* guard_ = nullptr;
    bool allowNetwork_ = false;
    RufflePage* page_ = nullptr;
    QWebEngineView* view_ = nullptr;
    PreviewServer* server_ = nullptr;
    bool ready_ = false;
    int lastId_ = 0;
    int shownId_ = 0;
    QString renderer_;
    QString rendererAsked_;
    QString problem_;
    struct Waiting {
        int id;
        QUrl url;
        QSize frame;
    };
    QList<Waiting> waiting_; // loads asked for before the page was ready
};

} // namespace velkaro::ide
