#include "ide/preview/RuffleView.h"

#include "ide/preview/PreviewServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace velkaro::ide {

// Refuses every request of the page that is not for its own server (data: and blob: URLs, which
// the page makes itself, excepted), unless the network is allowed: a movie being written reaches
// nothing but the files beside it.
class NetworkGuard : public QWebEngineUrlRequestInterceptor {
  public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    quint16 Port = 0;
    bool Allow = false;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme();
        const bool own =
            scheme == "http" && url.host() == "127.0.0.1" && Port != 0 && url.port() == Port;
        if (!Allow && !own && scheme != "data" && scheme != "blob") info.block(true);
    }
};

// The page hears from its script through console messages and stays on its one address.
class RufflePage : public QWebEnginePage {
  public:
    RufflePage(QWebEngineProfile* profile, RuffleView* owner)
        : QWebEnginePage(profile, owner), owner_(owner) {}
    // Must be set before load(), because acceptNavigationRequest compares the main frame's address
    // with it.
    QUrl Home;

  protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override {
        static const bool debug = qEnvironmentVariableIsSet("VELKARO_PREVIEW_DEBUG");
        if (debug)
            qInfo("preview console: %s:%d: %s", qPrintable(source), line, qPrintable(message));
        static const QString mark = QStringLiteral("velkaro:");
        // Other console output, such as warnings or lines without the mark, never reaches Message.
        if (level == InfoMessageLevel && message.startsWith(mark))
            owner_->Message(message.mid(mark.size()));
    }
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        // Subframes may go anywhere; the main frame is held to the exact Home address.
        return !isMainFrame || url == Home;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

  private:
    RuffleView* owner_;
};

RuffleView::RuffleView(QWidget* parent, bool requireGesture) : QWidget(parent) {
    // An off-the-record profile: nothing of the page is kept on disk.
    profile_ = new QWebEngineProfile();
    guard_ = new NetworkGuard(profile_);
    profile_->setUrlRequestInterceptor(guard_);
    page_ = new RufflePage(profile_, this);
    QWebEngineSettings* settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, requireGesture);
    // Shared objects live in the page's local storage, which this profile keeps in memory: a
    // movie's saved data lasts while the window does, across the movies it plays.
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    page_->setBackgroundColor(Qt::white);

    view_ = new QWebEngineView(this);
    view_->setPage(page_);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    const QString ruffleDir = PreviewServer::FindRuffleDir();
    if (ruffleDir.isEmpty()) {
        problem_ = "Ruffle is missing; " + PreviewServer::RuffleLookedIn();
        return;
    }
    server_ = new PreviewServer(ruffleDir, this);
    if (!server_->Listen()) {
        problem_ = "cannot listen on 127.0.0.1 for the preview";
        return;
    }
    guard_->Port = server_->Port();
    page_->Home = server_->PageUrl();
    page_->load(page_->Home);
}

void RuffleView::SetAllowNetwork(bool allow) {
    if (allow == allowNetwork_) return;
    allowNetwork_ = allow;
    guard_->Allow = allow;
    if (!server_ || !problem_.isEmpty()) return;
    server_->SetAllowNetwork(allow);
    ready_ = false;
    shownId_ = 0;
    page_->load(page_->Home);
}

RuffleView::~RuffleView() {
    // The page goes before its view's widget tree and before its profile.
    delete view_;
    // As a child of this widget the page would otherwise be deleted only after this body has run,
    // when the profile it uses is already gone.
    delete page_;
    delete profile_;
}

int RuffleView::Play(const QByteArray& movie, QSize frame, const QString& folder,
                     const QString& name) {
    if (!problem_.isEmpty()) return 0;
    const int id = ++lastId_;
    const QUrl url = server_->SetMovie(movie, folder, name);
    if (ready_)
        Start(id, url, frame);
    else
        waiting_.append({id, url, frame});
    return id;
}

void RuffleView::Start(int id, const QUrl& url, QSize frame) {
    QJsonObject options{{"id", id}, {"width", frame.width()}, {"height", frame.height()}};
    if (!rendererAsked_.isEmpty()) options.insert("renderer", rendererAsked_);
    const QJsonArray arguments{url.toString(), options};
    const QString json = QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
    page_->runJavaScript("velkaro.load(..." + json + ")");
}

// Text that is not a JSON object parses to an empty one, whose kind is "" and matches no branch,
// so it is ignored.
void RuffleView::Message(const QString& json) {
    const QJsonObject message = QJsonDocument::fromJson(json.toUtf8()).object();
    const QString kind = message.value("kind").toString();
    const int id = message.value("id").toInt();
    const QString text = message.value("text").toString();
    if (kind == "ready") {
        ready_ = true;
        // Only the newest waiting movie is still served.
        if (!waiting_.isEmpty())
            Start(waiting_.last().id, waiting_.last().url, waiting_.last().frame);
        // With ids 1 and 2 waiting, only 2 is started and 1 is dropped. The list is emptied before
        // PageReady, so a slot that calls Play starts its movie at once.
        waiting_.clear();
        emit PageReady();
    } else if (kind == "loaded") {
        // Set only on success, so after a failed load ShownId and Renderer still describe the
        // player that stayed.
        shownId_ = id;
        renderer_ = message.value("renderer").toString();
        emit Loaded(id, QSize(message.value("width").toInt(), message.value("height").toInt()));
    } else if (kind == "failed") {
        emit LoadFailed(id, text);
    } else if (kind == "trace") {
        emit Trace(text);
    } else if (kind == "error") {
        emit PlayerError(text);
    }
}

} // namespace velkaro::ide
